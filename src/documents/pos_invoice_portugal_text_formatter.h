#pragma once

#include "client/pos_invoice.h"
#include "documents/pos_document_language.h"
#include "documents/pos_ticket_text_line.h"

#include <QList>
#include <QString>
#include <QStringList>

// The Portuguese fiscal ticket text of a document for the narrow roll (32
// columns), the gate that keeps a fiscal document with missing fiscal data
// from printing, and the footer lines every printed and drawn form shares.
// Widths count characters.
class PosInvoicePortugalTextFormatter {
  public:
    PosInvoicePortugalTextFormatter() = delete;

    static constexpr int kWidth = 32;
    // The text of the QR placeholder line.
    static const QString kQrPlaceholder;

    // The ticket's lines with their kinds. Never fails; every line is at most
    // 32 characters but the table, customer VAT and delivery quantity lines.
    static QList<PosTicketTextLine> formatLines(const PosInvoice& invoice,
                                                PosDocumentLanguage language);
    // The texts of formatLines; the QR code's line reads kQrPlaceholder.
    static QStringList format(const PosInvoice& invoice, PosDocumentLanguage language);

    // Raises StateError naming what is missing when a Portuguese fiscal
    // document (QR text starting "A:", not a table preview) lacks its unique
    // id, company header, company NIF or customer name.
    static void validateFiscalPrint(const PosInvoice& invoice);

    // "Enviado para a AT às" and the date and time found in the text (else the
    // text without that opening phrase), centred at `width`: on one line, or
    // what was found on a second line; the phrase alone when nothing was found.
    static QStringList footerAtSubmissionLines(const QString& text, int width,
                                               bool singleLine = false);
    // The certified program's two fixed lines, centred at `width`.
    static QStringList footerCertificationLines(int width);
};
