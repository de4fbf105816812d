#pragma once

#include "client/pos_field_map.h"

#include <QString>

// One entry of the recent-documents list, with the reply row it was read from.
struct PosHistoryDocument {
    QString ticket{};
    QString documentType{};
    QString series{};
    QString number{};
    // As the server wrote it, not converted.
    QString date{};
    QString total{};
    QString customerName{};
    QString customerVat{};
    QString table{};
    // The whole row: element name to trimmed text, in reply order.
    PosFieldMap raw{};

    // The entry a recent-documents reply row describes, whichever of the names
    // its server uses for each field.
    static PosHistoryDocument fromRow(const PosFieldMap& row);

    // How the history names the document: "FS A/12", the unique id when series
    // or number is missing, else the type and ticket, "Talao 345" or "Documento".
    QString displayNumber() const;
    // The customer's name, else the VAT number, "Consumidor final" for nobody.
    QString displayCustomer() const;

    friend bool operator==(const PosHistoryDocument&, const PosHistoryDocument&) = default;
};
