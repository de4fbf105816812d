#include "backoffice/pos_report_state.h"

#include "backoffice/pos_report_print_layout.h"
#include "client/pos_request.h"
#include "client/pos_service.h"
#include "client/pos_session_expired_exception.h"
#include "client/soap_payload.h"
#include "foundation/clock.h"
#include "foundation/pos_exception.h"
#include "ui/frame_locale.h"

#include <QRegularExpression>

#include <utility>

using namespace Qt::StringLiterals;

QCoro::Task<int> ReportScreenDependencies::printerLineWidth() {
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
    if (m_loadRunning) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    m_loadRunning = true;
    m_selectedId = id;
    m_loading = true;
    m_errorText.reset();
    // The report shown goes before the next one comes, so that its memory
    // takes the next one in.
    m_rows.clear();
    update();
    try {
        // The rows point into the parsed reply, which is read as it came.
        QCoro::Task<std::optional<QByteArray>> sending = PosRequest::sendUtf8(
            PosService::dazUzaReportRequest(m_session, PosService::newComId(m_session), id),
            *m_dependencies.transport);
        std::optional<QByteArray> reply = co_await sending;
        if (!reply || SoapPayload::trimmedStart(SoapPayload::view(*reply)).empty()) {
            throw PlainException(u"Sem resposta em Pos.Report "_s + id);
        }
        QList<PosReportRow> rows = PosReportRow::parseRows(std::move(*reply));
        if (!alive) {
            co_return;
        }
        m_rows = std::move(rows);
    } catch (const PosSessionExpiredException&) {
        // The sign-in has taken over and closed this screen.
        if (alive) {
            m_loadRunning = false;
        }
        co_return;
    } catch (const std::exception& error) {
        if (!alive) {
            co_return;
        }
        m_errorText = withoutExceptionPrefix(userTextOf(error));
        m_rows.clear();
    }
    m_loading = false;
    m_loadRunning = false;
    update();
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

QString PosReportState::withoutExceptionPrefix(const QString& text) {
    static const QRegularExpression prefix(u"^Exception:\\s*"_s);
    return QString(text).remove(prefix);
}
