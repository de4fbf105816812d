/*
 * Decides whether a server reply reports a failure, in two ways that a Rule can combine: marks
 * sought in the raw text, and a walk of the parsed XML for a Fault or a refusing Status, also
 * inside documents carried as text. check returns what it found, requireNoFault and requireAnswer
 * throw on it, and acceptsWrite turns it into yes or no. They differ on text that does not parse:
 * check finds nothing, requireAnswer throws, acceptsWrite says no.
 */
#include "client/pos_reply_check.h"

#include "client/soap_payload.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_tree.h"

#include <string_view>
#include <utility>

using namespace Qt::StringLiterals;

const QString PosReplyCheck::kNoEnvelope = u"A resposta do servidor não é SOAP."_s;

const PosReplyCheck::Rule PosReplyCheck::soapFault{};
const PosReplyCheck::Rule PosReplyCheck::replyFault{.faults = Rule::Faults::inReply,
                                                    .carriedLevels = 0};
const PosReplyCheck::Rule PosReplyCheck::ticketChange{.carriedLevels = 5, .refusingStatus = true};
// With faults ignored and no status sought, a rule like this one never parses the reply. Its marks
// must be written in lower case, because the reply is lowered before the comparison unless the
// rule is case-sensitive.
const PosReplyCheck::Rule PosReplyCheck::salesperson{
    .faults = Rule::Faults::ignored,
    .marks = {u"<soap:fault"_s, u"<faultstring>"_s, u"exception"_s, u"<error>"_s}};
const PosReplyCheck::Rule PosReplyCheck::stockLine{
    .faults = Rule::Faults::ignored,
    .marks = {u"<soap:fault"_s, u"<faultstring>"_s, u"exception"_s}};
const PosReplyCheck::Rule PosReplyCheck::closeReply{
    .faults = Rule::Faults::ignored, .marks = {u"fault"_s, u"error"_s, u"exception"_s}};
const PosReplyCheck::Rule PosReplyCheck::confirmation{
    .faults = Rule::Faults::ignored, .marks = {u"nok"_s, u"fault"_s, u"error"_s, u"exception"_s}};
// Matches "<Fault" but not "<soap:Fault", as the prefix comes between. acceptsWrite still refuses
// the prefixed form, since it applies soapFault as well.
const PosReplyCheck::Rule PosReplyCheck::registerSave{
    .faults = Rule::Faults::ignored, .marks = {u"<Fault"_s}, .markCase = Qt::CaseSensitive};

namespace {

using Finding = PosReplyCheck::Finding;

// Expects the status trimmed and in upper case, and compares it whole: "ERROR 5" is no refusal.
bool isRefusal(const QString& status) {
    return status == u"ERROR" || status == u"ERRO" || status == u"FAIL";
}

// Looks at direct children only and takes the first faultstring that is not blank. Without one the
// text stays empty, and raiseFor then gives its general message alone.
QString faultStringOf(XmlElement fault) {
    QString text;
    fault.forEachChild([&](XmlElement child) {
        if (text.isEmpty() && child.localName().compare(u"faultstring", Qt::CaseInsensitive) == 0) {
            text = child.innerText().trimmed();
        }
    });
    return text;
}

// Walks the reply and the documents it carries, level by level as the rule
// allows, for the first Fault and the first refusing Status.
class Examination {
  public:
    explicit Examination(const PosReplyCheck::Rule& rule) : m_rule(rule) {}

    void examine(const XmlDocument& document, int level) {
        CarriedTexts carried;
        // Level 0 is the reply itself. With carriedLevels at 5, documents at levels 0 to 4 are
        // searched for carried texts, and one at level 5 is examined but not searched further.
        const bool carries =
            m_rule.faults == PosReplyCheck::Rule::Faults::inCarried && level < m_rule.carriedLevels;
        SoapPayload::forEachElement(document, [&](XmlElement element) {
            if (m_fault) {
                return WalkStep::SkipChildren;
            }
            const std::string_view name = element.localNameView();
            if (name == "Fault" && m_rule.faults != PosReplyCheck::Rule::Faults::ignored) {
                m_fault = Finding{Finding::Kind::fault, faultStringOf(element)};
                return WalkStep::SkipChildren;
            }
            // A refusal is noted without ending the walk, because a fault found later still
            // outranks it.
            if (m_rule.refusingStatus && !m_refusal && name == "Status") {
                const QString status = element.innerText().trimmed().toUpper();
                if (isRefusal(status)) {
                    m_refusal = Finding{Finding::Kind::refusal, status};
                }
            }
            if (carries) {
                carried.look(element, name);
            }
            return WalkStep::Descend;
        });
        // Carried texts wait until the whole document is walked, so its own fault wins and
        // readCarried then returns at once.
        for (QByteArray& text : carried.take()) {
            readCarried(std::move(text), level + 1);
        }
    }

    std::optional<Finding> finding() const { return m_fault ? m_fault : m_refusal; }

  private:
    // A carried text that does not parse is no document and says nothing; one
    // that parses but nests too deep to be read to its end may hide a fault.
    void readCarried(QByteArray text, int level) {
        if (m_fault) {
            return;
        }
        try {
            // Each unescaping uses up a level, which bounds the recursion: a text met at level 1
            // and escaped twice is examined at level 3.
            if (SoapPayload::isEscaped(SoapPayload::view(text))) {
                if (level < m_rule.carriedLevels) {
                    readCarried(SoapPayload::unescape(SoapPayload::view(text)), level + 1);
                }
                return;
            }
            examine(XmlDocument::parseUtf8(std::move(text), XmlDocument::BlankText::KeepInLeaves),
                    level);
        } catch (const XmlTooDeepError&) {
            throw;
        } catch (const XmlParseError&) {
        }
    }

    // Held by reference, so the rule has to outlive the examination.
    const PosReplyCheck::Rule& m_rule;
    std::optional<Finding> m_fault;
    std::optional<Finding> m_refusal;
};

std::optional<Finding> markOf(const QString& reply, const PosReplyCheck::Rule& rule) {
    if (rule.marks.isEmpty()) {
        return std::nullopt;
    }
    const QString lower = rule.markCase == Qt::CaseSensitive ? reply : reply.toLower();
    for (const QString& mark : rule.marks) {
        if (lower.contains(mark)) {
            return Finding{Finding::Kind::mark, mark};
        }
    }
    return std::nullopt;
}

void raiseFor(const std::optional<Finding>& found) {
    if (found) {
        QString message = u"O servidor devolveu um erro SOAP."_s;
        if (!found->text.isEmpty()) {
            message += u' ' + found->text;
        }
        throw PlainException(message);
    }
}

}  // namespace

std::optional<Finding> PosReplyCheck::check(const QString& reply, const Rule& rule) {
    if (std::optional<Finding> mark = markOf(reply, rule)) {
        return mark;
    }
    if (rule.faults == Rule::Faults::ignored && !rule.refusingStatus) {
        return std::nullopt;
    }
    std::optional<XmlDocument> document;
    try {
        document.emplace(XmlDocument::parse(reply, XmlDocument::BlankText::KeepInLeaves));
    } catch (const XmlParseError&) {
        // Text that is not XML counts as no finding, so a caller that needs proof of a SOAP answer
        // must use requireAnswer.
        return std::nullopt;
    }
    return check(*document, rule);
}

std::optional<Finding> PosReplyCheck::check(const XmlDocument& document, const Rule& rule) {
    // The walk stops at the first fault, so a document too deep to read to
    // its end raises only when no fault came before the limit.
    Examination examination(rule);
    examination.examine(document, 0);
    return examination.finding();
}

bool PosReplyCheck::acceptsWrite(const QString& reply, const Rule& rule) {
    if (markOf(reply, rule)) {
        return false;
    }
    try {
        const XmlDocument document =
            XmlDocument::parse(reply, XmlDocument::BlankText::KeepInLeaves);
        if (document.root().localNameView() != "Envelope") {
            return false;
        }
        // soapFault applies whatever rule is given. Comparing addresses merely spares a second,
        // identical walk when the rule is soapFault itself.
        return !check(document, soapFault) && (&rule == &soapFault || !check(document, rule));
    } catch (const XmlParseError&) {
        return false;
    }
}

void PosReplyCheck::requireNoFault(const QString& reply, const Rule& rule) {
    raiseFor(check(reply, rule));
}

void PosReplyCheck::requireNoFault(const XmlDocument& document) {
    raiseFor(check(document));
}

void PosReplyCheck::requireAnswer(const QString& reply) {
    // Left uncaught on purpose of the contract: a reply that cannot be parsed is no answer, and
    // the parse error goes to the caller.
    const XmlDocument document = XmlDocument::parse(reply, XmlDocument::BlankText::KeepInLeaves);
    requireEnvelope(document);
    raiseFor(check(document));
}

void PosReplyCheck::requireEnvelope(const XmlDocument& document) {
    // Compares the local name, so any namespace prefix on the envelope is accepted.
    if (document.root().localNameView() != "Envelope") {
        throw FormatException(kNoEnvelope);
    }
}
