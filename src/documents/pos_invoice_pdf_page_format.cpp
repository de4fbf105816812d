/*
 * Turns a roll width in millimetres into a page in points, 72 to the inch, leaving the height open
 * for the content.
 */
#include "documents/pos_invoice_pdf_page_format.h"

#include <limits>

namespace {

constexpr qreal kPointsPerMillimetre = 72.0 / 25.4;

}  // namespace

PosInvoicePdfPageFormat posInvoicePdfPageFormat(PosInvoicePdfPaperSize size) {
    const qreal millimetres = size == PosInvoicePdfPaperSize::mm80 ? 80 : 58;
    return {.width = millimetres * kPointsPerMillimetre,
            .height = std::numeric_limits<qreal>::infinity(),
            .margins = {}};
}
