#include "platform/smtp_client.h"

#include "platform/mime_writer.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

// All a transfer needs, owned, so the worker shares nothing with the caller.
struct Transfer {
    QByteArray url;
    QByteArray user;
    QByteArray password;
    QByteArray mailFrom;
    QByteArray mailTo;
    QByteArray caPem;
    QByteArray message;

    ~Transfer() {
        user.fill('\0');
        password.fill('\0');
    }
};

struct TransferResult {
    CURLcode code = CURLE_OK;
    long responseCode = 0;
    std::string error;
};

struct ReadState {
    const QByteArray* data;
    qsizetype offset = 0;
};

size_t readMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* state = static_cast<ReadState*>(user);
    const size_t left = size_t(state->data->size() - state->offset);
    const size_t length = std::min(left, size * count);
    std::memcpy(buffer, state->data->constData() + state->offset, length);
    state->offset += qsizetype(length);
    return length;
}

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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
    if (host.isEmpty() || host.contains(u'%')) {
        return std::nullopt;
    }
    QHostAddress address;
    if (address.setAddress(host)) {
        const QByteArray text = address.toString().toLatin1();
        return address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + text + ']' : text;
    }
    static const QRegularExpression hostName(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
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

TransferResult perform(std::shared_ptr<Transfer> transfer) {
    TransferResult result;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.code = CURLE_FAILED_INIT;
        return result;
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
        curl_slist_append(nullptr, transfer->mailTo.constData()), &curl_slist_free_all);
    char error[CURL_ERROR_SIZE] = {};
    curl_blob authorities{transfer->caPem.data(), size_t(transfer->caPem.size()), CURL_BLOB_COPY};
    ReadState reading{&transfer->message};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(handle, CURLOPT_URL, transfer->url.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_CAINFO, static_cast<char*>(nullptr));
    curl_easy_setopt(handle, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &authorities);
    curl_easy_setopt(handle, CURLOPT_USERNAME, transfer->user.constData());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, transfer->password.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, transfer->mailFrom.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(handle, CURLOPT_READDATA, &reading);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(transfer->message.size()));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     long(std::chrono::milliseconds(SmtpClient::kConnectTimeout).count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                     long(std::chrono::milliseconds(SmtpClient::kSendTimeout).count()));
    result.code = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.responseCode);
    result.error = error;
    return result;
}

QString refusal(const TransferResult& result, const SmtpAccount& account) {
    const QString code = QString::number(result.responseCode);
    const auto says = [&](const char* prefix) { return result.error.starts_with(prefix); };
    switch (result.code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return QStringLiteral("O servidor SMTP %1 não foi encontrado.").arg(account.host);
        case CURLE_COULDNT_CONNECT:
            return QStringLiteral("Não foi possível ligar ao servidor SMTP %1:%2.")
                .arg(account.host)
                .arg(account.port);
        case CURLE_OPERATION_TIMEDOUT:
            return QStringLiteral("O servidor SMTP não respondeu a tempo.");
        case CURLE_USE_SSL_FAILED:
            return QStringLiteral(
                "O servidor SMTP não permite uma ligação segura (STARTTLS); nada foi enviado.");
        case CURLE_PEER_FAILED_VERIFICATION:
            return QStringLiteral("O certificado do servidor SMTP não é de confiança.");
        case CURLE_SSL_CONNECT_ERROR:
            return QStringLiteral(
                "Não foi possível estabelecer uma ligação segura com o servidor SMTP.");
        case CURLE_LOGIN_DENIED:
            return QStringLiteral("O servidor SMTP recusou o utilizador ou a senha.");
        default:
            break;
    }
    if (says("RCPT")) {
        return QStringLiteral("O servidor SMTP recusou o destinatário (%1).").arg(code);
    }
    if (says("MAIL")) {
        return QStringLiteral("O servidor SMTP recusou o remetente (%1).").arg(code);
    }
    if (result.responseCode >= 400) {
        return QStringLiteral("O servidor SMTP recusou a mensagem (%1).").arg(code);
    }
    return QStringLiteral("O envio pelo servidor SMTP falhou.");
}

}  // namespace

QCoro::Task<void> SmtpClient::send(SmtpAccount account, MailMessage message) {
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
    initialiseCurl();
    auto transfer = std::make_shared<Transfer>();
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
    account.password.fill(u'\0');

    QFuture<TransferResult> running = QtConcurrent::run(perform, std::move(transfer));
    auto finished = qCoro(running).waitForFinished();
    const TransferResult result = co_await finished;
    if (result.code != CURLE_OK) {
        throw SmtpError(refusal(result, account));
    }
}
