#include "support/scripted_reply.h"

#include "foundation/xml_text.h"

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
