#pragma once

#include <QMarginsF>

// The roll a document PDF is laid out for.
enum class PosInvoicePdfPaperSize { mm58, mm80 };

// A PDF page: width, height and margins in points.
struct PosInvoicePdfPageFormat {
    qreal width = 0;
    // Unbounded (infinity) until the content has been measured.
    qreal height = 0;
    QMarginsF margins;
};

// 80 mm (226.77 pt) wide for mm80, 58 mm (164.41 pt) otherwise; unbounded
// height, no margins.
PosInvoicePdfPageFormat posInvoicePdfPageFormat(PosInvoicePdfPaperSize size);
