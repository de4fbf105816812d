#include "backoffice/report_sheet_delegate.h"

#include "ui/centred_list_view.h"
#include "ui/pos_theme.h"

#include <QPainter>
#include <QStyle>

namespace {

using Line = ReportSheetModel::Line;

constexpr int kHeadingGap = 4;
constexpr int kSectionGap = 12;
constexpr int kRowGap = 6;

QFont sized(int pixels, bool bold) {
    QFont font = PosTheme::font(PosTheme::Font::body);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

ReportSheetDelegate::ReportSheetDelegate(CentredListView* view)
    : QStyledItemDelegate(view),
      m_view(view),
      m_title(sized(13, true)),
      m_company(sized(20, true)),
      m_heading(sized(14, false)),
      m_tableHeading(sized(13, true)),
      m_cell(sized(13, false)) {}

ReportSheetDelegate::Look ReportSheetDelegate::look(Line line) const {
    switch (line) {
        case Line::title:
            return {m_title, Qt::AlignHCenter};
        case Line::company:
            return {m_company, Qt::AlignHCenter};
        case Line::heading:
        case Line::rule:
        case Line::noResults:
            return {m_heading, Qt::AlignHCenter};
        case Line::tableHeading:
            return {m_tableHeading, Qt::AlignLeft};
        case Line::row:
            break;
    }
    return {m_cell, Qt::AlignLeft};
}

int ReportSheetDelegate::gapAbove(Line line) {
    switch (line) {
        case Line::title:
            return kMarginAbove + kPadding;
        case Line::company:
        case Line::heading:
            return kHeadingGap;
        case Line::row:
            return kRowGap;
        case Line::rule:
        case Line::tableHeading:
        case Line::noResults:
            break;
    }
    return kSectionGap;
}

int ReportSheetDelegate::gapBelow(const QModelIndex& index) {
    return index.row() == index.model()->rowCount() - 1 ? kPadding + kMarginBelow : 0;
}

QList<QRect> ReportSheetDelegate::cellRects(const QRect& lineRect,
                                            const QList<ReportColumn>& columns,
                                            Qt::LayoutDirection direction) const {
    const QRect inner = m_view->columnRect(lineRect).adjusted(kPadding, 0, -kPadding, 0);
    int shares = 0;
    for (const ReportColumn& column : columns) {
        shares += column.share();
    }
    QList<QRect> cells;
    cells.reserve(columns.size());
    int before = 0;
    for (const ReportColumn& column : columns) {
        const int left = shares > 0 ? inner.width() * before / shares : 0;
        before += column.share();
        const int right = shares > 0 ? inner.width() * before / shares : 0;
        const QRect logical(inner.left() + left, inner.top(), right - left - kCellGap,
                            inner.height());
        cells.append(QStyle::visualRect(direction, inner, logical));
    }
    return cells;
}

int ReportSheetDelegate::measure(const QModelIndex& index) const {
    const auto line = Line(index.data(ReportSheetModel::LineRole).toInt());
    const int above = gapAbove(line) + gapBelow(index);
    if (line == Line::rule) {
        return above + 1;
    }
    const Look shown = look(line);
    if (line != Line::tableHeading && line != Line::row) {
        const int width = m_view->columnWidth() - 2 * kPadding;
        return above + shown.font.heightAt(index.data().toString(), width);
    }
    const auto* model = static_cast<const ReportSheetModel*>(index.model());
    const QList<QRect> cells =
        cellRects(QRect(0, 0, m_view->itemWidth(), 0), model->columns(), Qt::LeftToRight);
    const QStringList texts = index.data(ReportSheetModel::CellsRole).toStringList();
    int text = shown.font.lineHeight();
    for (qsizetype c = 0; c < cells.size() && c < texts.size(); ++c) {
        text = std::max(text, shown.font.heightAt(texts[c], cells[c].width()));
    }
    return above + text;
}

QSize ReportSheetDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int rows = index.model()->rowCount();
    if (m_heights.size() != rows) {
        m_heights = QList<int>(rows, -1);
    }
    int& height = m_heights[index.row()];
    if (height < 0) {
        height = measure(index);
    }
    return {m_view->itemWidth(), height};
}

void ReportSheetDelegate::forgetHeights() {
    m_heights.clear();
}

void ReportSheetDelegate::forgetHeight(int line) {
    if (line >= 0 && line < m_heights.size()) {
        m_heights[line] = -1;
    }
}

void ReportSheetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const auto line = Line(index.data(ReportSheetModel::LineRole).toInt());
    const QRect column = m_view->columnRect(option.rect).adjusted(kPadding, 0, -kPadding, 0);
    const QRect text = column.adjusted(0, gapAbove(line), 0, -gapBelow(index));
    painter->save();
    if (line == Line::rule) {
        painter->fillRect(QRect(text.left(), text.top(), text.width(), 1),
                          PosTheme::colour(PosTheme::Colour::outline));
        painter->restore();
        return;
    }
    painter->setPen(PosTheme::colour(PosTheme::Colour::sheetText));
    const Look shown = look(line);
    if (line != Line::tableHeading && line != Line::row) {
        shown.font.draw(*painter, text, index.data().toString(), shown.alignment, option.direction);
        painter->restore();
        return;
    }
    const auto* model = static_cast<const ReportSheetModel*>(index.model());
    const QList<QRect> cells = cellRects(text, model->columns(), option.direction);
    const QStringList texts = index.data(ReportSheetModel::CellsRole).toStringList();
    for (qsizetype c = 0; c < cells.size() && c < texts.size(); ++c) {
        shown.font.draw(*painter, cells[c], texts[c], shown.alignment, option.direction);
    }
    painter->restore();
}
