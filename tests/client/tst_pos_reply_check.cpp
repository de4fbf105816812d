// The one fault check under each of its named rules: what each finds in the
// same replies, how deep it looks into carried documents, and which replies
// count as an accepted write.
#include "client/pos_reply_check.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_tree.h"
#include "support/reply_forms.h"

#include <QFile>
#include <QTest>

#include <array>

using namespace Qt::StringLiterals;

namespace {

using Finding = PosReplyCheck::Finding;

// Test tables need a small value that can be stored in a column, and this enum provides it in
// place of the rule itself. Its order must match the array in ruleOf, since the enumerator's
// number is the index.
enum class RuleName {
    soapFault,
    replyFault,
    ticketChange,
    salesperson,
    stockLine,
    close,
    confirm,
    registerSave
};

// Returns a reference to the checker's own rule, not a copy. A value beyond the array makes at()
// throw, but two entries in the wrong order would go unnoticed and test the wrong rule.
const PosReplyCheck::Rule& ruleOf(RuleName name) {
    static const std::array<const PosReplyCheck::Rule*, 8> rules = {
        &PosReplyCheck::soapFault,    &PosReplyCheck::replyFault,  &PosReplyCheck::ticketChange,
        &PosReplyCheck::salesperson,  &PosReplyCheck::stockLine,   &PosReplyCheck::closeReply,
        &PosReplyCheck::confirmation, &PosReplyCheck::registerSave};
    return *rules.at(size_t(name));
}

// The body is inserted as it is, without escaping, so callers can pass elements or text they have
// already escaped. The soap prefix is declared here, which fragments using that prefix depend on.
QString envelope(const QString& body) {
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><MobResponse>"
           "<MobResult>"_s +
           body + u"</MobResult></MobResponse></soap:Body></soap:Envelope>"_s;
}

// The blanks around the text are deliberate: the expected findings read "Sem stock", which shows
// that the fault string is trimmed.
const QString kFault =
    u"<soap:Fault><faultcode>soap:Server</faultcode>"
    "<faultstring> Sem stock </faultstring></soap:Fault>"_s;

// A document carried as text `levels` times over, each level escaped into a
// leaf of the one above it.
QString carried(const QString& document, int levels) {
    // Escaping repeats at each level, so &lt; from the first round becomes &amp;lt; in the second.
    // With 0 levels the document comes back unchanged.
    QString text = document;
    for (int level = 0; level < levels; ++level) {
        text = u"<Result>"_s + text.toHtmlEscaped() + u"</Result>"_s;
    }
    return text;
}

// A document cut into the XML_ pieces a long result comes in.
QString inPieces(const QString& document) {
    // The cut comes before the escaping, so no entity is split. The plain fault has 50 characters,
    // so the first piece ends in "Recus" and the second starts with "ado": neither is a document
    // until they are joined.
    const qsizetype half = document.size() / 2;
    return u"<XML_1>"_s + document.left(half).toHtmlEscaped() + u"</XML_1><XML_2>"_s +
           document.mid(half).toHtmlEscaped() + u"</XML_2>"_s;
}

const QString kRows = u"<NewDataSet><Table><Descricao>Café</Descricao></Table></NewDataSet>"_s;
const QString kPlainFault = u"<Fault><faultstring>Recusado</faultstring></Fault>"_s;

// The fuzzers' seed of a reply table's case, as its bytes.
QByteArray seed(const QString& name) {
    // If the file is missing or cannot be opened the result is empty, which then fails the
    // comparison with the reply instead of skipping it.
    QFile file(QFINDTESTDATA(u"fixtures/replies/"_s + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the rule finds, as findings() writes it, or "too deep" when the reply
// cannot be read to its end.
QString foundIn(const QString& reply, const PosReplyCheck::Rule& rule) {
    // Only the depth error is turned into a result. Other exceptions pass through and fail the
    // test.
    try {
        const std::optional<Finding> finding = PosReplyCheck::check(reply, rule);
        if (!finding) {
            return {};
        }
        // The array is indexed by the numeric value of the kind, so its words must stay in the
        // order in which the checker declares its kinds.
        const char* kinds[] = {"fault", "refusal", "mark"};
        return QString::fromLatin1(kinds[int(finding->kind)]) + u' ' + finding->text;
    } catch (const XmlTooDeepError&) {
        return u"too deep"_s;
    }
}

}  // namespace

// The macro specialises a Qt template, so it stands at global scope, outside the unnamed namespace
// and ahead of the first column of this type.
Q_DECLARE_METATYPE(RuleName)

class TstPosReplyCheck : public QObject {
    Q_OBJECT

  private slots:
    // Puts the same replies under several rules, so the differences between neighbouring rows show
    // what each rule reads: parsed elements, carried documents, status values or plain text.
    void findings_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<RuleName>("rule");
        // "" for nothing found, else the kind and the text.
        QTest::addColumn<QString>("found");

        const QString rows = envelope(kRows);
        const QString fault = envelope(kFault);
        QTest::newRow("rows, soap fault") << rows << RuleName::soapFault << "";
        QTest::newRow("rows, close") << rows << RuleName::close << "";
        QTest::newRow("fault, soap fault") << fault << RuleName::soapFault << "fault Sem stock";
        QTest::newRow("fault, reply fault") << fault << RuleName::replyFault << "fault Sem stock";
        QTest::newRow("fault, ticket change")
            << fault << RuleName::ticketChange << "fault Sem stock";
        // This rule searches the text for marks, ignoring case. It reports the mark it was looking
        // for, so <soap:Fault in the reply appears as <soap:fault and the fault string is not
        // extracted.
        QTest::newRow("fault, salesperson") << fault << RuleName::salesperson << "mark <soap:fault";
        QTest::newRow("fault, close") << fault << RuleName::close << "mark fault";
        // A fault without a string is still a fault. Its text is empty, so the expected value ends
        // in the blank that separates kind and text.
        QTest::newRow("fault without its string")
            << envelope(u"<Fault/>"_s) << RuleName::soapFault << "fault ";

        // Carried documents: three levels for a reply, five for a ticket change.
        QTest::newRow("carried once")
            << envelope(carried(kPlainFault, 1)) << RuleName::soapFault << "fault Recusado";
        QTest::newRow("carried three times")
            << envelope(carried(kPlainFault, 3)) << RuleName::soapFault << "fault Recusado";
        // One level beyond the limit the fault remains unopened text, and the rule reports nothing
        // rather than an error.
        QTest::newRow("carried four times")
            << envelope(carried(kPlainFault, 4)) << RuleName::soapFault << "";
        QTest::newRow("carried five times, ticket change")
            << envelope(carried(kPlainFault, 5)) << RuleName::ticketChange << "fault Recusado";
        QTest::newRow("carried six times, ticket change")
            << envelope(carried(kPlainFault, 6)) << RuleName::ticketChange << "";
        QTest::newRow("in pieces")
            << envelope(inPieces(kPlainFault)) << RuleName::soapFault << "fault Recusado";
        // This rule does not open carried documents at all, so a fault one level down stays hidden
        // from it.
        QTest::newRow("carried, reply fault")
            << envelope(carried(kPlainFault, 1)) << RuleName::replyFault << "";
        // Unescaped, the text reads "<Fault> sem fim" and has no closing tag. It fails to parse as
        // a document and is therefore left as ordinary data.
        QTest::newRow("carried text that is no document")
            << envelope(u"<Result>&lt;Fault&gt; sem fim</Result>"_s) << RuleName::soapFault << "";

        // A refusing status counts for a ticket change only; a fault comes first.
        const QString refused = envelope(u"<PosEntry><Status> erro </Status></PosEntry>"_s);
        QTest::newRow("status, ticket change")
            << refused << RuleName::ticketChange << "refusal ERRO";
        QTest::newRow("status, soap fault") << refused << RuleName::soapFault << "";
        QTest::newRow("carried status, ticket change")
            << envelope(carried(u"<Status>FAIL</Status>"_s, 2)) << RuleName::ticketChange
            << "refusal FAIL";
        // The refusing status stands first in the reply, yet the later fault is reported. The
        // search therefore cannot stop at a refusal.
        QTest::newRow("status before a fault")
            << envelope(u"<Status>ERROR</Status>"_s + kPlainFault) << RuleName::ticketChange
            << "fault Recusado";
        QTest::newRow("status OK")
            << envelope(u"<Status>OK</Status>"_s) << RuleName::ticketChange << "";

        // The marks look at the whole text, data and all.
        const QString exception =
            envelope(u"<Table><Descricao>Exception Café</Descricao></Table>"_s);
        QTest::newRow("exception, salesperson")
            << exception << RuleName::salesperson << "mark exception";
        QTest::newRow("exception, stock line")
            << exception << RuleName::stockLine << "mark exception";
        QTest::newRow("exception, soap fault") << exception << RuleName::soapFault << "";
        const QString error = envelope(u"<Error>Sem saldo</Error>"_s);
        QTest::newRow("error element, salesperson")
            << error << RuleName::salesperson << "mark <error>";
        // The stock line rule shares the exception mark with the salesperson rule but not the
        // <error> mark.
        QTest::newRow("error element, stock line") << error << RuleName::stockLine << "";
        const QString nok = envelope(u"<Resultado>NOK</Resultado>"_s);
        QTest::newRow("nok, confirmation") << nok << RuleName::confirm << "mark nok";
        QTest::newRow("nok, close") << nok << RuleName::close << "";
        // The register's save looks for "<Fault" as written, even where no
        // element stands.
        QTest::newRow("<Fault as written, register save")
            << u"<Resposta>&lt;Falha&gt; <Fault/></Resposta>"_s << RuleName::registerSave
            << "mark <Fault";
        // Case matters for this rule, so neither the escaped nor the real lower-case element
        // matches "<Fault".
        QTest::newRow("<fault in lower case, register save")
            << envelope(u"<Nota>&lt;fault&gt;</Nota><fault/>"_s) << RuleName::registerSave << "";
        // The prefix comes between the bracket and the name, so "<soap:Fault" does not contain
        // "<Fault" and is not found by this rule.
        QTest::newRow("<soap:Fault, register save")
            << envelope(kFault) << RuleName::registerSave << "";
        // Marks are looked for in the raw text, so no parsing is needed. The next row has the same
        // text under an element rule, which finds nothing and does not fail.
        QTest::newRow("marks in text that is no XML")
            << u"Internal Server Error"_s << RuleName::close << "mark error";
        QTest::newRow("no XML, soap fault")
            << u"Internal Server Error"_s << RuleName::soapFault << "";
    }
    void findings() {
        QFETCH(QString, reply);
        QFETCH(RuleName, rule);
        QFETCH(QString, found);
        // No exception is caught here, unlike in foundIn, so a reply too deep to read would fail
        // its row.
        const std::optional<Finding> finding = PosReplyCheck::check(reply, ruleOf(rule));
        QString seen;
        if (finding) {
            const char* kinds[] = {"fault", "refusal", "mark"};
            seen = QString::fromLatin1(kinds[int(finding->kind)]) + u' ' + finding->text;
        }
        QCOMPARE(seen, found);
    }

    // Accepting a write asks for more than the absence of a finding: the reply must also look like
    // an answer of the service.
    void acceptedWrites_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<RuleName>("rule");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("envelope") << envelope(kRows) << RuleName::soapFault << true;
        QTest::newRow("envelope, salesperson") << envelope(kRows) << RuleName::salesperson << true;
        // The page is well formed and contains no fault, yet it is refused. Otherwise a failed
        // write behind a proxy would pass as done.
        QTest::newRow("proxy error page")
            << u"<html><body>502 Bad Gateway</body></html>"_s << RuleName::soapFault << false;
        QTest::newRow("no XML") << u"not xml"_s << RuleName::stockLine << false;
        QTest::newRow("carried fault")
            << envelope(carried(kPlainFault, 1)) << RuleName::stockLine << false;
        // A mark in ordinary data is enough to refuse the write under this rule, while the next
        // row accepts the same reply under the soap fault rule.
        QTest::newRow("exception in the data, stock line")
            << envelope(u"<Table><Nota>exception</Nota></Table>"_s) << RuleName::stockLine << false;
        QTest::newRow("exception in the data, soap fault")
            << envelope(u"<Table><Nota>exception</Nota></Table>"_s) << RuleName::soapFault << true;
    }
    void acceptedWrites() {
        QFETCH(QString, reply);
        QFETCH(RuleName, rule);
        QFETCH(bool, accepted);
        QCOMPARE(PosReplyCheck::acceptsWrite(reply, ruleOf(rule)), accepted);
    }

    // A fault that comes after elements nested deeper than a walk goes is
    // not seen: such a reply cannot be read to its end and is never an
    // accepted write. A fault met before the limit still refuses.
    void repliesTooDeepToReadToTheirEnd_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<RuleName>("rule");
        QTest::addColumn<QString>("found");
        // The 300 must stay above the depth a walk can reach. Below it, the rows expecting "too
        // deep" would find the fault instead.
        const QString deep = nestedDeep(QString(), 300);
        const QString fault = soapFault(u"Sem stock"_s);
        const QString deepBeforeFault = soapBody(deep + fault);
        QTest::newRow("deep, then a fault")
            << u"deep_before_fault.xml"_s << deepBeforeFault << RuleName::soapFault << "too deep";
        QTest::newRow("deep, then a fault, ticket change")
            << u"deep_before_fault.xml"_s << deepBeforeFault << RuleName::ticketChange
            << "too deep";
        QTest::newRow("deep, then a fault, reply fault")
            << u"deep_before_fault.xml"_s << deepBeforeFault << RuleName::replyFault << "too deep";
        // This rule compares text and never walks the tree, so the depth does not disturb it and
        // it finds nothing. The write must be refused all the same, as the test checks separately.
        QTest::newRow("deep, then a fault, register save")
            << u"deep_before_fault.xml"_s << deepBeforeFault << RuleName::registerSave << "";
        QTest::newRow("deep, then a fault, salesperson")
            << u"deep_before_fault.xml"_s << deepBeforeFault << RuleName::salesperson
            << "mark <soap:fault";
        // Even without a fault the answer is "too deep", because the part that was not read could
        // have held one.
        QTest::newRow("deep, no fault")
            << u"deep_without_fault.xml"_s << soapResult(deep) << RuleName::soapFault << "too deep";
        // The walk ends at the first fault, so the nesting behind it is never reached.
        QTest::newRow("a fault, then deep") << u"fault_before_deep.xml"_s << soapBody(fault + deep)
                                            << RuleName::soapFault << "fault Sem stock";
        // A later fault would outrank the refusal, so the walk goes on past the status and runs
        // into the limit before it can report either.
        QTest::newRow("a refusal, then deep")
            << u"refusal_before_deep.xml"_s
            << soapResult(u"<Status>ERRO</Status>"_s + deep + kPlainFault) << RuleName::ticketChange
            << "too deep";
        // The nesting limit also applies inside a carried document: the outer envelope is shallow,
        // and only the text it carries is too deep.
        QTest::newRow("deep in a carried document, then its fault")
            << u"deep_carried_before_fault.xml"_s
            << soapResult(escaped(u"<Resposta>"_s + deep + kPlainFault + u"</Resposta>"_s))
            << RuleName::soapFault << "too deep";
        // Carried documents are opened in the order they appear, so the fault in A is reported
        // before B is read.
        QTest::newRow("a carried fault before a deep carried document")
            << u"carried_fault_before_deep.xml"_s
            << soapResult(u"<A>"_s + escaped(kPlainFault) + u"</A><B>"_s + escaped(deep) +
                          u"</B>"_s)
            << RuleName::soapFault << "fault Recusado";
    }
    void repliesTooDeepToReadToTheirEnd() {
        QFETCH(QString, name);
        QFETCH(QString, reply);
        QFETCH(RuleName, rule);
        QFETCH(QString, found);
        // The table and the stored seed must be the same bytes. Changing a reply here means
        // updating its file, and several rows share one file.
        QCOMPARE(seed(name), reply.toUtf8());
        QCOMPARE(foundIn(reply, ruleOf(rule)), found);
        // Holds for each row whatever was found, including the one where the register save rule
        // finds nothing.
        QVERIFY(!PosReplyCheck::acceptsWrite(reply, ruleOf(rule)));
        QString raised;
        try {
            // This call takes no rule, so rows differing only in their rule repeat the same check.
            // It must throw in one of the two ways, and either leaves a text in raised.
            PosReplyCheck::requireNoFault(reply);
        } catch (const XmlTooDeepError&) {
            raised = u"too deep"_s;
        } catch (const PosException& error) {
            raised = error.userText();
        }
        // An empty text would mean that the call returned normally and let the reply through.
        QVERIFY(!raised.isEmpty());
    }

    void requireNoFaultSaysWhatTheServerSaid() {
        QString error;
        try {
            PosReplyCheck::requireNoFault(envelope(kFault));
        } catch (const PosException& raised) {
            error = raised.userText();
        }
        // The message joins a fixed introduction to the server's own trimmed fault string, so the
        // user sees the reason given.
        QCOMPARE(error, u"Exception: O servidor devolveu um erro SOAP. Sem stock"_s);
        // Stands outside the try block on purpose: rows without a fault must not throw, and an
        // exception here would fail the test.
        PosReplyCheck::requireNoFault(envelope(kRows));
    }
};

// Creates a QCoreApplication but no GUI, so the tests can run without a display.
QTEST_GUILESS_MAIN(TstPosReplyCheck)
#include "tst_pos_reply_check.moc"
