#pragma once

#include "i18n/pos_text.h"

#include <QList>
#include <QString>

// One of the server's fixed sales reports: its id is also the query of the
// request, its title the interface text of the current language.
struct PosReportDefinition {
    QString id;
    QString title;

    // The four reports in id order, titled afresh in the given texts.
    static QList<PosReportDefinition> localizedReports(const PosText& texts);
    // The report of that id, or the first one for an unknown id.
    static PosReportDefinition byId(const QString& id, const PosText& texts);

    friend bool operator==(const PosReportDefinition&, const PosReportDefinition&) = default;
};
