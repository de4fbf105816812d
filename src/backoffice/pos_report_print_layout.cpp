/*
 * Lays a report out as lines of text, with all widths counted in characters. The heading is
 * centred line by line; the table gets its columns from the report id, and each cell is cut or
 * padded to its column before the cells are joined with one blank. Some columns take a share of
 * the paper and one takes what is left, so on a 42-character line widths and gaps add up to
 * exactly 42. Nothing is kept between calls.
 */
#include "backoffice/pos_report_print_layout.h"

#include "backoffice/report_column.h"
#include "backoffice/report_heading.h"

#include <QStringList>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// One column of the printed table: its heading, width, alignment and value.
struct PrintColumn {
    QString heading;
    int width;
    bool rightAligned;
    std::function<QString(const PosReportRow&)> value;
};

// The keys are copied into the returned function, so it does not depend on the caller's list
// staying alive.
std::function<QString(const PosReportRow&)> field(const QStringList& keys) {
    return [keys](const PosReportRow& row) { return ReportColumn::valueFor(row, keys); };
}

// The widths must allow for the blank that joins two cells, hence the gap count given to
// remainingWidth. For report 2 on 42 characters the columns are 18, 13 and 42 - 31 - 2 = 9.
QList<PrintColumn> printColumns(const QString& id, const PosText& texts, int w) {
    using Layout = PosReportPrintLayout;
    const auto text = [&texts](const QString& key) { return texts.ui(key); };
    if (id == u"2") {
        const int first = Layout::proportionalWidth(w, 18);
        const int second = Layout::proportionalWidth(w, 13);
        return {{text(u"documentType"_s), first, false, field(ReportFieldKeys::document)},
                {text(u"payment"_s), second, false, field(ReportFieldKeys::payment)},
                {text(u"total"_s), Layout::remainingWidth(w, first + second, 2), true,
                 field(ReportFieldKeys::total)}};
    }
    if (id == u"3") {
        const int first = Layout::proportionalWidth(w, 14);
        const int second = Layout::proportionalWidth(w, 16);
        return {{text(u"document"_s), first, false, field(ReportFieldKeys::document)},
                {text(u"category"_s), second, false, field(ReportFieldKeys::category)},
                {text(u"total"_s), Layout::remainingWidth(w, first + second, 2), true,
                 field(ReportFieldKeys::total)}};
    }
    if (id == u"4") {
        // Here the middle column takes the rest, as it holds description and reference together:
        // on 42 characters the widths are 4, 26 and 10.
        const int first = Layout::proportionalWidth(w, 4);
        const int third = Layout::proportionalWidth(w, 10);
        const auto article = [](const PosReportRow& row) {
            const QString description = ReportColumn::valueFor(row, ReportFieldKeys::description);
            const QString reference = ReportColumn::valueFor(row, ReportFieldKeys::reference);
            // Without a reference the description stands alone, with no joining blank after it.
            return ReportColumn::clean(reference.isEmpty() ? description
                                                           : description + u' ' + reference);
        };
        return {{text(u"quantityShort"_s), first, false, field(ReportFieldKeys::quantity)},
                {text(u"description"_s) + u'/' + text(u"reference"_s),
                 Layout::remainingWidth(w, first + third, 2), false, article},
                {text(u"total"_s), third, true, field(ReportFieldKeys::total)}};
    }
    // Report 1 and any id not handled above get two columns and so a single gap: 31 and 10 on 42
    // characters.
    const int second = Layout::proportionalWidth(w, 10);
    return {{text(u"documentType"_s), Layout::remainingWidth(w, second, 1), false,
             field(ReportFieldKeys::document)},
            {text(u"total"_s), second, true, field(ReportFieldKeys::total)}};
}

// Headings and values both pass through here, so a heading lines up on the same side as the values
// under it.
QString cell(const PrintColumn& column, const QString& text) {
    return column.rightAligned ? PosReportPrintLayout::fitLeft(text, column.width)
                               : PosReportPrintLayout::fit(text, column.width);
}

}  // namespace

QList<QString> PosReportPrintLayout::buildPrintLines(const PosReportDefinition& report,
                                                     const QList<PosReportRow>& rows,
                                                     const GlobalData& session,
                                                     const PosText& texts, int width,
                                                     const QDateTime& printedAt) {
    const QString rule(width, u'-');
    QList<QString> lines{
        centerPrint(report.title, width),
        QString(),
        centerPrint(ReportHeading::company(session), width),
        rule,
        centerPrint(texts.ui(u"taxId"_s) + u" : "_s + ReportHeading::taxId(session), width),
        centerPrint(u"POS"_s, width),
        centerPrint(ReportHeading::dateTime(printedAt), width),
        rule,
    };
    lines.append(buildTablePrintLines(report.id, rows, texts, width));
    lines.append(rule);
    return lines;
}

QList<QString> PosReportPrintLayout::buildTablePrintLines(const QString& reportId,
                                                          const QList<PosReportRow>& rows,
                                                          const PosText& texts, int width) {
    // Without rows the table has no column headings either, just this one line, which is not
    // fitted to the width.
    if (rows.isEmpty()) {
        return {texts.ui(u"noResults"_s)};
    }
    const QList<PrintColumn> columns = printColumns(reportId, texts, width);
    QList<QString> lines;
    lines.reserve(rows.size() + 1);
    QStringList cells;
    for (const PrintColumn& column : columns) {
        cells.append(cell(column, column.heading));
    }
    lines.append(cells.join(u' '));
    for (const PosReportRow& row : rows) {
        cells.clear();
        for (const PrintColumn& column : columns) {
            cells.append(cell(column, column.value(row)));
        }
        lines.append(cells.join(u' '));
    }
    return lines;
}

// Runs of white space are collapsed before measuring. No blanks are added behind, and an odd one
// is dropped from the front: "POS" on 10 characters gets 7 / 2 = 3 blanks.
QString PosReportPrintLayout::centerPrint(const QString& text, int width) {
    const QString clean = text.simplified();
    if (clean.size() >= width) {
        return clean;
    }
    return QString((width - clean.size()) / 2, u' ') + clean;
}

QString PosReportPrintLayout::fit(const QString& text, int width) {
    // The last argument makes leftJustified cut a longer text as well as pad a shorter one.
    return text.simplified().leftJustified(width, u' ', true);
}

QString PosReportPrintLayout::fitLeft(const QString& text, int width) {
    const QString clean = text.simplified();
    // A text that is too long keeps its first characters, not its last.
    return clean.size() > width ? clean.left(width) : clean.rightJustified(width, u' ');
}

int PosReportPrintLayout::proportionalWidth(int width, int share) {
    // Whole numbers only: the halves round away from zero without a floating error.
    const long long scaled = 2LL * width * share;
    const long long rounded = scaled >= 0 ? (scaled + 42) / 84 : -((-scaled + 42) / 84);
    // clamp needs an upper bound no smaller than the lower one, so a width under 3 is raised to 3
    // here.
    return int(std::clamp<long long>(rounded, 3, std::max(width, 3)));
}

int PosReportPrintLayout::remainingWidth(int width, int used, int gaps) {
    // On narrow paper the subtraction can reach zero or less; the column still gets 3 characters.
    return std::clamp(width - used - gaps, 3, std::max(width, 3));
}
