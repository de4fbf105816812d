/*
 * Builds scripted HTTP answers and plays them on a socket. The static makers only fill in a value;
 * deliver decides when it is played, and writeTo turns it into bytes. A fixed body goes out in one
 * write with its head, while a streamed one is handed to pump, which goes on writing from the
 * socket's signals after writeTo has returned.
 */
#include "support/scripted_reply.h"

#include "foundation/xml_text.h"

#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// A chunk is written only while less than two chunks, 128 KiB, are waiting, so roughly three
// chunks at most are held in memory, however long the stream.
constexpr qint64 kChunk = 64 * 1024;

// Writes `remaining` filler bytes (all of them, without end when negative) in
// chunks, each once the socket has sent most of the one before.
void pump(QTcpSocket* socket, qint64 remaining) {
    const QByteArray chunk(kChunk, 'x');
    // The count is shared because writeMore is copied into each connection; separate counts would
    // each send the whole body.
    auto left = std::make_shared<qint64>(remaining);
    auto* tls = qobject_cast<QSslSocket*>(socket);
    // Over TLS the written text waits twice: as itself, then encrypted.
    auto pending = [socket, tls] {
        return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
    };
    auto writeMore = [socket, chunk, left, pending] {
        while (*left != 0 && socket->state() == QAbstractSocket::ConnectedState &&
               pending() < 2 * kChunk) {
            // A body of 150000 bytes goes as 65536, 65536 and 18928. A negative count is never
            // lowered, so it never reaches 0 and the stream ends only when the connection does.
            const qint64 size = *left < 0 ? kChunk : std::min(*left, kChunk);
            socket->write(chunk.constData(), size);
            if (*left > 0) {
                *left -= size;
            }
        }
    };
    // With the socket as context the connections go when it is destroyed. After the last byte they
    // stay but write nothing, since the count is 0, so later answers on a kept connection are not
    // disturbed.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, writeMore);
    if (tls) {
        // Encrypted bytes drain after bytesWritten has told of the plain ones, so this signal is
        // needed to notice that there is room again.
        QObject::connect(tls, &QSslSocket::encryptedBytesWritten, socket, writeMore);
    }
    writeMore();
}

}  // namespace

ScriptedReply ScriptedReply::stream(qint64 bytes) {
    ScriptedReply reply;
    // With 0 this is an ordinary answer with an empty body.
    reply.streamedBytes = bytes;
    return reply;
}

ScriptedReply ScriptedReply::text(const QString& body, int status) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = body.toUtf8();
    return reply;
}

ScriptedReply ScriptedReply::bytes(QByteArray body, QByteArray contentType, int status) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

ScriptedReply ScriptedReply::result(const QString& operation, const QString& payload,
                                    const QString& ns) {
    // All the arguments are put in by one arg call, so a %1 or %2 inside the payload stays as
    // text; chained calls would replace it.
    return text(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                               "envelope/\"><soap:Body><%1Response xmlns=\"%2\"><%1Result>%3"
                               "</%1Result></%1Response></soap:Body></soap:Envelope>")
                    .arg(operation, xmlPrettyEscape(ns), xmlCompactEscape(payload)));
}

ScriptedReply ScriptedReply::fault(const QString& faultString) {
    return text(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                               "envelope/\"><soap:Body><soap:Fault><faultcode>soap:Server"
                               "</faultcode><faultstring>%1</faultstring><detail/></soap:Fault>"
                               "</soap:Body></soap:Envelope>")
                    .arg(xmlCompactEscape(faultString)),
                500);
}

ScriptedReply ScriptedReply::silence() {
    ScriptedReply reply;
    reply.kind = Kind::Silence;
    return reply;
}

ScriptedReply ScriptedReply::closeConnection() {
    ScriptedReply reply;
    reply.kind = Kind::CloseConnection;
    return reply;
}

ScriptedReply ScriptedReply::after(std::chrono::milliseconds wait) const {
    // Works on a copy, so the reply it is called on keeps its own delay.
    ScriptedReply delayed = *this;
    delayed.delay = wait;
    return delayed;
}

bool ScriptedReply::writeTo(QTcpSocket* socket) const {
    // A delayed answer may find that the client has already hung up.
    if (socket->state() != QAbstractSocket::ConnectedState) {
        return false;
    }
    if (kind == Kind::CloseConnection) {
        socket->disconnectFromHost();
        // Dropping the connection counts as nothing written, so deliver does not run onAnswered
        // for it.
        return false;
    }
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty()) {
        head += "Content-Type: " + contentType + "\r\n";
    }
    if (streamedBytes == 0) {
        // The length is in bytes of UTF-8, not characters: a body of "é" alone counts 2.
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        head += "Connection: keep-alive\r\n\r\n";
        socket->write(head + body);
        return true;
    }
    if (streamedBytes > 0) {
        head += "Content-Length: " + QByteArray::number(streamedBytes) + "\r\n";
    }
    // Without a length the body ends only with the connection.
    head += streamedBytes > 0 ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    socket->write(head);
    pump(socket, streamedBytes);
    // True means that the stream has begun; most of its bytes may still be to come.
    return true;
}

void ScriptedReply::deliver(QTcpSocket* socket, QObject* context,
                            std::function<void()> onAnswered) const {
    // Checked before the delay, so a silent reply starts no timer and never runs onAnswered.
    if (kind == Kind::Silence) {
        return;
    }
    // The reply is copied into the lambda because the timer may fire after the original is gone.
    auto answer = [reply = *this, onAnswered = std::move(onAnswered)](QTcpSocket* target) {
        if (reply.writeTo(target) && onAnswered) {
            onAnswered();
        }
    };
    // Without a delay everything happens inside this call, onAnswered included.
    if (delay.count() <= 0) {
        answer(socket);
        return;
    }
    // The timer is dropped if context goes first, and the QPointer turns null if the socket does.
    QTimer::singleShot(delay, context, [target = QPointer<QTcpSocket>(socket), answer] {
        if (target) {
            answer(target);
        }
    });
}
