#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

// One element inside the xml element of a request: name and value as text.
using PosEnvelopeField = std::pair<QString, QString>;
using PosEnvelopeFields = QList<PosEnvelopeField>;

// The three SOAP 1.1 request forms of the back-office service, written as text.
// Every value passes through the escape of its form, the session key and the
// request identifier included; element names are the caller's and go as given.
class PosEnvelope {
  public:
    // The SOAPAction of an operation: the service namespace URI and its name.
    static QString soapAction(QStringView operation);

    // The indented Mob envelope of the server actions; values get the pretty escape.
    static QString prettyMob(const QString& sessionKey, const QString& comId,
                             const PosEnvelopeFields& fields);

    // The one-line Mob envelope of the temporary-entry and command contracts
    // and of the catalogue; values get the compact escape.
    static QString compactMob(const QString& sessionKey, const QString& comId,
                              const PosEnvelopeFields& fields);

    // The tab-indented SX envelope of the entity register. The query is trimmed;
    // the fragment, already written by the caller, follows Page unchanged.
    static QString sx(const QString& sessionKey, const QString& comId, const QString& action,
                      const QString& empresa, const QString& query,
                      const QString& fragment = QString());
};
