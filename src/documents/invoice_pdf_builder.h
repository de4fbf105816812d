#pragma once

#include "client/pos_invoice.h"
#include "documents/document_layout.h"
#include "documents/pos_document_language.h"
#include "documents/pos_invoice_pdf_page_format.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

// A document as a one-page PDF of a thermal roll, as long as its content, laid
// out like the on-screen sheet with the PDF's sizes and no currency sign; both
// Roboto faces embedded.
class InvoicePdfBuilder {
  public:
    // A page at most this wide is the narrow roll (about 58.41 mm).
    static constexpr qreal kNarrowWidth = 165.5748031496063;

    InvoicePdfBuilder(PosInvoice invoice, PosDocumentLanguage language)
        : m_invoice(std::move(invoice)), m_language(language) {}

    // The PDF's bytes. Raises PlainException when a font cannot be loaded or
    // the file cannot be written.
    QCoro::Task<QByteArray> build(PosInvoicePdfPageFormat format) const;

    // The page's content laid out for a content width.
    DocumentLayout _content(bool narrow, qreal width) const;

  private:
    PosInvoice m_invoice;
    PosDocumentLanguage m_language;
};

// The PDF of a document for a roll and a second language.
QCoro::Task<QByteArray> buildPosInvoicePdf(PosInvoice invoice, PosInvoicePdfPaperSize size,
                                           PosDocumentLanguage language);
