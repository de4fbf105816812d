/*
 * Presents a report as a flat list of lines: the heading, a rule, then the column headings and
 * rows or a single no-results line, and a closing rule once the sheet is whole. The model holds
 * all rows from setSheet on, but rowCount covers just the first m_shown of them, which showRows
 * moves up or down. What a line is follows from its number alone, so rowCount, line and showRows
 * must agree on the layout.
 */
#include "backoffice/report_sheet_model.h"

#include <algorithm>

bool ReportSheetModel::setSheet(QStringList heading, QList<ReportColumn> columns,
                                QList<PosReportRow> rows, QString noResults) {
    if (!sameTable(columns, rows, noResults) || heading.size() != kHeadingLines) {
        beginResetModel();
        m_heading = std::move(heading);
        m_columns = std::move(columns);
        m_rows = std::move(rows);
        m_noResults = std::move(noResults);
        // Every row counts as shown at first; ReportSheet cuts this back through showRows once it
        // has measured its first screens.
        m_shown = m_rows.size();
        endResetModel();
        return true;
    }
    // Only heading lines that differ are announced, so the view keeps its place and the other
    // lines their heights.
    for (int i = 0; i < kHeadingLines; ++i) {
        if (m_heading.value(i) != heading[i]) {
            m_heading[i] = heading[i];
            emit dataChanged(index(i), index(i));
        }
    }
    return false;
}

void ReportSheetModel::clear() {
    beginResetModel();
    m_heading.clear();
    m_columns.clear();
    m_rows.clear();
    m_noResults.clear();
    m_shown = 0;
    endResetModel();
}

void ReportSheetModel::showRows(qsizetype count) {
    count = std::clamp<qsizetype>(count, 0, m_rows.size());
    if (m_heading.isEmpty() || m_rows.isEmpty() || count == m_shown) {
        return;
    }
    // The lines from the first row that comes or goes to the last line of
    // the longer sheet: the closing rule is among them when the sheet is or
    // was whole.
    const bool wasWhole = whole();
    const qsizetype longer = std::max(count, m_shown);
    const int first = rowLine(std::min(count, m_shown));
    // With 100 rows, going from 100 to 20 removes 81 lines, 80 rows and the closing rule; from 20
    // to 60 inserts 40 rows alone; from 60 to 100 inserts 41 lines.
    const int last = rowLine(longer) - 1 + (wasWhole || count == m_rows.size() ? 1 : 0);
    // m_shown must change between the begin and end calls, because rowCount is worked out from it.
    if (count > m_shown) {
        beginInsertRows({}, first, last);
        m_shown = count;
        endInsertRows();
    } else {
        beginRemoveRows({}, first, last);
        m_shown = count;
        endRemoveRows();
    }
}

// Comparing addresses avoids reading the rows. m_rows keeps its data alive, so another list cannot
// turn up at the same address.
bool ReportSheetModel::sameTable(const QList<ReportColumn>& columns,
                                 const QList<PosReportRow>& rows, const QString& noResults) const {
    // The state replaces its rows as a whole, so the same shared list is the same report.
    return m_heading.size() == kHeadingLines && columns == m_columns &&
           rows.constData() == m_rows.constData() && rows.size() == m_rows.size() &&
           noResults == m_noResults;
}

// Takes any row of the report, shown or not, which lets the delegate measure ahead.
QStringList ReportSheetModel::cellsOf(qsizetype row) const {
    const PosReportRow& shown = m_rows.at(row);
    QStringList cells;
    cells.reserve(m_columns.size());
    for (const ReportColumn& column : m_columns) {
        cells.append(ReportColumn::valueFor(shown, column.keys));
    }
    return cells;
}

ReportSheetModel::Line ReportSheetModel::line(int index) const {
    if (index == 0) {
        return Line::title;
    }
    if (index == 1) {
        return Line::company;
    }
    if (index < kHeadingLines) {
        return Line::heading;
    }
    // Tested before the table's lines, or the closing rule would pass for a row.
    if (index == kHeadingLines || (whole() && index == rowCount() - 1)) {
        return Line::rule;
    }
    if (m_rows.isEmpty()) {
        return Line::noResults;
    }
    return index == kHeadingLines + 1 ? Line::tableHeading : Line::row;
}

int ReportSheetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || m_heading.isEmpty()) {
        return 0;
    }
    // With 3 of 10 rows shown this is 4, the column headings and 3 rows, and no closing rule is
    // added.
    const int table = m_rows.isEmpty() ? 1 : 1 + int(m_shown);
    return kHeadingLines + 1 + table + (whole() ? 1 : 0);
}

QVariant ReportSheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Line kind = line(index.row());
    if (role == LineRole) {
        return int(kind);
    }
    if (role == Qt::DisplayRole) {
        if (index.row() < kHeadingLines) {
            return m_heading.at(index.row());
        }
        return kind == Line::noResults ? QVariant(m_noResults) : QVariant();
    }
    if (role != CellsRole) {
        return {};
    }
    if (kind == Line::row) {
        return cellsOf(index.row() - rowLine(0));
    }
    QStringList cells;
    if (kind == Line::tableHeading) {
        for (const ReportColumn& column : m_columns) {
            cells.append(column.label);
        }
    }
    return cells;
}
