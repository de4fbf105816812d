#pragma once

#include "foundation/xml_text.h"

#include <QString>

// Replies in the forms the back office answers in, for the readers' tests.

// The content as the result of a Mob action in its SOAP envelope.
inline QString soapResult(const QString& content) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
               "<MobResponse xmlns=\"urn:pos/\"><MobResult>%1</MobResult></MobResponse>"
               "</soap:Body></soap:Envelope>")
        .arg(content);
}

// The content as the whole Body of a SOAP envelope.
inline QString soapBody(const QString& content) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>%1"
               "</soap:Body></soap:Envelope>")
        .arg(content);
}

// A SOAP 1.1 fault element with its code and string.
inline QString soapFault(const QString& faultString) {
    return QStringLiteral(
               "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>%1</faultstring>"
               "</soap:Fault>")
        .arg(faultString);
}

// The content at the bottom of that many nested elements: past 256 of them,
// deeper than the XML layer walks.
inline QString nestedDeep(const QString& content, int depth) {
    return QStringLiteral("<Detalhe>").repeated(depth) + content +
           QStringLiteral("</Detalhe>").repeated(depth);
}

inline QString escaped(const QString& xml) {
    return xmlPrettyEscape(xml);
}

// The document cut into XML_ pieces at its first blank, which stands alone in
// the middle piece: the pieces join only with their white space kept.
inline QString piecesAroundBlank(const QString& xml) {
    const qsizetype blank = xml.indexOf(u' ');
    return QStringLiteral("<XML_1>%1</XML_1><XML_2> </XML_2><XML_3>%2</XML_3>")
        .arg(escaped(xml.left(blank)), escaped(xml.mid(blank + 1)));
}

// A document carried as the text of a leaf, that many levels below the reply.
inline QString nested(QString xml, int levels) {
    for (int level = 1; level < levels; ++level) {
        xml = QStringLiteral("<Payload>") + escaped(xml) + QStringLiteral("</Payload>");
    }
    return soapResult(escaped(xml));
}
