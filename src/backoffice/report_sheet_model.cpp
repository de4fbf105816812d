#include "backoffice/report_sheet_model.h"

void ReportSheetModel::setSheet(QStringList heading, QList<ReportColumn> columns,
                                QList<PosReportRow> rows, QString noResults) {
    if (!sameTable(columns, rows, noResults) || heading.size() != kHeadingLines) {
        beginResetModel();
        m_heading = std::move(heading);
        m_columns = std::move(columns);
        m_rows = std::move(rows);
        m_noResults = std::move(noResults);
        endResetModel();
        return;
    }
    for (int i = 0; i < kHeadingLines; ++i) {
        if (m_heading.value(i) != heading[i]) {
            m_heading[i] = heading[i];
            emit dataChanged(index(i), index(i));
        }
    }
}

void ReportSheetModel::clear() {
    beginResetModel();
    m_heading.clear();
    m_columns.clear();
    m_rows.clear();
    m_noResults.clear();
    endResetModel();
}

bool ReportSheetModel::sameTable(const QList<ReportColumn>& columns,
                                 const QList<PosReportRow>& rows, const QString& noResults) const {
    // The state replaces its rows as a whole, so the same shared list is the same report.
    return m_heading.size() == kHeadingLines && columns == m_columns &&
           rows.constData() == m_rows.constData() && rows.size() == m_rows.size() &&
           noResults == m_noResults;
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
    if (index == kHeadingLines || index == rowCount() - 1) {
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
    const int table = m_rows.isEmpty() ? 1 : 1 + int(m_rows.size());
    return kHeadingLines + 1 + table + 1;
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
    QStringList cells;
    cells.reserve(m_columns.size());
    if (kind == Line::tableHeading) {
        for (const ReportColumn& column : m_columns) {
            cells.append(column.label);
        }
    } else if (kind == Line::row) {
        const PosReportRow& row = m_rows.at(index.row() - rowLine(0));
        for (const ReportColumn& column : m_columns) {
            cells.append(ReportColumn::valueFor(row, column.keys));
        }
    }
    return cells;
}
