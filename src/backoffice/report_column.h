#pragma once

#include "client/pos_report_row.h"
#include "i18n/pos_text.h"

#include <QList>
#include <QString>
#include <QStringList>

// The field names under which the server writes each value of a report.
struct ReportFieldKeys {
    static const QStringList document;
    static const QStringList payment;
    static const QStringList category;
    static const QStringList quantity;
    static const QStringList description;
    static const QStringList reference;
    static const QStringList total;
};

// One column of the report table on screen: its heading, its relative width
// and the fields its cells are read from.
struct ReportColumn {
    QString label;
    double weight = 1;
    QStringList keys;

    // The column's part of the line: weight × 10, rounded.
    int share() const;

    // The columns of a report; an unknown id has those of report "1".
    static QList<ReportColumn> forReport(const QString& id, const PosText& texts);

    // A cell's text: for each key in order, the field of exactly that name with
    // a non-blank text, else the first field in row order whose name matches it
    // ignoring case and whose text is not blank; cleaned. "" when none.
    static QString valueFor(const PosReportRow& row, const QStringList& keys);
    // Every run of whitespace made one blank, trimmed.
    static QString clean(const QString& text);

    friend bool operator==(const ReportColumn&, const ReportColumn&) = default;
};
