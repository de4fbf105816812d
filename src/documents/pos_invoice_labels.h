#pragma once

#include "documents/pos_document_language.h"

#include <QString>

#include <optional>

// The second-language labels of a document: the Portuguese text, and after
// " / " its translation when the language has one that differs.
class PosInvoiceLabels {
  public:
    explicit PosInvoiceLabels(PosDocumentLanguage language) : m_language(language) {}

    PosDocumentLanguage language() const { return m_language; }

    // The translation of a label key ("invoiceDate"): the language's own
    // table, else its language's default table, else the Portuguese one; none
    // for none and for a key outside the table.
    std::optional<QString> invoice(const QString& key) const;

    // The Portuguese text alone when the translation is missing, blank or the
    // same word in capitals; else "pt / translation".
    static QString dual(const QString& portuguese, const std::optional<QString>& translation);

    // The second title of a simplified invoice in this language ("" for none);
    // any other title unchanged.
    QString documentTitle(const QString& portugueseTitle) const;

    QString date() const;
    QString customerSection() const;
    QString itemsSection() const;
    QString taxSummarySection() const;
    QString quantity() const;
    QString price() const;
    QString vat() const;
    QString amount() const;
    QString rate() const;
    QString taxable() const;
    QString law() const;
    QString subtotal() const;
    QString taxes() const;
    QString paymentSection() const;
    QString paymentMethod() const;
    QString paidAmount() const;
    QString paymentStatus() const;
    QString total() const;

    // The total label of narrow tickets: "TOTAL" and the translation without
    // its currency ("TOTAL / GESAMT").
    QString thermalTotal() const;

    bool hasSecondDocumentTitle() const { return m_language != PosDocumentLanguage::none; }

  private:
    QString labelOf(const char16_t* portuguese, const char* key) const;

    PosDocumentLanguage m_language;
};
