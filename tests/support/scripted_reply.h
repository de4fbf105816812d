#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include <chrono>

// One answer of the test back-office server: what it sends, when, or how it
// fails to. A scripted reply is used once; a handler makes one per request.
class QObject;
class QTcpSocket;

struct ScriptedReply {
    enum class Kind {
        Answer,           // status line, headers and body
        Silence,          // read the request, never answer, keep the connection
        CloseConnection,  // drop the connection without a status line
    };

    Kind kind = Kind::Answer;
    int status = 200;
    QByteArray body;
    // Sent as the Content-Type header; empty sends none.
    QByteArray contentType = "text/xml; charset=utf-8";
    std::chrono::milliseconds delay{0};
    // An answer whose body is this many filler bytes instead of `body`, written
    // as the connection takes them, so that the server never holds much of it;
    // kEndless streams with no Content-Length until the connection goes.
    static constexpr qint64 kEndless = -1;
    qint64 streamedBytes = 0;

    static ScriptedReply text(const QString& body, int status = 200);
    static ScriptedReply bytes(QByteArray body, QByteArray contentType, int status = 200);
    // A SOAP 1.1 reply of an operation: <{operation}Response><{operation}Result>
    // holding the payload escaped once, as the back office sends it.
    static ScriptedReply result(const QString& operation, const QString& payload,
                                const QString& ns = QStringLiteral("http://tempuri.org/"));
    // A SOAP 1.1 fault with the given fault string, status 500.
    static ScriptedReply fault(const QString& faultString);
    // A status 200 answer of `bytes` filler bytes, or an endless one.
    static ScriptedReply stream(qint64 bytes);
    static ScriptedReply silence();
    static ScriptedReply closeConnection();

    ScriptedReply after(std::chrono::milliseconds wait) const;

    // Answers on the socket as the reply says: at once, after its delay (for as
    // long as context and the socket live), never, or by dropping the
    // connection. onAnswered runs each time a status line and body are written.
    void deliver(QTcpSocket* socket, QObject* context, std::function<void()> onAnswered = {}) const;
    // Writes the answer now; false when nothing was written.
    bool writeTo(QTcpSocket* socket) const;
};
