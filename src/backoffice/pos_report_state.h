#pragma once

#include "backoffice/pos_report_definition.h"
#include "client/pos_report_row.h"
#include "client/soap_transport.h"
#include "documents/thermal_printer_service.h"
#include "settings/global_data.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the report screen talks to; tests put their own in place. The printer's
// line width and the print of the lines go to a new ThermalPrinterService each.
struct ReportScreenDependencies {
    std::shared_ptr<const SoapTransport> transport = SoapTransport::standard();
    std::function<QCoro::Task<int>()> lineWidth = &printerLineWidth;
    std::function<QCoro::Task<>(QList<QString>)> printLines = &printerPrintLines;

    static QCoro::Task<int> printerLineWidth();
    static QCoro::Task<> printerPrintLines(QList<QString> lines);
};

// The report screen: which of the four reports is shown, its load from the
// server and its print. Loads run one at a time; a print runs beside a load
// and prints the report that was shown when it was asked for.
class PosReportState : public ScreenState {
    Q_OBJECT

  public:
    using Dependencies = ReportScreenDependencies;

    explicit PosReportState(GlobalData session, Dependencies dependencies = {},
                            QObject* parent = nullptr);

    const GlobalData& session() const { return m_session; }
    // The four reports, titled in the current interface language.
    QList<PosReportDefinition> localizedReports() const;
    PosReportDefinition selectedReport() const;

    const QString& selectedId() const { return m_selectedId; }
    bool loading() const { return m_load.loading; }
    bool printing() const { return m_printing; }
    bool canPrint() const { return !m_load.loading && !m_printing; }
    const std::optional<QString>& errorText() const { return m_load.errorText; }
    const QList<PosReportRow>& rows() const { return m_rows; }

    // Loads that report and shows it, or its failure. Refused while a load runs.
    QCoro::Task<> loadReport(QString id);
    // Reloads the selected report.
    QCoro::Task<> reload();
    // Prints the shown report at the printer's width; refused while loading or printing.
    QCoro::Task<> printCurrentReport();

    // A failure's user text without the leading "Exception:" of a plain error.
    static QString withoutExceptionPrefix(const QString& text);

  private:
    GlobalData m_session;
    Dependencies m_dependencies;
    QString m_selectedId = QStringLiteral("1");
    ContentLoad m_load;
    bool m_printing = false;
    QList<PosReportRow> m_rows;
};
