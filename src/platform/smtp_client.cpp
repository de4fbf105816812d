/*
 * Sends one mail: send() checks the account and the addresses, fills an SmtpTransfer and runs the
 * module's function on a pool thread while the coroutine waits. A bad host, port or address raises
 * SmtpError before the module is looked up, so nothing reaches the network. The worker brings back
 * a result and a text: sent simply returns, unconfirmed becomes SmtpUnconfirmedError, and refused
 * puts the text into an SmtpError.
 */
#include "platform/smtp_client.h"

#include "platform/mime_writer.h"
#include "platform/program_module.h"
#include "platform/smtp_transfer.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>
#include <utility>

namespace {

// The sender of the module, or none when the module cannot be loaded.
SmtpTransferFunction transferFunction() {
    // The lookup runs once and its answer is kept for the life of the process, a null one
    // included.
    static const auto loaded = reinterpret_cast<SmtpTransferFunction>(
        ProgramModule(QStringLiteral(POS_SMTP_MODULE_NAME), QStringLiteral(POS_SMTP_MODULE))
            .function("posSmtpSend", QStringLiteral("Mail cannot be sent:")));
    return loaded;
}

// What Qt's own connections trust: the default configuration's authorities,
// or, while nobody has set any, the system's, which Qt then loads on demand.
QByteArray trustedAuthoritiesPem() {
    QList<QSslCertificate> authorities = QSslConfiguration::defaultConfiguration().caCertificates();
    if (authorities.isEmpty()) {
        authorities = QSslConfiguration::systemCaCertificates();
    }
    QByteArray pem;
    for (const QSslCertificate& authority : authorities) {
        pem += authority.toPem();
    }
    return pem;
}

// A host name (IDN allowed) or an IP address as it stands in a URL; none
// for anything else, so no text can bring its own scheme, user or path.
std::optional<QByteArray> urlHost(const QString& host) {
    // A "%" would start an escape in the URL, or a zone in an IPv6 address.
    if (host.isEmpty() || host.contains(u'%')) {
        return std::nullopt;
    }
    QHostAddress address;
    if (address.setAddress(host)) {
        const QByteArray text = address.toString().toLatin1();
        // "::1" becomes "[::1]"; otherwise its colons would run into the one before the port.
        return address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + text + ']' : text;
    }
    // The lookahead caps the whole name at 253 characters; each label has 1 to 63 and neither
    // starts nor ends with a hyphen. "a-b.pt" matches, "-a.pt" and "a..pt" do not.
    static const QRegularExpression hostName(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    // The pattern is ASCII only, so an international name must be turned into its "xn--" form
    // before it is matched.
    const QByteArray ace = QUrl::toAce(host);
    if (ace.isEmpty() || !hostName.match(QString::fromLatin1(ace)).hasMatch()) {
        return std::nullopt;
    }
    return ace;
}

// The envelope addresses go into SMTP commands as they are.
bool isEnvelopeAddress(const QString& address) {
    if (address.isEmpty() || address.size() > 254 || !address.contains(u'@')) {
        return false;
    }
    for (const QChar c : address) {
        // Up to 0x20 covers space, CR and LF, which could end the command and begin another; "<"
        // and ">" would break the brackets send() puts around the address. The category test adds
        // the controls from 0x80 to 0x9F. Accented letters pass.
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == u'<' || c == u'>' ||
            c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

QByteArray messageId(const QString& fromAddress) {
    const QString domain = fromAddress.section(u'@', -1);
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' + domain.toUtf8();
}

}  // namespace

const QString SmtpUnconfirmedError::kText =
    QStringLiteral("O servidor de email não confirmou o envio; o email pode ter sido entregue.");

SmtpUnconfirmedError::SmtpUnconfirmedError() : SmtpError(kText) {}

QString SmtpUnconfirmedError::userText() const {
    return kText;
}

QCoro::Task<void> SmtpClient::send(SmtpAccount account, MailMessage message) {
    auto sending = send(std::move(account), std::move(message), Limits{});
    co_await sending;
}

QCoro::Task<void> SmtpClient::send(SmtpAccount account, MailMessage message, Limits limits) {
    const std::optional<QByteArray> host = urlHost(account.host);
    if (!host) {
        throw SmtpError(QStringLiteral("Servidor SMTP inválido."));
    }
    if (account.port < 1 || account.port > 65535) {
        throw SmtpError(QStringLiteral("Porta SMTP inválida."));
    }
    if (!isEnvelopeAddress(message.fromAddress) || !isEnvelopeAddress(message.toAddress)) {
        throw SmtpError(QStringLiteral("Endereço de email inválido."));
    }
    const SmtpTransferFunction sendOverSmtp = transferFunction();
    if (!sendOverSmtp) {
        throw SmtpError(QStringLiteral("O envio de email não está disponível."));
    }
    auto transfer = std::make_shared<SmtpTransfer>();
    const QByteArray scheme =
        account.security == SmtpAccount::Security::ImplicitTls ? "smtps://" : "smtp://";
    transfer->url = scheme + *host + ':' + QByteArray::number(account.port);
    transfer->user = account.user.toUtf8();
    transfer->password = account.password.toUtf8();
    transfer->mailFrom = '<' + message.fromAddress.toUtf8() + '>';
    transfer->mailTo = '<' + message.toAddress.toUtf8() + '>';
    transfer->caPem = trustedAuthoritiesPem();
    transfer->message =
        MimeWriter::write(message, QDateTime::currentDateTime(), messageId(message.fromAddress));
    // The host as the user typed it, for the error texts; the URL holds the converted form.
    transfer->host = account.host;
    transfer->port = account.port;
    transfer->connectTimeoutMs = long(limits.connect.count());
    transfer->sendTimeoutMs = long(limits.send.count());
    // Must stay after the conversion above: the transfer already has its own UTF-8 copy.
    account.password.fill(u'\0');

    // The worker's task takes over the transfer and the lambda captures only the function pointer,
    // so the data stays valid even if this coroutine is destroyed while it waits.
    QFuture<std::pair<SmtpTransferResult, QString>> running = QtConcurrent::run(
        [sendOverSmtp](const std::shared_ptr<SmtpTransfer>& sending) {
            QString refused;
            const SmtpTransferResult result = sendOverSmtp(sending.get(), &refused);
            return std::pair(result, refused);
        },
        std::move(transfer));
    auto finished = qCoro(running).waitForFinished();
    const std::pair<SmtpTransferResult, QString> outcome = co_await finished;
    switch (outcome.first) {
        case SmtpTransferResult::sent:
            co_return;
        case SmtpTransferResult::unconfirmed:
            throw SmtpUnconfirmedError();
        case SmtpTransferResult::refused:
            break;
    }
    // Reached only for refused, the one result for which the module fills in the text.
    throw SmtpError(outcome.second);
}
