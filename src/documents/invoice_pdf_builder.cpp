#include "documents/invoice_pdf_builder.h"

#include "documents/document_paper.h"
#include "foundation/pos_exception.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace {

// One device unit per point.
constexpr int kPointsPerInch = 72;
constexpr qreal kVerticalMargin = 14;

// Qt writes the MediaBox in whole points, with a fixed six decimals
// ("164.000000"); a roll's width is rarely a whole number of points. The
// exact width takes the place of Qt's at the same length, so that no offset
// of the file moves.
void writeExactWidth(QByteArray& pdf, qreal width) {
    static constexpr QByteArrayView kBox = "/MediaBox [0 0 ";
    const qsizetype start = pdf.indexOf(kBox);
    if (start < 0) {
        return;
    }
    const qsizetype from = start + kBox.size();
    const qsizetype to = pdf.indexOf(' ', from);
    const qsizetype point = pdf.indexOf('.', from);
    if (to < 0 || point < 0 || point > to) {
        return;
    }
    const QByteArray exact = QByteArray::number(width, 'f', int(to - point - 1));
    if (exact.size() == to - from) {
        pdf.replace(from, exact.size(), exact);
    }
}

}  // namespace

DocumentLayout InvoicePdfBuilder::_content(bool narrow, qreal width) const {
    return DocumentLayout::build(m_invoice, DocumentForm::pdf(narrow), m_language, width);
}

QCoro::Task<QByteArray> InvoicePdfBuilder::build(PosInvoicePdfPageFormat format) const {
    const bool narrow = format.width <= kNarrowWidth;
    const qreal side = narrow ? 10 : 14;
    format.margins = QMarginsF(side, kVerticalMargin, side, kVerticalMargin);
    const DocumentLayout content = _content(narrow, format.width - 2 * side);
    // Whole points, as Qt writes the height and turns the page over by it:
    // rounded up, so that nothing of the bottom margin is cut.
    format.height = std::ceil(content.height() + 2 * kVerticalMargin);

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
    writeExactWidth(bytes, format.width);
    co_return bytes;
}

QCoro::Task<QByteArray> buildPosInvoicePdf(PosInvoice invoice, PosInvoicePdfPaperSize size,
                                           PosDocumentLanguage language) {
    const InvoicePdfBuilder builder(std::move(invoice), language);
    auto pdf = builder.build(posInvoicePdfPageFormat(size));
    co_return co_await pdf;
}
