#pragma once

#include "client/pos_field_map.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The fiscal identity of one issued document as the server reports it after
// the close. A text is none when the reply holds no value for it; the customer
// name and VAT number are "" instead.
class PosFiscalData {
  public:
    struct Values {
        std::optional<QString> number{};
        // The server's internal id of the document.
        std::optional<QString> documentId{};
        std::optional<QString> documentType{};
        std::optional<QString> series{};
        std::optional<QDateTime> date{};
        std::optional<QString> atcud{};
        std::optional<QString> qrData{};
        // The document's signature.
        std::optional<QString> hash{};
        std::optional<QString> uniqueId{};
        std::optional<QString> companyName{};
        std::optional<QString> companyAddress{};
        std::optional<QString> companyVat{};
        std::optional<QString> companyPhone{};
        std::optional<QString> companyHeader{};
        QString customerName{};
        QString customerVat{};
        std::optional<QString> observations{};
        std::optional<QString> netAmount{};
        std::optional<QString> taxAmount{};
        std::optional<QString> discounts{};
        std::optional<QString> total{};
        std::optional<QString> certificationText{};
        std::optional<QString> atSubmissionText{};
        // Every field of the reply, for lookups the fixed fields do not cover.
        PosFieldMap fields{};
    };

    PosFiscalData() = default;
    explicit PosFiscalData(Values values) : m_values(std::move(values)) {}

    const std::optional<QString>& number() const { return m_values.number; }
    const std::optional<QString>& documentId() const { return m_values.documentId; }
    const std::optional<QString>& documentType() const { return m_values.documentType; }
    const std::optional<QString>& series() const { return m_values.series; }
    const std::optional<QDateTime>& date() const { return m_values.date; }
    const std::optional<QString>& atcud() const { return m_values.atcud; }
    const std::optional<QString>& qrData() const { return m_values.qrData; }
    const std::optional<QString>& hash() const { return m_values.hash; }
    const std::optional<QString>& uniqueId() const { return m_values.uniqueId; }
    const std::optional<QString>& companyName() const { return m_values.companyName; }
    const std::optional<QString>& companyAddress() const { return m_values.companyAddress; }
    const std::optional<QString>& companyVat() const { return m_values.companyVat; }
    const std::optional<QString>& companyPhone() const { return m_values.companyPhone; }
    const std::optional<QString>& companyHeader() const { return m_values.companyHeader; }
    const QString& customerName() const { return m_values.customerName; }
    const QString& customerVat() const { return m_values.customerVat; }
    const std::optional<QString>& observations() const { return m_values.observations; }
    const std::optional<QString>& netAmount() const { return m_values.netAmount; }
    const std::optional<QString>& taxAmount() const { return m_values.taxAmount; }
    const std::optional<QString>& discounts() const { return m_values.discounts; }
    const std::optional<QString>& total() const { return m_values.total; }
    const std::optional<QString>& certificationText() const { return m_values.certificationText; }
    const std::optional<QString>& atSubmissionText() const { return m_values.atSubmissionText; }
    const PosFieldMap& fields() const { return m_values.fields; }

    // Whether the server has issued the document fiscally: a number, or an
    // ATCUD or QR text that is more than a placeholder such as "ATCUD:0".
    bool hasFiscalIdentity() const;

  private:
    Values m_values;
};
