#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <utility>

// One request as the test back-office server received it: the raw HTTP parts
// and what it read from the SOAP envelope. Fields a request lacks stay empty;
// an envelope that does not parse leaves parseError set.
struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;  // in the order received
    QByteArray body;

    QString operation;  // local name of the first element in soap:Body: Access, Mob, SX
    QString session;
    QString comId;
    QString action;
    QString version;
    QString query;
    // Children of the xml element (of the operation element for Access), in
    // order: local name and inner text.
    QList<std::pair<QString, QString>> elements;
    QString parseError;

    // The first header of that name, compared without regard to case.
    QByteArray header(QByteArrayView name) const;
    QList<QByteArray> headerNames() const;
    // Inner text of the first element of that local name; empty when absent.
    QString element(QStringView name) const;
    bool hasElement(QStringView name) const;
    // What handlers are keyed by: "Mob:POS.Get", "SX:Soap_Sx.Ver_Paises", "Access".
    QString route() const;

    // Reads operation, session, identifier and elements from the raw body.
    void readEnvelope();

    static QString routeOf(const QString& operation, const QString& action);
};
