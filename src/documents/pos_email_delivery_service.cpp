/*
 * Mails an invoice as PDF and XML through the SMTP account that the server names for that
 * document. sendInvoice checks the document id and the recipient, asks the server for the payload,
 * checks the sender, then builds the account and the message and hands both to SmtpClient. The
 * text and HTML bodies say the same thing from the same label, issuer and footer, so a change to
 * one belongs in the other. A failed check throws before anything is mailed.
 */
#include "documents/pos_email_delivery_service.h"

#include "client/email_address.h"
#include "client/pos_document_email_payload.h"
#include "client/pos_document_reference.h"
#include "client/pos_reads.h"
#include "foundation/pos_exception.h"
#include "platform/smtp_client.h"
#include "settings/build_settings.h"

#include <optional>
#include <utility>

namespace {

// Lower case with its article, because it is placed in the middle of a sentence, after "emitido
// por".
const QString kIssuerFallback = QStringLiteral("a empresa emissora");
// Goes into the HTML body without escaping, which works as long as it holds no markup characters.
const QString kOnBehalf = QStringLiteral("Este envio é efetuado por conta da empresa emissora.");

QString issuerOf(const PosDocumentEmailPayload& payload) {
    const QString company = payload.companyName.trimmed();
    return company.isEmpty() ? kIssuerFallback : company;
}

// The two closing lines of both bodies: the maker's site and a contact.
QStringList footerLines() {
    const BuildSettings& settings = BuildSettings::instance();
    return {QStringLiteral("Software de faturação: ") + settings.makerWebsite,
            QStringLiteral("Contacto: ") + settings.contactEmail};
}

QString plainBody(const QString& label, const QString& company) {
    return QStringLiteral("Segue em anexo o documento ") + label + QStringLiteral(" emitido por ") +
           company + QStringLiteral(".\n\n") + kOnBehalf + QStringLiteral("\n\n") +
           footerLines().join(u'\n');
}

QString htmlBody(const QString& label, const QString& company) {
    QStringList footer;
    for (const QString& line : footerLines()) {
        // Escaped line by line before the lines are joined; escaping the joined text would turn
        // the line breaks between them into visible text.
        footer.append(PosEmailDeliveryService::_escapeHtml(line));
    }
    return QStringLiteral("<p>Segue em anexo o documento ") +
           PosEmailDeliveryService::_escapeHtml(label) + QStringLiteral(" emitido por ") +
           PosEmailDeliveryService::_escapeHtml(company) + QStringLiteral(".</p>\n<p>") +
           kOnBehalf + QStringLiteral("</p>\n<p>") + footer.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

}  // namespace

QString PosEmailDeliveryService::_escapeHtml(const QString& text) {
    QString escaped = text;
    // The ampersand has to go first. Replaced last, it would also hit the entities just written
    // and turn &lt; into &amp;lt;.
    escaped.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'"', QStringLiteral("&quot;"))
        .replace(u'\'', QStringLiteral("&#39;"));
    return escaped;
}

// The parameters are taken by value because the coroutine is suspended while it waits, and
// references could outlive what the caller passed.
QCoro::Task<void> PosEmailDeliveryService::sendInvoice(GlobalData session, PosInvoice invoice,
                                                       QString languageCode, QByteArray pdfBytes,
                                                       QString pdfFileName, QString recipient) {
    // The server finds the document by this id, so without a usable one there is nothing to ask
    // for.
    const std::optional<QString> internalId =
        PosDocumentReference::normalizeInternalId(invoice.internalId);
    if (!internalId) {
        throw PlainException(QStringLiteral("Falta o ID interno do documento."));
    }
    // Checked before the server is asked, so a bad address never fetches
    // the account's password.
    const QString to = recipient.trimmed();
    if (!isValidEmailAddress(to)) {
        throw PlainException(QStringLiteral("O email do destinatário não é válido."));
    }
    const PosReads reads;
    // reads and the task are locals of the coroutine, so they live on until the reply has arrived.
    QCoro::Task<std::optional<PosDocumentEmailPayload>> asking =
        reads.documentEmailPayload(session, *internalId, languageCode);
    std::optional<PosDocumentEmailPayload> read = co_await asking;
    if (!read) {
        throw PlainException(QStringLiteral("O servidor não devolveu os dados para envio."));
    }
    PosDocumentEmailPayload payload = std::move(*read);
    // The sender comes from the server's data, so it can be checked only after the reply.
    if (!isValidEmailAddress(payload.fromEmail)) {
        throw PlainException(QStringLiteral("O email do remetente não é válido."));
    }

    SmtpAccount account;
    account.host = payload.smtpHost;
    account.port = payload.smtpPort;
    // There are two choices and both use TLS: whatever the payload does not mark as implicit TLS
    // goes through STARTTLS.
    account.security = payload.usesImplicitTls() ? SmtpAccount::Security::ImplicitTls
                                                 : SmtpAccount::Security::StartTls;
    account.user = payload.smtpUser;
    account.password = payload.smtpPassword;
    payload.smtpPassword.fill(u'\0');

    MailMessage message;
    message.fromAddress = payload.fromEmail;
    message.fromName = payload.companyName;
    message.toAddress = to;
    message.subject = payload.subject();
    // Resolved once, so that both bodies name the same issuer. fromName above takes the company
    // name as it is, without the fallback.
    const QString issuer = issuerOf(payload);
    message.textBody = plainBody(payload.documentLabel, issuer);
    message.htmlBody = htmlBody(payload.documentLabel, issuer);
    // The PDF comes from the caller, the XML from the server's payload, encoded here as UTF-8.
    message.attachments = {
        {pdfFileName, QByteArrayLiteral("application/pdf"), pdfBytes},
        {payload.xmlFileName(), QByteArrayLiteral("application/xml"), payload.documentXml.toUtf8()},
    };
    auto sending = SmtpClient::send(std::move(account), std::move(message));
    // Errors of the SMTP client surface at this await and pass on to the caller.
    co_await sending;
}
