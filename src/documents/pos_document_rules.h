#pragma once

#include "client/pos_invoice.h"

#include <QDateTime>
#include <QString>

#include <optional>

// How every layout of a document (ticket text, thermal tickets, paper, PDF)
// cleans and tests the document's texts, so that they all agree.
class PosDocumentRules {
  public:
    PosDocumentRules() = delete;

    // Trimmed, without leading and trailing runs of commas, semicolons and
    // blanks; "" when only dashes, commas, semicolons, full stops and blanks
    // are left.
    static QString cleanValue(const QString& text);
    // Present, and not empty once cleaned.
    static bool hasValue(const std::optional<QString>& text);

    // Not a fiscal document: type VM or title VISUALIZACAO DE MESA.
    static bool isTablePreview(const PosInvoice& invoice);
    // Type TL or title TALAO DE ENTREGA.
    static bool isDeliveryNote(const PosInvoice& invoice);
    // Type DB or NC, or title DEVOLUCAO BALCAO.
    static bool isCreditNote(const PosInvoice& invoice);

    // 1 to 4 letters A-Z, digits, "_" or "-", once trimmed: "A1", "01".
    static bool looksLikeCompanyCode(const QString& text);
    // The company name, unless it is a code; then the first header line with
    // a value that is not a tax number; else the trimmed name as it is.
    static QString emitterName(const PosInvoiceCompany& company);
    // The unique id when it has a value, else "".
    static QString documentLabel(const PosInvoice& invoice);
    // A table or command other than blank and "0".
    static bool shouldShowTableNumber(const std::optional<QString>& table);
    // The title of the fiscal ticket text and the thermal tickets: the title,
    // else the type code, else "Documento".
    static QString ticketTitle(const PosInvoice& invoice);
    // "ATCUD: " and the code, without a prefix the server may have written.
    static QString atcudLine(const QString& atcud);
    // dd/MM/yyyy.
    static QString formatDate(const QDateTime& date);
    // The amount read by the document rule is above 0.
    static bool isPositive(const QString& amount);
};
