#pragma once

#include "backoffice/report_sheet_font.h"
#include "backoffice/report_sheet_model.h"

#include <QList>
#include <QStyledItemDelegate>

class CentredListView;

// Measures and draws one line of the report sheet inside the sheet's column
// of the list: the heading's lines centred, the rules, and the table's lines
// with each cell wrapping inside its share of the width and the cells
// standing at the top. Every line is as tall as its wrapped text, measured
// as it is drawn; the heights are kept until the sheet or the column's width
// changes. A report row's text can be measured before its line is in the
// sheet, so that the sheet takes its lines in measured.
class ReportSheetDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    // Space above the sheet, below it, and inside it at every side.
    static constexpr int kMarginAbove = 8;
    static constexpr int kMarginBelow = 24;
    static constexpr int kPadding = 18;
    // Space to the right of every table cell.
    static constexpr int kCellGap = 8;

    explicit ReportSheetDelegate(CentredListView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void forgetHeights();
    void forgetHeight(int line);
    // The height of a report row's text, without the space around its line;
    // measured the first time it is asked for.
    int rowTextHeight(const ReportSheetModel& model, qsizetype row) const;

    // Where the cells of a table line stand in the line's rect, the first
    // column first; each cell's text leaves kCellGap free at its end.
    QList<QRect> cellRects(const QRect& lineRect, const QList<ReportColumn>& columns,
                           Qt::LayoutDirection direction) const;

  private:
    struct Look {
        const ReportSheetFont& font;
        Qt::Alignment alignment;
    };

    Look look(ReportSheetModel::Line line) const;
    // The space above a line's text, and under it for the closing rule.
    static int gapAbove(ReportSheetModel::Line line);
    static int gapBelow(const QModelIndex& index);
    // The height of a line's text: its cells' tallest for the table's lines.
    int textHeight(const QModelIndex& index) const;
    int cellsHeight(const ReportSheetFont& font, const QStringList& texts,
                    const QList<ReportColumn>& columns) const;

    CentredListView* m_view;
    ReportSheetFont m_title;
    ReportSheetFont m_company;
    ReportSheetFont m_heading;
    ReportSheetFont m_tableHeading;
    ReportSheetFont m_cell;
    // The text heights of the lines above the report rows, and of the rows.
    mutable QList<int> m_headingHeights;
    mutable QList<int> m_rowHeights;
};
