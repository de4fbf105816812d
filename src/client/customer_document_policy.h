#pragma once

#include <QString>

// Which document types need a real customer VAT number: invoices and credit
// or debit notes do, simplified tickets do not.
class CustomerDocumentPolicy {
  public:
    static bool requiresTaxId(const QString& documentType);
    // A VAT number that is neither blank nor a final-consumer or placeholder number.
    static bool hasTaxId(const QString& vatNumber);
    static bool canIssue(const QString& documentType, const QString& vatNumber);
};
