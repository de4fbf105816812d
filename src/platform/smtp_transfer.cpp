// The SMTP sender as a module of its own, over libcurl, loaded by SmtpClient
// the first time the application sends a message. TLS is always on and
// verified against the authorities the transfer brings.
#include "platform/smtp_transfer.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct Outcome {
    CURLcode code = CURLE_OK;
    long responseCode = 0;
    std::string error;
    // libcurl had the whole message: what follows is its end and the server's answer.
    bool handedOver = false;
};

struct ReadState {
    const QByteArray* data;
    qsizetype offset = 0;
    bool ended = false;
};

size_t readMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* state = static_cast<ReadState*>(user);
    const size_t left = size_t(state->data->size() - state->offset);
    const size_t length = std::min(left, size * count);
    std::memcpy(buffer, state->data->constData() + state->offset, length);
    state->offset += qsizetype(length);
    state->ended = state->offset == state->data->size();
    return length;
}

// The clean-up of a connection libcurl keeps says QUIT and waits up to two
// minutes for the answer, outside every time limit of the transfer. The
// answer changes nothing: after a message taken QUIT still goes out but its
// answer is not waited for, after a failure nothing more is said.
void leaveWithoutWaiting(CURL* handle, bool sent) {
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(handle, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
        socket != CURL_SOCKET_BAD) {
        ::shutdown(socket, sent ? SHUT_RD : SHUT_RDWR);
    }
}

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Outcome perform(const SmtpTransfer& transfer) {
    Outcome result;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.code = CURLE_FAILED_INIT;
        return result;
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
        curl_slist_append(nullptr, transfer.mailTo.constData()), &curl_slist_free_all);
    char error[CURL_ERROR_SIZE] = {};
    // libcurl takes a copy of the authorities and never writes to them.
    curl_blob authorities{const_cast<char*>(transfer.caPem.constData()),
                          size_t(transfer.caPem.size()), CURL_BLOB_COPY};
    ReadState reading{&transfer.message};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(handle, CURLOPT_URL, transfer.url.constData());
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
    curl_easy_setopt(handle, CURLOPT_USERNAME, transfer.user.constData());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, transfer.password.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, transfer.mailFrom.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(handle, CURLOPT_READDATA, &reading);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(transfer.message.size()));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, transfer.connectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, transfer.sendTimeoutMs);
    result.code = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.responseCode);
    result.error = error;
    result.handedOver = reading.ended;
    leaveWithoutWaiting(handle, result.code == CURLE_OK);
    return result;
}

QString refusal(const Outcome& result, const SmtpTransfer& transfer) {
    const QString code = QString::number(result.responseCode);
    const auto says = [&](const char* prefix) { return result.error.starts_with(prefix); };
    switch (result.code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return QStringLiteral("O servidor SMTP %1 não foi encontrado.").arg(transfer.host);
        case CURLE_COULDNT_CONNECT:
            return QStringLiteral("Não foi possível ligar ao servidor SMTP %1:%2.")
                .arg(transfer.host)
                .arg(transfer.port);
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

// The message went to its end and no refusal came back: the server may hold
// it whatever became of its confirmation (a time-out, a dropped connection).
bool unconfirmed(const Outcome& result) {
    return result.handedOver && result.responseCode < 400;
}

}  // namespace

extern "C" Q_DECL_EXPORT SmtpTransferResult posSmtpSend(const SmtpTransfer* transfer,
                                                        QString* refused) {
    initialiseCurl();
    const Outcome result = perform(*transfer);
    if (result.code == CURLE_OK) {
        return SmtpTransferResult::sent;
    }
    if (unconfirmed(result)) {
        return SmtpTransferResult::unconfirmed;
    }
    *refused = refusal(result, *transfer);
    return SmtpTransferResult::refused;
}
