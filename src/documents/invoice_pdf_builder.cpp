#include "documents/invoice_pdf_builder.h"

#include "documents/document_paper.h"
#include "foundation/pos_exception.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

// One device unit per point.
constexpr int kPointsPerInch = 72;
constexpr qreal kVerticalMargin = 14;

}  // namespace

DocumentLayout InvoicePdfBuilder::_content(bool narrow, qreal width) const {
    return DocumentLayout::build(m_invoice, DocumentForm::pdf(narrow), m_language, width);
}

QCoro::Task<QByteArray> InvoicePdfBuilder::build(PosInvoicePdfPageFormat format) const {
    const bool narrow = format.width <= kNarrowWidth;
    const qreal side = narrow ? 10 : 14;
    format.margins = QMarginsF(side, kVerticalMargin, side, kVerticalMargin);
    const DocumentLayout content = _content(narrow, format.width - 2 * side);
    format.height = content.height() + 2 * kVerticalMargin;

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPointsPerInch);
        writer.setCreator(QStringLiteral("Zarozi"));
        writer.setTitle(DocumentPaper::_documentNumber(m_invoice));
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(format.width, format.height), QPageSize::Point, QString(),
                                  QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer)) {
            throw PlainException(QStringLiteral("Nao foi possivel escrever o PDF"));
        }
        painter.translate(format.margins.left(), format.margins.top());
        content.paint(painter);
        painter.end();
    }
    if (bytes.isEmpty()) {
        throw PlainException(QStringLiteral("Nao foi possivel escrever o PDF"));
    }
    co_return bytes;
}

QCoro::Task<QByteArray> buildPosInvoicePdf(PosInvoice invoice, PosInvoicePdfPaperSize size,
                                           PosDocumentLanguage language) {
    const InvoicePdfBuilder builder(std::move(invoice), language);
    auto pdf = builder.build(posInvoicePdfPageFormat(size));
    co_return co_await pdf;
}
