#include "backoffice/report_sheet.h"

#include "ui/card_painter.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kSideMargin = 16;
// A turn of measuring rows lasts about this long, so that the event loop goes
// on between turns.
constexpr qint64 kTurnMs = 8;
// How many screens of lines are laid out before the sheet shows.
constexpr int kFirstScreens = 2;

}  // namespace

ReportSheet::ReportSheet(QWidget* parent)
    : CentredListView(0, kSideMargin, parent), m_delegate(new ReportSheetDelegate(this)) {
    setObjectName(QStringLiteral("reportSheet"));
    setItemDelegate(m_delegate);
    setModel(&m_model);
    m_layoutTurn.setSingleShot(true);
    m_layoutTurn.setInterval(0);
    connect(&m_layoutTurn, &QTimer::timeout, this, &ReportSheet::layOutMore);
    connect(this, &CentredListView::columnWidthChanged, this, [this] {
        m_delegate->forgetHeights();
        startLayout();
    });
}

void ReportSheet::setSheet(QStringList heading, QList<ReportColumn> columns,
                           QList<PosReportRow> rows, QString noResults) {
    if (m_model.setSheet(std::move(heading), std::move(columns), std::move(rows),
                         std::move(noResults))) {
        startLayout();
    }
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

void ReportSheet::startLayout() {
    m_layoutTurn.stop();
    m_measured = 0;
    if (m_model.rowCount() == 0) {
        return;
    }
    // The viewport may not have its size yet: the window's is the least there is to fill.
    const int screen = std::max(viewport()->height(), window()->height());
    int filled = 0;
    while (m_measured < m_model.reportRows() && filled < kFirstScreens * screen) {
        filled += m_delegate->rowTextHeight(m_model, m_measured);
        ++m_measured;
    }
    m_model.showRows(m_measured);
    // Laid out now, not at the next turn of the event loop, which may paint first.
    executeDelayedItemsLayout();
    if (m_measured < m_model.reportRows()) {
        m_layoutTurn.start();
    }
}

void ReportSheet::layOutMore() {
    QElapsedTimer turn;
    turn.start();
    const qsizetype rows = m_model.reportRows();
    while (m_measured < rows && turn.elapsed() < kTurnMs) {
        m_delegate->rowTextHeight(m_model, m_measured);
        ++m_measured;
    }
    // Each time the sheet takes rows in, all its lines are laid out again:
    // taken in doubling parts, that is done a few times only.
    if (m_measured == rows || m_measured >= 2 * m_model.shownRows()) {
        m_model.showRows(m_measured);
        executeDelayedItemsLayout();
    }
    if (m_measured < rows) {
        m_layoutTurn.start();
    }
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
    m_layoutTurn.stop();
    m_measured = 0;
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
