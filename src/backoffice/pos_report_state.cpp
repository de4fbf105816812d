/*
 * Holds which sales report is chosen, fetches its rows from the server and prints them, in
 * coroutines that the screen starts and watches. A load empties the rows, then stores the new ones
 * or ends in an error text; a print works on its own copy of the report and rows, so the two can
 * overlap.
 */
#include "backoffice/pos_report_state.h"

#include "backoffice/pos_report_print_layout.h"
#include "client/pos_reads.h"
#include "foundation/clock.h"
#include "foundation/pos_exception.h"
#include "ui/frame_locale.h"

#include <QRegularExpression>

#include <utility>

using namespace Qt::StringLiterals;

QCoro::Task<int> ReportScreenDependencies::printerLineWidth() {
    // The printer lives in the coroutine's frame, so it outlasts the awaited task made from it.
    const ThermalPrinterService printer;
    QCoro::Task<int> asking = printer.configuredTextLineWidth();
    co_return co_await asking;
}

QCoro::Task<> ReportScreenDependencies::printerPrintLines(QList<QString> lines) {
    const ThermalPrinterService printer;
    QCoro::Task<> printing = printer.printTextLines(std::move(lines));
    co_await printing;
}

PosReportState::PosReportState(GlobalData session, Dependencies dependencies, QObject* parent)
    : ScreenState(parent), m_session(std::move(session)), m_dependencies(std::move(dependencies)) {}

QList<PosReportDefinition> PosReportState::localizedReports() const {
    return PosReportDefinition::localizedReports(FrameLocale::text());
}

PosReportDefinition PosReportState::selectedReport() const {
    return PosReportDefinition::byId(m_selectedId, FrameLocale::text());
}

QCoro::Task<> PosReportState::loadReport(QString id) {
    // Tested before the id is stored: a load of "3" refused while "1" is loading leaves "1"
    // selected, in step with the rows to come.
    if (m_load.running) {
        co_return;
    }
    m_selectedId = id;
    // The report shown goes before the next one comes, so that its memory
    // takes the next one in.
    m_rows.clear();
    QCoro::Task<> loading = loadContent(
        m_load,
        [this, alive = aliveGuard(), id]() -> QCoro::Task<> {
            QCoro::Task<std::optional<QList<PosReportRow>>> reading =
                PosReads(m_dependencies.transport).report(m_session, id);
            std::optional<QList<PosReportRow>> rows = co_await reading;
            // No value means no answer and becomes the load's failure; an empty list is an answer
            // and gives a report without rows.
            if (!rows) {
                throw PlainException(u"Sem resposta em Pos.Report "_s + id);
            }
            // The state may have been destroyed during the read, so its member is written under
            // the guard.
            if (alive) {
                m_rows = std::move(*rows);
            }
        },
        &withoutExceptionPrefix);
    co_await loading;
}

QCoro::Task<> PosReportState::reload() {
    return loadReport(m_selectedId);
}

QCoro::Task<> PosReportState::printCurrentReport() {
    if (!canPrint()) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    // What is on screen now is what prints, whatever is chosen while the printer answers.
    const PosReportDefinition report = selectedReport();
    const QList<PosReportRow> rows = m_rows;
    m_printing = true;
    update();
    const PosText texts = FrameLocale::text();
    try {
        QCoro::Task<int> asking = m_dependencies.lineWidth();
        const int width = co_await asking;
        const QList<QString> lines = PosReportPrintLayout::buildPrintLines(
            report, rows, m_session, texts, width, Clock::instance().nowLocal());
        QCoro::Task<> printing = m_dependencies.printLines(lines);
        co_await printing;
        // With the state gone there is nobody to notify and no flag to put back.
        if (!alive) {
            co_return;
        }
        notify(texts.ui(u"reportPrintSuccess"_s));
    } catch (const std::exception& error) {
        if (!alive) {
            co_return;
        }
        notify(withoutExceptionPrefix(userTextOf(error)));
    }
    m_printing = false;
    update();
}

// Works on a copy and strips the prefix at the very start: "Exception: No paper" gives "No paper",
// while "Failed: Exception: x" stays whole.
QString PosReportState::withoutExceptionPrefix(const QString& text) {
    static const QRegularExpression prefix(u"^Exception:\\s*"_s);
    return QString(text).remove(prefix);
}
