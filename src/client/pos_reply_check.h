#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class XmlDocument;

// The one check of whether a reply reports a failure. What counts differs
// from reply to reply as the screens ask: each caller names its rule, and
// the rules are those below. An error page of a proxy or web server (a 502
// HTML page) is no SOAP envelope, so it never counts as an accepted write.
class PosReplyCheck {
  public:
    PosReplyCheck() = delete;

    struct Rule {
        // Where a Fault element counts.
        enum class Faults { ignored, inReply, inCarried };
        Faults faults = Faults::inCarried;
        // How many levels of documents carried as text (escaped, in a leaf,
        // or cut into XML_ pieces) are examined below the reply.
        int carriedLevels = 3;
        // A Status element reading ERROR, ERRO or FAIL (any case) refuses.
        bool refusingStatus = false;
        // Texts that mark the whole reply as failed wherever they stand, also
        // inside ordinary data: written in lower case and found in any case,
        // unless they are to be found as written.
        QStringList marks{};
        Qt::CaseSensitivity markCase = Qt::CaseInsensitive;
    };

    // A Fault element in the reply or in a document it carries, three levels
    // down: the rule of every reply that names none of the others.
    static const Rule soapFault;
    // A Fault element in the reply itself (the supplier search).
    static const Rule replyFault;
    // A Fault or a refusing Status in the reply or in a document it carries,
    // five levels down: a change to an open ticket.
    static const Rule ticketChange;
    // "<soap:fault", "<faultstring>", "exception" or "<error>" anywhere in
    // the text: the salesperson's replies.
    static const Rule salesperson;
    // "<soap:fault", "<faultstring>" or "exception" anywhere in the text: a
    // stock line sent.
    static const Rule stockLine;
    // "fault", "error" or "exception" anywhere in the text: a close.
    static const Rule closeReply;
    // "nok", "fault", "error" or "exception" anywhere in the text: what
    // refuses the confirmation of a payment or a VAT number.
    static const Rule confirmation;
    // "<Fault" anywhere in the text, as written: a record the entity
    // register saves.
    static const Rule registerSave;

    struct Finding {
        enum class Kind { fault, refusal, mark };
        Kind kind;
        // The fault string ("" when the fault has none), the refusing
        // status, or the mark found.
        QString text;
    };

    // What the rule finds wrong with the reply, nothing when it finds
    // nothing. A Fault is reported before a refusing Status wherever each
    // stands. A reply that cannot be parsed holds no element, so only marks
    // can be found in it. One that parses but nests deeper than a walk may
    // go, itself or in a document it carries, before a Fault was met cannot
    // be read to its end and tells nothing: XmlTooDeepError is raised.
    static std::optional<Finding> check(const QString& reply, const Rule& rule = soapFault);
    // The same for a reply already parsed, which a reader walks anyway; the
    // rule's marks are not looked for.
    static std::optional<Finding> check(const XmlDocument& document, const Rule& rule = soapFault);

    // True only for well-formed XML whose root is an Envelope, read to its
    // end, in which neither it nor a document it carries holds a Fault, and
    // in which the rule finds nothing.
    static bool acceptsWrite(const QString& reply, const Rule& rule = soapFault);

    // Raises "O servidor devolveu um erro SOAP." with the fault string (or
    // the mark found), as a plain exception, when the rule finds the reply
    // failed, and XmlTooDeepError as check does.
    static void requireNoFault(const QString& reply, const Rule& rule = soapFault);
    static void requireNoFault(const XmlDocument& document);

    // What a search that found nothing asks of its reply before it says so:
    // the service's own answer, well-formed XML whose root is an Envelope,
    // in which neither it nor a document it carries holds a Fault. A page of
    // a proxy or a web server, even with status 200, tells nothing of what
    // the server holds. Raises the parser's error, kNoEnvelope, or the fault
    // as requireNoFault does.
    static void requireAnswer(const QString& reply);
    // Raises kNoEnvelope unless the document's root is an Envelope.
    static void requireEnvelope(const XmlDocument& document);
    static const QString kNoEnvelope;
};
