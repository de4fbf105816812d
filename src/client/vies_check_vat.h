#pragma once

#include "client/entity_tax_id_result.h"

#include <QByteArray>
#include <QString>

// The checkVat message of the EU VIES service: the request body, and what its
// answer says about the number that was asked about.
class ViesCheckVat {
  public:
    static QString soapNamespace();
    static QString typesNamespace();

    // The SOAP 1.1 request, UTF-8, without white space between the elements.
    static QByteArray request(const QString& countryCode, const QString& vatNumber);

    // checked (with the registered name and address) or notRegistered; unavailable
    // for anything unusable, and for an answer about another country or number.
    static EntityTaxIdResult readResponse(const QByteArray& body, const QString& countryCode,
                                          const QString& vatNumber);
};
