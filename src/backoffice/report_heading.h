#pragma once

#include "settings/global_data.h"

#include <QDateTime>
#include <QString>

// What the heading of a report says, on the sheet and on paper alike.
class ReportHeading {
  public:
    ReportHeading() = delete;

    // The company name, trimmed, or the company code when the name is blank.
    static QString company(const GlobalData& session);
    // The company code without one leading upper-case "PT".
    static QString taxId(const GlobalData& session);
    // "2024-05-01 09:05:07".
    static QString dateTime(const QDateTime& local);
};
