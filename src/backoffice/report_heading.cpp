/*
 * Forms the company, tax number and time texts of a report's heading.
 */
#include "backoffice/report_heading.h"

QString ReportHeading::company(const GlobalData& session) {
    const QString name = session.description().trimmed();
    return name.isEmpty() ? session.empresa() : name;
}

QString ReportHeading::taxId(const GlobalData& session) {
    const QString& code = session.empresa();
    // Case matters here: "PT123" gives "123", but "pt123" stays whole.
    return code.startsWith(QLatin1String("PT")) ? code.mid(2) : code;
}

QString ReportHeading::dateTime(const QDateTime& local) {
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
