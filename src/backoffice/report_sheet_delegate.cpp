/*
 * Sizes and paints the lines of the report sheet, asking the model for each line's kind and texts
 * and the view for the column's place and width. A line's height is its text height plus the gaps
 * that its kind and its place in the sheet call for. Only text heights are kept, in one list for
 * the lines above the report rows and one for the rows, with -1 for a line not measured yet. The
 * lists do not notice new texts or a new width, so the owner must call forgetHeights or
 * forgetHeight when these change.
 */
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

// The result refers to one of the delegate's own fonts, so the advances that font has looked up
// are reused, and it must not outlive the delegate.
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

// The title is the sheet's first line, so the margin over the card and the card's padding are part
// of its height: 8 + 18 = 26.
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

// The last line carries the card's bottom padding and the margin below, 18 + 24 = 42. While rows
// are still coming in, that is a report row and not the closing rule, so a line can lose this
// space later.
int ReportSheetDelegate::gapBelow(const QModelIndex& index) {
    return index.row() == index.model()->rowCount() - 1 ? kPadding + kMarginBelow : 0;
}

// Both edges of a cell come from the running sum of shares, so rounding does not add up and the
// last share ends at the inner edge. With an inner width of 630 and shares of 30, 20 and 13, the
// edges are 0, 300, 500 and 630, and the cells are 292, 192 and 122 wide after the gap.
// Right-to-left mirrors these places.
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

// Left-to-right serves for either direction, since mirroring moves the cells but keeps their
// widths. The height starts at one line, so a row with blank cells still takes up space.
int ReportSheetDelegate::cellsHeight(const ReportSheetFont& font, const QStringList& texts,
                                     const QList<ReportColumn>& columns) const {
    const QList<QRect> cells =
        cellRects(QRect(0, 0, m_view->itemWidth(), 0), columns, Qt::LeftToRight);
    int height = font.lineHeight();
    for (qsizetype c = 0; c < cells.size() && c < texts.size(); ++c) {
        height = std::max(height, font.heightAt(texts[c], cells[c].width()));
    }
    return height;
}

// The list is refilled when the number of report rows differs, which also covers a list just
// cleared. Another report with as many rows would keep the old heights without a call of
// forgetHeights. The row must be below reportRows(), but need not be shown yet.
int ReportSheetDelegate::rowTextHeight(const ReportSheetModel& model, qsizetype row) const {
    if (m_rowHeights.size() != model.reportRows()) {
        m_rowHeights = QList<int>(model.reportRows(), -1);
    }
    int& height = m_rowHeights[row];
    if (height < 0) {
        height = cellsHeight(m_cell, model.cellsOf(row), model.columns());
    }
    return height;
}

int ReportSheetDelegate::textHeight(const QModelIndex& index) const {
    const auto line = Line(index.data(ReportSheetModel::LineRole).toInt());
    if (line == Line::rule) {
        return 1;
    }
    // The cast is unchecked: the view must show a ReportSheetModel directly, with no proxy
    // between.
    const auto* model = static_cast<const ReportSheetModel*>(index.model());
    if (line == Line::row) {
        return rowTextHeight(*model, index.row() - model->rowLine(0));
    }
    if (line == Line::tableHeading) {
        return cellsHeight(m_tableHeading, index.data(ReportSheetModel::CellsRole).toStringList(),
                           model->columns());
    }
    const int width = m_view->columnWidth() - 2 * kPadding;
    return look(line).font.heightAt(index.data().toString(), width);
}

QSize ReportSheetDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const auto line = Line(index.data(ReportSheetModel::LineRole).toInt());
    const int around = gapAbove(line) + gapBelow(index);
    const auto* model = static_cast<const ReportSheetModel*>(index.model());
    // Lines from the first row's place on skip the heading list: rows have their own, and the
    // closing rule is always 1 high.
    if (index.row() >= model->rowLine(0)) {
        return {m_view->itemWidth(), around + textHeight(index)};
    }
    if (m_headingHeights.size() != model->rowLine(0)) {
        m_headingHeights = QList<int>(model->rowLine(0), -1);
    }
    int& height = m_headingHeights[index.row()];
    if (height < 0) {
        height = textHeight(index);
    }
    return {m_view->itemWidth(), around + height};
}

void ReportSheetDelegate::forgetHeights() {
    m_headingHeights.clear();
    m_rowHeights.clear();
}

// Heights of report rows stay, as only heading lines change in place; a line outside the heading
// list is ignored.
void ReportSheetDelegate::forgetHeight(int line) {
    if (line >= 0 && line < m_headingHeights.size()) {
        m_headingHeights[line] = -1;
    }
}

void ReportSheetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const auto line = Line(index.data(ReportSheetModel::LineRole).toInt());
    const QRect column = m_view->columnRect(option.rect).adjusted(kPadding, 0, -kPadding, 0);
    // Takes off the same gaps that sizeHint added, leaving the text's own rect.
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
