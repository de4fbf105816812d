#include "backoffice/report_sheet.h"

#include "ui/card_painter.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// A report of thousands of lines is laid out a few hundred at a time, the
// first ones before anything else, so the sheet shows at once.
constexpr int kLayoutBatch = 200;
constexpr int kSideMargin = 16;

}  // namespace

ReportSheet::ReportSheet(QWidget* parent)
    : CentredListView(0, kSideMargin, parent), m_delegate(new ReportSheetDelegate(this)) {
    setObjectName(QStringLiteral("reportSheet"));
    setLayoutMode(QListView::Batched);
    setBatchSize(kLayoutBatch);
    setItemDelegate(m_delegate);
    setModel(&m_model);
    connect(this, &CentredListView::columnWidthChanged, this,
            [this] { m_delegate->forgetHeights(); });
}

QRect ReportSheet::sheetRect() const {
    if (m_model.rowCount() == 0) {
        return {};
    }
    const QRect content(0, ReportSheetDelegate::kMarginAbove, itemWidth(),
                        contentsSize().height() - ReportSheetDelegate::kMarginAbove -
                            ReportSheetDelegate::kMarginBelow);
    return columnRect(content).translated(0, -verticalOffset());
}

void ReportSheet::paintEvent(QPaintEvent* event) {
    const QRect sheet = sheetRect();
    if (!sheet.isEmpty()) {
        QPainter painter(viewport());
        CardPainter::paintShadow(painter, sheet, event->rect());
        CardPainter::paintCard(painter, CardPainter::visiblePart(sheet, event->rect()));
    }
    CentredListView::paintEvent(event);
}

void ReportSheet::reset() {
    m_delegate->forgetHeights();
    CentredListView::reset();
    // Another report starts at its top.
    scrollToTop();
}

void ReportSheet::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                              const QList<int>& roles) {
    for (int line = topLeft.row(); line <= bottomRight.row(); ++line) {
        m_delegate->forgetHeight(line);
    }
    CentredListView::dataChanged(topLeft, bottomRight, roles);
}
