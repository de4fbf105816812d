#pragma once

#include "client/pos_invoice.h"
#include "documents/esc_pos_generator.h"
#include "documents/pos_document_amount.h"
#include "documents/pos_document_language.h"
#include "documents/pos_invoice_labels.h"
#include "settings/printer_paper_size.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The receipt-printer tickets: a document on 58 mm or 80 mm paper and the
// text lines of a report. Every ticket gets a fresh generator; none waits.
// Failures (a character the printer cannot print) are plain errors.
class ThermalTicketBuilder {
  public:
    ThermalTicketBuilder() = delete;

    // Reset, the body for the paper, a feed of 3 lines and the cut.
    static QByteArray _buildInvoiceTicket(const PosInvoice& invoice, PrinterPaperSize paper,
                                          PosDocumentLanguage language);
    // The 32-column fiscal text, in font B.
    static QByteArray _buildInvoiceTicket58(EscPosGenerator& generator, const PosInvoice& invoice,
                                            PosDocumentLanguage language);
    // One printed line per given line, laid out by the caller at 48 characters
    // on 80 mm paper and 42 on 58 mm paper.
    static QByteArray _buildTextTicket(const QList<QString>& lines, PrinterPaperSize paper);

  private:
    static QByteArray _buildInvoiceTicket80(EscPosGenerator& generator, const PosInvoice& invoice,
                                            PosDocumentLanguage language);
    static QByteArray _totalRow58(EscPosGenerator& generator, const PosInvoice& invoice);
    static QByteArray _amountRow80(EscPosGenerator& generator, const QString& label,
                                   const QString& amount);
    static QByteArray _shortRule(EscPosGenerator& generator);
    static QByteArray _footerText(EscPosGenerator& generator, const QString& text);
    static EscPosStyle _styles58(const QString& trimmedLine);
    // The module size: 6 for a table preview and 8 for the rest, or as much
    // less as makes the symbol of the QR text fit the paper.
    static int _qrSize(const PosInvoice& invoice, PrinterPaperSize paper);
    // The amount with two decimals and " EUR".
    static QString _amountText(const QString& amount);
    // Two decimals, a decimal comma, no grouping: 1.234,5 gives 1234,50.
    static QString _decimalText(const QString& amount);
    static PosDocumentAmount _parseNumber(const QString& amount);
    // The trimmed translation of a key when it says something other than the
    // Portuguese word.
    static std::optional<QString> _translatedLabel(const PosInvoiceLabels& labels,
                                                   const QString& key, const QString& portuguese);
};
