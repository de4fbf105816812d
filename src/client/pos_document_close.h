#pragma once

#include <QString>

#include <optional>

// The closing of a whole ticket as a document (POS.Close).
struct PosDocumentClose {
    QString ticket{};
    QString docType{};  // sent as given; a credit or debit note gets the reference elements
    QString series{};
    QString paymentType{};
    QString amount{};
    QString vatNumber{};
    std::optional<QString> name = std::nullopt;
    std::optional<QString> email = std::nullopt;
};
