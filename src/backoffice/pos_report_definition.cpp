/*
 * Builds the fixed table of four sales reports, with titles taken anew from the given texts at
 * each call, and finds one by its id.
 */
#include "backoffice/pos_report_definition.h"

using namespace Qt::StringLiterals;

QList<PosReportDefinition> PosReportDefinition::localizedReports(const PosText& texts) {
    return {{u"1"_s, texts.ui(u"reportDocument"_s)},
            {u"2"_s, texts.ui(u"reportPayment"_s)},
            {u"3"_s, texts.ui(u"reportCategory"_s)},
            {u"4"_s, texts.ui(u"reportProduct"_s)}};
}

PosReportDefinition PosReportDefinition::byId(const QString& id, const PosText& texts) {
    const QList<PosReportDefinition> reports = localizedReports(texts);
    for (const PosReportDefinition& report : reports) {
        if (report.id == id) {
            return report;
        }
    }
    // The table is never empty, so there is always a first entry to fall back on.
    return reports.constFirst();
}
