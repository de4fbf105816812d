#pragma once

#include "backoffice/report_column.h"
#include "client/pos_report_row.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

// The lines of the report sheet, top to bottom: the six lines of its heading,
// a rule, the table's heading and one line per report row (or the line that
// says there are none), and a closing rule. The sheet may hold the first
// rows only, for a long report whose other rows come in as their lines are
// measured; the closing rule comes with the last of them. A row's cells are
// read from the row only when its line is measured or drawn.
class ReportSheetModel : public QAbstractListModel {
    Q_OBJECT

  public:
    enum class Line { title, company, heading, rule, tableHeading, row, noResults };
    enum Role { LineRole = Qt::UserRole + 1, CellsRole };
    static constexpr int kHeadingLines = 6;

    using QAbstractListModel::QAbstractListModel;

    // heading: the title, the company, the hyphens, the tax line, "POS" and
    // the date and time. Only the heading's lines are told to change when the
    // report, its rows and its columns are those already shown; whether the
    // sheet was made anew, every row in it.
    bool setSheet(QStringList heading, QList<ReportColumn> columns, QList<PosReportRow> rows,
                  QString noResults);
    // No lines, and none of the rows held.
    void clear();

    const QList<ReportColumn>& columns() const { return m_columns; }
    qsizetype reportRows() const { return m_rows.size(); }
    // How many of the rows, the first ones, have lines in the sheet.
    qsizetype shownRows() const { return m_shown; }
    void showRows(qsizetype count);
    bool whole() const { return m_shown == m_rows.size(); }
    // A report row's cells, in the columns' order.
    QStringList cellsOf(qsizetype row) const;

    Line line(int index) const;
    // The position of a report row's line.
    int rowLine(qsizetype row) const { return kHeadingLines + 2 + int(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    bool sameTable(const QList<ReportColumn>& columns, const QList<PosReportRow>& rows,
                   const QString& noResults) const;

    QStringList m_heading;
    QList<ReportColumn> m_columns;
    QList<PosReportRow> m_rows;
    QString m_noResults;
    qsizetype m_shown = 0;
};
