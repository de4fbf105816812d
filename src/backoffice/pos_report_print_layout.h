#pragma once

#include "backoffice/pos_report_definition.h"
#include "client/pos_report_row.h"
#include "i18n/pos_text.h"
#include "settings/global_data.h"

#include <QDateTime>
#include <QList>
#include <QString>

// A report laid out as the plain text lines of a thermal roll, each as wide as
// the printer's line (in characters): a centred heading like the sheet's, then
// a table whose columns scale with the paper.
class PosReportPrintLayout {
  public:
    PosReportPrintLayout() = delete;

    // The whole print-out; printedAt is the time written under the heading.
    static QList<QString> buildPrintLines(const PosReportDefinition& report,
                                          const QList<PosReportRow>& rows,
                                          const GlobalData& session, const PosText& texts,
                                          int width, const QDateTime& printedAt);
    // The heading and the lines of the rows, or the one line of no results.
    static QList<QString> buildTablePrintLines(const QString& reportId,
                                               const QList<PosReportRow>& rows,
                                               const PosText& texts, int width);

    // Blanks in front so that the text stands in the middle; a text of the
    // whole width or more is left as it is, never cut.
    static QString centerPrint(const QString& text, int width);
    // Cut or padded on the right to exactly width characters.
    static QString fit(const QString& text, int width);
    // Cut, or padded on the left (right-aligned), to exactly width characters.
    static QString fitLeft(const QString& text, int width);
    // width × share / 42, halves away from zero, within 3..width.
    static int proportionalWidth(int width, int share);
    // What the line has left after the used widths and the one-blank gaps, within 3..width.
    static int remainingWidth(int width, int used, int gaps);
};
