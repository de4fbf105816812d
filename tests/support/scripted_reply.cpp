#include "support/scripted_reply.h"

#include "foundation/xml_text.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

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

}  // namespace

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
    ScriptedReply delayed = *this;
    delayed.delay = wait;
    return delayed;
}

bool ScriptedReply::writeTo(QTcpSocket* socket) const {
    if (socket->state() != QAbstractSocket::ConnectedState) {
        return false;
    }
    if (kind == Kind::CloseConnection) {
        socket->disconnectFromHost();
        return false;
    }
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty()) {
        head += "Content-Type: " + contentType + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    socket->write(head + body);
    return true;
}

void ScriptedReply::deliver(QTcpSocket* socket, QObject* context,
                            std::function<void()> onAnswered) const {
    if (kind == Kind::Silence) {
        return;
    }
    auto answer = [reply = *this, onAnswered = std::move(onAnswered)](QTcpSocket* target) {
        if (reply.writeTo(target) && onAnswered) {
            onAnswered();
        }
    };
    if (delay.count() <= 0) {
        answer(socket);
        return;
    }
    QTimer::singleShot(delay, context, [target = QPointer<QTcpSocket>(socket), answer] {
        if (target) {
            answer(target);
        }
    });
}
