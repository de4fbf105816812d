// The report screen against the test back office over TLS, printing through
// the printer service's test link to the stand-in printer; the tickets are
// read back with the command-stream decoder.
#include "backoffice/pos_report_screen.h"
#include "backoffice/report_sheet.h"
#include "client/pos_session_navigation.h"
#include "closed_sales.h"
#include "documents/thermal_printer_service.h"
#include "i18n/pos_locale_catalog.h"
#include "platform/memory_preference_store.h"
#include "platform/memory_runtime_permissions.h"
#include "settings/config_service.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/drawn_runs.h"
#include "support/esc_pos_decoder.h"
#include "support/manual_clock.h"
#include "support/page_snapshot.h"
#include "support/signed_in_back_office.h"
#include "support/stand_in_printer.h"
#include "support/task_outcome.h"
#include "support/test_printer_link.h"
#include "ui/frame_locale.h"
#include "ui/pos_theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The stored printer settings and the link's paired list both use this address, so the configured
// printer is one the link has paired.
const QString kPrinterMac = u"AA:BB:CC:DD:EE:FF"_s;

// The texts a printer shows for the stream, up to the cut, without the feed at the end.
QStringList printedTexts(const QByteArray& bytes, PrinterPaperSize paper) {
    // Blank lines inside the ticket are kept and just the trailing ones go, so a test can index by
    // position: with a one-line title, index 1 is the blank line under it and index 8 the table's
    // heading.
    QStringList texts;
    for (const PrintedLine& line : EscPosDecoder::decode(bytes, paper)) {
        if (line.kind == PrintedLine::Kind::cut) {
            break;
        }
        if (line.kind == PrintedLine::Kind::text) {
            texts.append(line.text());
        }
    }
    while (!texts.isEmpty() && texts.constLast().isEmpty()) {
        texts.removeLast();
    }
    return texts;
}

// Builds the SOAP reply of a report: a row becomes a <Table> element, and a pair an element named
// after its first half. Values go in unescaped, so they must not hold characters such as & or <.
// An empty list gives a data set without tables, which the screen shows as a report without
// results.
QString tableReply(const QList<QList<std::pair<QString, QString>>>& rows) {
    QString body;
    for (const auto& row : rows) {
        body += u"<Table>"_s;
        for (const auto& [name, value] : row) {
            // The two-argument arg() fills both places in one pass, so a value that itself holds
            // %1 is left as it is.
            body += u"<%1>%2</%1>"_s.arg(name, value);
        }
        body += u"</Table>"_s;
    }
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><MobResponse "
           "xmlns=\"urn:pos/\"><MobResult><NewDataSet>"_s +
           body + u"</NewDataSet></MobResult></MobResponse></soap:Body></soap:Envelope>"_s;
}

// Every value a report column reads, far longer than any column.
QList<std::pair<QString, QString>> longRow() {
    // The widest column under test has 36 characters, so 60 overflow it. Each field has a letter
    // of its own, so a printed row shows which field filled a column and where it was cut.
    return {{u"Qtd"_s, QString(60, u'Q')},
            {u"Descricao_Tipo_Documento"_s, QString(60, u'D')},
            {u"Descricao_Tipo_Pagamento"_s, QString(60, u'P')},
            {u"Categoria"_s, QString(60, u'C')},
            {u"Descricao_Produto"_s, QString(60, u'E')},
            {u"Referencia"_s, QString(60, u'R')},
            {u"Total"_s, QString(60, u'T')}};
}

// Pads on the left alone, and an odd spare column falls to the right: the 15 characters of "NIF :
// 509999999" at width 42 get 27 / 2 = 13 spaces. A text as wide as the paper gets none.
QString centred(const QString& text, int width) {
    return QString((width - text.size()) / 2, u' ') + text;
}

}  // namespace

// Lets QFETCH carry scripted replies through the data tables. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ScriptedReply)

class TstPosReportScreen : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<SignedInBackOffice> m_office;
    std::shared_ptr<MemoryPreferenceStore> m_store;
    std::unique_ptr<StandInPrinter> m_printer;
    std::unique_ptr<TestPrinterLink> m_link;
    // mutable, so that the const printerService() can hand it on as a modifiable object.
    mutable MemoryRuntimePermissions m_permissions;
    std::unique_ptr<ManualClock> m_clock;
    // Built on *m_clock, so it has to go before the clock does; cleanup() keeps that order.
    std::unique_ptr<ScopedClock> m_clockScope;
    std::unique_ptr<PosReportScreen> m_screen;
    // The screen's notifications in the order they came, gathered by the connection made in open()
    // and emptied before each test.
    QStringList m_notes;
    // While set, the printer's width is held until the clock passes a second.
    bool m_holdWidth = false;

    // The name and the code end up in the sheet's and the ticket's heading, where the default code
    // PT509999999 reads "NIF : 509999999". Needs m_office, so it can be called only after init()
    // has made it.
    GlobalData session(const QString& name = u"Loja de Teste"_s,
                       const QString& code = u"PT509999999"_s) const {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.description = name;
        fields.empresa = code;
        return m_office->session(fields);
    }

    // Writes the settings that printerService() reads through the same store. It has to run before
    // printing; a test that leaves it out has a printer that is not configured.
    void storePrinter(PrinterPaperSize paper) {
        AppConfig::Fields fields;
        fields.server = u"pos.test"_s;
        fields.printerType = PrinterType::bluetooth;
        fields.bluetoothPrinterName = u"Balcao"_s;
        fields.bluetoothPrinterMac = kPrinterMac;
        fields.printerPaperSize = paper;
        POS_AWAIT(ConfigService(m_store).save(AppConfig(fields)));
    }

    // Built anew for each question and each print over the shared store, link and permissions, so
    // no service object is carried from one call to the next.
    ThermalPrinterService printerService() const {
        return ThermalPrinterService(ConfigService(m_store), *m_link, m_permissions);
    }

    // The screen's source for the paper width in characters: 42 for mm58 and 48 for mm80 in these
    // tests. With m_holdWidth set it first waits a second, which keeps a print pending while the
    // test does something else.
    QCoro::Task<int> lineWidth() {
        if (m_holdWidth) {
            QCoro::Task<> holding = delay(1000ms);
            co_await holding;
        }
        // The service and the task are locals of the coroutine, so both live in its frame until
        // the answer is in.
        const ThermalPrinterService printer = printerService();
        QCoro::Task<int> asking = printer.configuredTextLineWidth();
        co_return co_await asking;
    }

    QCoro::Task<> printLines(QList<QString> lines) {
        const ThermalPrinterService printer = printerService();
        QCoro::Task<> printing = printer.printTextLines(std::move(lines));
        co_await printing;
    }

    // The callbacks capture the fixture, so the screen must not outlive it. m_holdWidth is read
    // when the width is asked for, so a test may still set it after open().
    PosReportState::Dependencies dependencies() {
        PosReportState::Dependencies deps;
        deps.lineWidth = [this] { return lineWidth(); };
        deps.printLines = [this](QList<QString> lines) { return printLines(std::move(lines)); };
        return deps;
    }

    // Builds the screen, which starts loading report 1 by itself, so scripted replies must be
    // queued before this call. The returned reference holds until the next open() or cleanup(),
    // since both replace or drop the screen.
    PosReportState& open(const GlobalData& s) {
        m_screen = std::make_unique<PosReportScreen>(s, dependencies());
        m_screen->resize(1280, 800);
        connect(&m_screen->state(), &ScreenState::notification, this,
                [this](const QString& text) { m_notes.append(text); });
        return m_screen->state();
    }

    // Tells that loading has ended, not that it went well: the failure tests wait with it too. It
    // leaves the manual clock alone, so a print waiting on that clock stays where it is.
    bool waitLoaded() {
        return waitUntil([this] { return !m_screen->state().loading(); });
    }

    // Moves the clock through the printer link's pauses until the print ends.
    bool waitPrinted() {
        // The clock moves 100 ms before each check. The one-second hold in lineWidth() thus takes
        // ten steps to pass, and without these steps a wait on the manual clock would not end.
        return waitUntil([this] {
            m_clock->advance(100ms);
            return !m_screen->state().printing();
        });
    }

    // Chips are found by object name: the id is the report's number as text, so "4" gives
    // reportChip4.
    QPushButton* chip(const QString& id) const {
        return m_screen->findChild<QPushButton*>(u"reportChip"_s + id);
    }

    QToolButton* printButton() const { return m_screen->findChild<QToolButton*>(u"reportPrint"_s); }

    ReportSheet* sheet() const { return m_screen->findChild<ReportSheet*>(u"reportSheet"_s); }

    // The sheet's lines as drawn from: a line's text, or its cells joined by " | ".
    QStringList sheetLines(ReportSheetModel::Line kind) const {
        // The heading is picked by position, the first kHeadingLines lines, whatever kind each of
        // them has. The other kinds are matched line by line through model.line().
        const ReportSheetModel& model = sheet()->sheetModel();
        QStringList lines;
        for (int i = 0; i < model.rowCount(); ++i) {
            const QModelIndex index = model.index(i);
            if (kind == ReportSheetModel::Line::heading ? i < ReportSheetModel::kHeadingLines
                                                        : model.line(i) == kind) {
                lines.append(
                    kind == ReportSheetModel::Line::row
                        ? index.data(ReportSheetModel::CellsRole).toStringList().join(u" | ")
                        : index.data().toString());
            }
        }
        return lines;
    }

    // The server also records the requests that close the sales, so the reports are filtered out
    // by route. They stay in the order they were sent, and those answered by a scripted reply
    // count as well.
    QList<RecordedRequest> reportRequests() const {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : m_office->server().requests()) {
            if (request.route() == u"Mob:Pos.Report") {
                found.append(request);
            }
        }
        return found;
    }

    QStringList lastTicket(PrinterPaperSize paper) const {
        // Nothing received gives an empty list, so constLast() is not reached on an empty
        // container.
        if (m_printer->received().isEmpty()) {
            return {};
        }
        // All the job sent is in once the printer sees the connection closed.
        const int last = m_printer->connectionCount() - 1;
        (void)waitUntil([&] { return m_printer->closedByPeer(last); });
        return printedTexts(m_printer->received().constLast(), paper);
    }

    // Two sales that differ in document type and payment, with three products in all. Report 1
    // then has two rows, FS 5.10 and FT 3.00, and report 4 has three. If the first sale cannot be
    // closed, the second is not tried.
    bool closeTwoSales() {
        const GlobalData s = session();
        const ClosedSale cafe{.lines = {{u"CAFE"_s, 2}, {u"TOSTA"_s, 1}}, .amount = u"5.10"_s};
        const ClosedSale water{.table = u"3"_s,
                               .lines = {{u"AGUA"_s, 3}},
                               .docType = u"FT"_s,
                               .paymentType = u"MB"_s,
                               .amount = u"3.00"_s,
                               .vatNumber = u"501234567"_s,
                               .name = u"Silva & Filhos, Lda"_s};
        return !cafe.close(s).isEmpty() && !water.close(s).isEmpty();
    }

  private slots:
    // Set once for the whole run: the tests compare Portuguese texts, and rowsAreWholeOnScreen()
    // compares pixels with the theme's surface colour.
    void initTestCase() {
        PosTheme::apply(*qApp);
        FrameLocale::set(PosLocaleCatalog::ptPt().locale());
    }

    // Gives each test its own office, store, printer and clock. The order matters: the link is
    // built on the printer and the clock's scope on the clock.
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        BackOfficeActions::openSampleShop(m_office->server());
        QVERIFY(m_office->server().start());
        m_store = std::make_shared<MemoryPreferenceStore>();
        m_printer = std::make_unique<StandInPrinter>();
        QVERIFY(m_printer->start());
        m_link = std::make_unique<TestPrinterLink>(*m_printer);
        m_link->paired = {{u"Balcao"_s, kPrinterMac}};
        m_permissions = MemoryRuntimePermissions();
        // A fixed moment, so the sheet's date line can be compared exactly: it reads 2024-05-01
        // 09:05:07.
        m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 5, 1), QTime(9, 5, 7)));
        m_clockScope = std::make_unique<ScopedClock>(*m_clock);
        m_notes.clear();
        m_holdWidth = false;
    }

    // Takes things down from the user to the used: the screen first, as its callbacks reach into
    // the fixture, then the scope before its clock and the link before its printer.
    void cleanup() {
        m_screen.reset();
        m_clockScope.reset();
        m_clock.reset();
        m_link.reset();
        m_printer.reset();
        m_office.reset();
        // Delivers pending deleteLater() calls now, so that no object waiting for deletion is
        // carried into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void opensOnTheFirstReportOfTheClosedSales() {
        QVERIFY(closeTwoSales());
        PosReportState& state = open(session());
        // The event loop has not run since open(), so the reply cannot be in yet: loading shows
        // and printing is closed.
        QVERIFY(state.loading());
        QVERIFY(!printButton()->isEnabled());
        QVERIFY(waitLoaded());

        const QList<RecordedRequest> requests = reportRequests();
        // Opening asks for the report exactly once.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].version, u"1.0"_s);
        QCOMPARE(requests[0].query, u"1"_s);
        QCOMPARE(state.selectedId(), u"1"_s);
        QVERIFY(chip(u"1"_s)->isChecked());
        QCOMPARE(chip(u"4"_s)->text(), u"4. Vendas por artigo"_s);
        QVERIFY(printButton()->isEnabled());
        QVERIFY(sheet()->isVisibleTo(m_screen.get()));
        saveSnapshot(m_screen.get(), {1280, 800}, u"report_sheet_1"_s);
        QCOMPARE(sheet()->sheetRect().width(), 360);
        // One row for each document type, with the amount of the sale closed under it.
        QCOMPARE(sheetLines(ReportSheetModel::Line::row),
                 (QStringList{u"FS | 5.10"_s, u"FT | 3.00"_s}));
        QCOMPARE(sheetLines(ReportSheetModel::Line::heading),
                 (QStringList{u"Resumo por documento"_s, u"Loja de Teste"_s,
                              u"---------------------------"_s, u"NIF : 509999999"_s, u"POS"_s,
                              u"2024-05-01 09:05:07"_s}));
    }

    // In a right-to-left interface each of the sheet's heading lines reads as
    // written: the date before the time, the tax number after its label.
    void headingLinesReadAsWrittenInRightToLeft() {
        // The direction belongs to the whole application, so the guard below puts it back even
        // when a failed check leaves the test early.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        const auto leftToRight =
            qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        QVERIFY(closeTwoSales());
        open(session());
        QVERIFY(waitLoaded());
        m_screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.get(), kBackstopMs));
        saveSnapshot(m_screen.get(), {1280, 800}, u"report_sheet_1_rtl"_s);
        ReportSheet* shown = sheet();
        // Reads the text as it was drawn rather than from the model, because the model's strings
        // stay the same whichever way they are laid out. The runs inside a line's rectangle are
        // then joined by their place from left to right, so a time drawn before its date would
        // show.
        const QList<DrawnRun> runs = drawnRuns(shown->viewport());
        const ReportSheetModel& model = shown->sheetModel();
        QStringList read;
        for (int i = 0; i < ReportSheetModel::kHeadingLines; ++i) {
            read.append(readLeftToRight(runs, shown->visualRect(model.index(i))));
        }
        QCOMPARE(read, (QStringList{u"Resumo por documento"_s, u"Loja de Teste"_s,
                                    u"---------------------------"_s, u"NIF : 509999999"_s,
                                    u"POS"_s, u"2024-05-01 09:05:07"_s}));
    }

    void chipsReloadAndTheProductReportIsWide() {
        QVERIFY(closeTwoSales());
        PosReportState& state = open(session());
        QVERIFY(waitLoaded());
        // A click on the chip already chosen loads the report again, which is why the queries
        // below read 1, 1, 4.
        chip(u"1"_s)->click();
        QVERIFY(state.loading());
        // The report shown is let go as the next one is asked for.
        QVERIFY(state.rows().isEmpty());
        QCOMPARE(sheet()->sheetModel().rowCount(), 0);
        QVERIFY(!chip(u"2"_s)->isEnabled());
        QVERIFY(!m_screen->findChild<QToolButton*>(u"reportRefresh"_s)->isEnabled());
        QVERIFY(waitLoaded());
        chip(u"4"_s)->click();
        QVERIFY(waitLoaded());
        QStringList queries;
        for (const RecordedRequest& request : reportRequests()) {
            queries.append(request.query);
        }
        QCOMPARE(queries, (QStringList{u"1"_s, u"1"_s, u"4"_s}));
        QVERIFY(chip(u"4"_s)->isChecked());
        QVERIFY(!chip(u"1"_s)->isChecked());
        saveSnapshot(m_screen.get(), {1280, 800}, u"report_sheet_4"_s);
        QCOMPARE(sheet()->sheetRect().width(), 560);
        QCOMPARE(state.rows().size(), 3);
        // With no rows, value(0) is an empty string, which splits into a single part, so the size
        // check fails cleanly instead of an index running out of range.
        const QStringList water = sheetLines(ReportSheetModel::Line::row).value(0).split(u" | "_s);
        QCOMPARE(water.size(), 4);
        QCOMPARE(water.mid(0, 3), (QStringList{u"3"_s, u"Água 50cl"_s, u"AGUA"_s}));
    }

    // The error column holds the start of the expected message, not all of it: the test compares
    // with startsWith(), so a longer text with details passes too.
    void failuresShowInTheErrorView_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("no reply") << ScriptedReply::closeConnection()
                                  << u"Sem resposta em Pos.Report 1"_s;
        QTest::newRow("blank reply")
            << ScriptedReply::text(u"  \n"_s) << u"Sem resposta em Pos.Report 1"_s;
        QTest::newRow("unreadable XML")
            << ScriptedReply::text(u"<soap:Envelope><Table>"_s) << u"FormatException: XML"_s;
        // A fault has to appear as an error with the server's text, and must not be taken for a
        // report that merely has no rows.
        QTest::newRow("a refusal is no report without sales")
            << ScriptedReply::fault(u"Relatório indisponível."_s)
            << u"O servidor devolveu um erro SOAP. Relatório indisponível."_s;
    }

    void failuresShowInTheErrorView() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, error);
        QVERIFY(closeTwoSales());
        // Queued before open(), so it answers the first report request. It is used up by that, and
        // the retry below gets the shop's own report with its two rows.
        m_office->server().enqueue(reply, u"Mob:Pos.Report"_s);
        PosReportState& state = open(session());
        QVERIFY(waitLoaded());
        QVERIFY2(state.errorText().value_or(QString()).startsWith(error),
                 qPrintable(state.errorText().value_or(u"<none>"_s)));
        QVERIFY(state.rows().isEmpty());
        auto* shown = m_screen->findChild<QLabel*>(u"reportErrorText"_s);
        // The label is compared with the whole message, while the check above covered just its
        // start.
        QCOMPARE(shown->text(), *state.errorText());
        if (QTest::currentDataTag() == QByteArray("a refusal is no report without sales")) {
            saveSnapshot(m_screen.get(), {1280, 800}, u"report_error"_s);
        }
        // The retry has to clear the error as well as bring the rows, and it costs one more
        // request: two in all.
        m_screen->findChild<QPushButton*>(u"reportRetry"_s)->click();
        QVERIFY(waitLoaded());
        QCOMPARE(state.errorText(), std::nullopt);
        QCOMPARE(state.rows().size(), 2);
        QCOMPARE(reportRequests().size(), 2);
    }

    // An expired session is told to the user through the navigation's warning. The screen itself
    // must add neither an error text nor a notification, and must be able to load again
    // afterwards.
    void expiredSessionEndsTheLoadQuietly() {
        int warnings = 0;
        // The hook counts the warnings, so the test can require exactly one.
        PosSessionNavigation::setWarningHook([&warnings]() -> QCoro::Task<> {
            ++warnings;
            co_return;
        });
        m_office->server().enqueue(ScriptedReply::fault(u"Sessão expirada"_s), u"Mob:Pos.Report"_s);
        PosReportState& state = open(session());
        POS_TRY_COMPARE(warnings, 1);
        // The warning is over and the request has raised: what the load did
        // with it has happened by the time the loop has run.
        POS_TRY_VERIFY(!PosSessionNavigation::hasPendingWarning());
        runQueuedEvents();
        // The hook counts into a local variable, so it must not stay set once this test has ended.
        PosSessionNavigation::setWarningHook({});
        QCOMPARE(state.errorText(), std::nullopt);
        QCOMPARE(m_notes, QStringList());
        // The load has ended: the next one goes out.
        POS_AWAIT(state.reload());
        QCOMPARE(reportRequests().size(), 2);
        QCOMPARE(state.errorText(), std::nullopt);
    }

    void rowsAreWholeOnScreen_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QSize>("window");
        // Four reports at two window sizes make eight cases. The narrow window, 390 wide, is
        // smaller than the 560 that the sheet of report 4 takes in the wide one, so there the
        // sheet has to shrink to fit.
        for (const QString& report : {u"1"_s, u"2"_s, u"3"_s, u"4"_s}) {
            QTest::addRow("report %s at 1280x800", qPrintable(report))
                << report << QSize(1280, 800);
            QTest::addRow("report %s narrow", qPrintable(report)) << report << QSize(390, 844);
        }
    }

    // What a person sees of every line in view: the sheet stands whole in the
    // window, nothing of a line runs into the line below it, and the last of
    // a line's wrapped rows is drawn inside it.
    void rowsAreWholeOnScreen() {
        QFETCH(QString, report);
        QFETCH(QSize, window);
        // Texts long enough to wrap in their columns. In the reply this row stands above and below
        // a brief one, so a wrong height shows both where a tall line meets a short one and the
        // other way round.
        const QList<std::pair<QString, QString>> wrapping = {
            {u"Qtd"_s, u"12"_s},
            {u"Descricao_Tipo_Documento"_s, u"Fatura simplificada de balcão da loja do centro"_s},
            {u"Descricao_Tipo_Pagamento"_s, u"Multibanco e cartão de crédito ou débito"_s},
            {u"Categoria"_s, u"Pastelaria e bebidas quentes da esplanada"_s},
            {u"Descricao_Produto"_s,
             u"Bolo de chocolate com cobertura de caramelo salgado e "
             "amêndoa torrada, fatia"_s},
            {u"Referencia"_s, QString(30, u'R')},
            {u"Total"_s, u"1234,50"_s}};
        // Carries no payment type, so report 2 also draws a row with a field missing.
        const QList<std::pair<QString, QString>> brief = {
            {u"Qtd"_s, u"1"_s},          {u"Descricao_Tipo_Documento"_s, u"FS"_s},
            {u"Categoria"_s, u"Café"_s}, {u"Descricao_Produto"_s, u"Água"_s},
            {u"Referencia"_s, u"AG"_s},  {u"Total"_s, u"1,00"_s}};
        // One reply for report 1, which loads on opening, and one for the report chosen by its
        // chip. When report 1 itself is under test, the second reply stays unused.
        for (int i = 0; i < 2; ++i) {
            m_office->server().enqueue(ScriptedReply::text(tableReply({wrapping, brief, wrapping})),
                                       u"Mob:Pos.Report"_s);
        }
        // The long company name puts a wrapping line in the heading as well.
        open(session(u"Pastelaria e Confeitaria Doce Tradição do Bairro Alto, Lda"_s));
        m_screen->resize(window);
        QVERIFY(waitLoaded());
        if (report != u"1") {
            chip(report)->click();
            QVERIFY(waitLoaded());
        }
        const QImage shot = renderPage(m_screen.get(), window);
        if (report == u"4") {
            saveSnapshot(m_screen.get(), window,
                         u"report_4_%1x%2"_s.arg(window.width()).arg(window.height()));
        }
        ReportSheet* shown = sheet();
        const QRect viewport = shown->viewport()->rect();
        QVERIFY(shown->sheetRect().left() >= 0);
        QVERIFY(shown->sheetRect().right() <= viewport.right());
        // The picture is of the whole screen while the sheet's rectangles are in viewport
        // coordinates; adding this point turns one into the other.
        const QPoint origin = shown->viewport()->mapTo(m_screen.get(), QPoint());
        const QRgb paper = PosTheme::colour(PosTheme::Colour::surface).rgb();
        // True if each pixel of the area has exactly the paper colour, so even the faint edge of a
        // letter counts as ink.
        const auto blank = [&](const QRect& area) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (shot.pixel(origin + QPoint(x, y)) != paper) {
                        return false;
                    }
                }
            }
            return true;
        };
        const ReportSheetModel& model = shown->sheetModel();
        int checked = 0;
        for (int i = 0; i < model.rowCount(); ++i) {
            const QRect line = shown->visualRect(model.index(i));
            // The first line that reaches below the viewport ends the check, since its lower part
            // is not in the picture.
            if (line.bottom() > viewport.bottom()) {
                break;
            }
            // The padding is taken off at the left and right, so just the width where text may
            // stand is looked at.
            const QRect inner = shown->columnRect(line).adjusted(ReportSheetDelegate::kPadding, 0,
                                                                 -ReportSheetDelegate::kPadding, 0);
            QVERIFY2(i == 0 || blank(QRect(inner.left(), line.top(), inner.width(), 2)),
                     qPrintable(u"the line above line %1 runs into it"_s.arg(i)));
            const ReportSheetModel::Line kind = model.line(i);
            if (kind == ReportSheetModel::Line::company || kind == ReportSheetModel::Line::row ||
                kind == ReportSheetModel::Line::tableHeading) {
                // The bottom six pixel rows, from bottom - 5 to bottom, must hold some ink. If
                // they are empty, the line was given more height than its text fills, or its last
                // wrapped row was not drawn.
                QVERIFY2(!blank(QRect(inner.left(), line.bottom() - 5, inner.width(), 6)),
                         qPrintable(u"line %1 ends above its last wrapped row"_s.arg(i)));
                ++checked;
            }
        }
        // The company, the table's heading and at least its first row were in view.
        QVERIFY2(checked >= 3, qPrintable(QString::number(checked)));
    }

    // A report of thousands of rows is drawn with its first lines as soon as
    // it has come, and every drawing while its other rows come in shows the
    // lines it holds: the sheet is never an empty card. In the end it holds
    // every row, in the server's order, and its closing rule.
    void aLongReportIsNeverAnEmptySheet() {
        constexpr int kRows = 3000;
        QList<QList<std::pair<QString, QString>>> rows;
        for (int i = 0; i < kRows; ++i) {
            // Every fifth row has a long text, so the row heights can differ. The number in each
            // text makes it unique, and row 2999, not a multiple of five, ends the report as
            // "Fatura 2999".
            const QString type = i % 5 == 0 ? u"Fatura simplificada da loja do centro comercial "
                                              "da cidade, série %1"_s.arg(i)
                                            : u"Fatura %1"_s.arg(i);
            rows.append({{u"Descricao_Tipo_Documento"_s, type}, {u"Total"_s, QString::number(i)}});
        }
        m_office->server().enqueue(ScriptedReply::text(tableReply(rows)), u"Mob:Pos.Report"_s);
        open(session());
        QVERIFY(waitLoaded());
        ReportSheet* shown = sheet();
        const ReportSheetModel& model = shown->sheetModel();
        const QSize window(1280, 800);
        // Whether the picture shows the line that stands at the middle of the viewport.
        const auto drawsItsMiddle = [&] {
            const QImage shot = renderPage(m_screen.get(), window);
            const QRect viewport = shown->viewport()->rect();
            const QModelIndex middle = shown->indexAt(viewport.center());
            if (!middle.isValid()) {
                return false;
            }
            const QRect line = shown->columnRect(shown->visualRect(middle))
                                   .intersected(viewport)
                                   .translated(shown->viewport()->mapTo(m_screen.get(), QPoint()));
            return inked(shot, line);
        };
        // Checked before the loop below waits for more rows, so it concerns the lines held as soon
        // as loading ended.
        QVERIFY(drawsItsMiddle());
        // rowLine() turns a report row into its line in the model, where the heading lines come
        // first.
        QCOMPARE(model.line(model.rowLine(0)), ReportSheetModel::Line::row);
        QVERIFY2(inked(renderPage(m_screen.get(), window),
                       shown->columnRect(shown->visualRect(model.index(model.rowLine(0))))
                           .translated(shown->viewport()->mapTo(m_screen.get(), QPoint()))),
                 "the first row is not drawn");
        // As the rows come in, their last one is drawn wherever the sheet is scrolled to.
        while (!model.whole()) {
            // The count must grow in each round. If no more rows come, the wait fails the test
            // instead of letting the loop run forever.
            const qsizetype held = model.shownRows();
            POS_TRY_VERIFY(model.shownRows() > held);
            // The maximum grows with the rows, so half of it is worked out afresh and lands on a
            // different part of the sheet.
            shown->verticalScrollBar()->setValue(shown->verticalScrollBar()->maximum() / 2);
            QVERIFY2(drawsItsMiddle(), qPrintable(u"%1 rows held"_s.arg(model.shownRows())));
        }
        const QStringList drawn = sheetLines(ReportSheetModel::Line::row);
        QCOMPARE(drawn.size(), kRows);
        // The row count together with the first and the last row shows that nothing was dropped at
        // either end.
        QCOMPARE(drawn.first(), rows.first().first().second + u" | 0"_s);
        QCOMPARE(drawn.last(), u"Fatura %1 | %1"_s.arg(kRows - 1));
        QCOMPARE(model.line(model.rowCount() - 1), ReportSheetModel::Line::rule);
        shown->verticalScrollBar()->setValue(shown->verticalScrollBar()->maximum());
        QVERIFY(drawsItsMiddle());
    }

    // The widths are in characters with one space between columns: 31 + 1 + 10 = 42 on mm58 paper
    // and 36 + 1 + 11 = 48 on mm80. Heading and row are the full expected lines, with text columns
    // set left and the total set right.
    void printsTheReportAtThePrintersWidth_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("row");
        // Makes the expected row from a letter and a length per column: D 31 and T 10 give 31 Ds,
        // a space and 10 Ts, which is longRow() cut to its columns.
        const auto line = [](const QList<std::pair<QChar, int>>& cells) {
            QStringList parts;
            for (const auto& [c, n] : cells) {
                parts.append(QString(n, c));
            }
            return parts.join(u' ');
        };
        QTest::newRow("1 at 42") << u"1"_s << PrinterPaperSize::mm58 << QList<int>{31, 10}
                                 << u"Tipo de documento"_s.leftJustified(31) + u"      Total"_s
                                 << line({{u'D', 31}, {u'T', 10}});
        QTest::newRow("1 at 48") << u"1"_s << PrinterPaperSize::mm80 << QList<int>{36, 11}
                                 << u"Tipo de documento"_s.leftJustified(36) + u"       Total"_s
                                 << line({{u'D', 36}, {u'T', 11}});
        QTest::newRow("2 at 42") << u"2"_s << PrinterPaperSize::mm58 << QList<int>{18, 13, 9}
                                 << u"Tipo de documento  Pagamento         Total"_s
                                 << line({{u'D', 18}, {u'P', 13}, {u'T', 9}});
        QTest::newRow("2 at 48") << u"2"_s << PrinterPaperSize::mm80 << QList<int>{21, 15, 10}
                                 << u"Tipo de documento     Pagamento            Total"_s
                                 << line({{u'D', 21}, {u'P', 15}, {u'T', 10}});
        QTest::newRow("3 at 42") << u"3"_s << PrinterPaperSize::mm58 << QList<int>{14, 16, 10}
                                 << u"Documento      Categoria             Total"_s
                                 << line({{u'D', 14}, {u'C', 16}, {u'T', 10}});
        QTest::newRow("3 at 48") << u"3"_s << PrinterPaperSize::mm80 << QList<int>{16, 18, 12}
                                 << u"Documento        Categoria                 Total"_s
                                 << line({{u'D', 16}, {u'C', 18}, {u'T', 12}});
        // "Qtd." fills its four characters exactly here, so a single space follows it; at 48 the
        // column has five and two spaces follow. The expected row shows the description's E and
        // nothing of the reference.
        QTest::newRow("4 at 42") << u"4"_s << PrinterPaperSize::mm58 << QList<int>{4, 26, 10}
                                 << u"Qtd. Descrição/Referência            Total"_s
                                 << line({{u'Q', 4}, {u'E', 26}, {u'T', 10}});
        QTest::newRow("4 at 48") << u"4"_s << PrinterPaperSize::mm80 << QList<int>{5, 30, 11}
                                 << u"Qtd.  Descrição/Referência                 Total"_s
                                 << line({{u'Q', 5}, {u'E', 30}, {u'T', 11}});
    }

    void printsTheReportAtThePrintersWidth() {
        QFETCH(QString, report);
        QFETCH(PrinterPaperSize, paper);
        QFETCH(QList<int>, widths);
        QFETCH(QString, heading);
        QFETCH(QString, row);
        storePrinter(paper);
        const int w = paper == PrinterPaperSize::mm80 ? 48 : 42;
        // Two replies, because the click below asks again even when the report is 1, the one
        // already loaded on opening.
        m_office->server().enqueue(ScriptedReply::text(tableReply({longRow()})),
                                   u"Mob:Pos.Report"_s);
        m_office->server().enqueue(ScriptedReply::text(tableReply({longRow()})),
                                   u"Mob:Pos.Report"_s);
        PosReportState& state = open(session());
        QVERIFY(waitLoaded());
        chip(report)->click();
        QVERIFY(waitLoaded());
        // The sheet was drawn at 09:05:07; the paper says when it was printed.
        m_clock->set(QDateTime(QDate(2024, 5, 1), QTime(18, 30, 0)));
        printButton()->click();
        QVERIFY(state.printing());
        QVERIFY(!printButton()->isEnabled());
        QVERIFY(
            m_screen->findChild<QWidget*>(u"reportPrintProgress"_s)->isVisibleTo(m_screen.get()));
        QVERIFY(waitPrinted());
        QCOMPARE(m_notes, QStringList{u"Relatório enviado para impressão."_s});
        QVERIFY(printButton()->isEnabled());

        const QStringList printed = lastTicket(paper);
        const QString title = state.selectedReport().title;
        const QString rule(w, u'-');
        // Eleven lines: title, blank line, company, rule, tax number, POS, time and rule, then the
        // table's heading at index 8, the row at 9 and the closing rule.
        QCOMPARE(printed,
                 (QStringList{centred(title, w), QString(), centred(u"Loja de Teste"_s, w), rule,
                              centred(u"NIF : 509999999"_s, w), centred(u"POS"_s, w),
                              centred(u"2024-05-01 18:30:00"_s, w), rule, heading, row, rule}));
        // Checks the data table itself: the column widths plus one space between neighbours must
        // fill the paper, as in 18 + 13 + 9 + 2 = 42.
        int sum = 0;
        for (const int width : widths) {
            sum += width;
        }
        QCOMPARE(sum + widths.size() - 1, w);
        // Centring spelled out once without the helper: the title has 20 characters, so (42 - 20)
        // / 2 = 11 spaces, or (48 - 20) / 2 = 14.
        if (report == u"2") {
            QCOMPARE(printed[0], QString(w == 42 ? 11 : 14, u' ') + u"Resumo por pagamento"_s);
        }
    }

    void cutsAlignsAndKeepsWholeLines() {
        storePrinter(PrinterPaperSize::mm58);
        // Exactly as wide as the mm58 paper, so the company's name must be printed whole and
        // without padding.
        const QString wide = QString(42, u'L');
        m_office->server().enqueue(ScriptedReply::text(tableReply({})), u"Mob:Pos.Report"_s);
        // Same report data under other element names, Descricao, TP and Valor_Total, which the
        // report must read as well. It is queued second, so it answers the click on chip 2.
        m_office->server().enqueue(
            ScriptedReply::text(tableReply({{{u"Descricao"_s, u"ABCDEFGHIJKLMNOPQRST"_s},
                                             {u"TP"_s, u"Numerário"_s},
                                             {u"Valor_Total"_s, u"1234,50"_s}}})),
            u"Mob:Pos.Report"_s);
        PosReportState& state = open(session(wide));
        QVERIFY(waitLoaded());
        QCOMPARE(sheetLines(ReportSheetModel::Line::noResults), QStringList{u"Sem resultados."_s});
        QVERIFY(sheetLines(ReportSheetModel::Line::tableHeading).isEmpty());
        printButton()->click();
        QVERIFY(waitPrinted());
        // Without rows: the heading block, the one line of no results, the closing rule.
        QStringList printed = lastTicket(PrinterPaperSize::mm58);
        // Seven heading lines up to the time, then the rule, the text and the closing rule at
        // indexes 7 to 9. There is no table heading, on paper as on the sheet.
        QCOMPARE(printed.size(), 10);
        QCOMPARE(printed[2], wide);
        QCOMPARE(printed.mid(7),
                 (QStringList{QString(42, u'-'), u"Sem resultados."_s, QString(42, u'-')}));

        chip(u"2"_s)->click();
        QVERIFY(waitLoaded());
        QCOMPARE(state.rows().size(), 1);
        printButton()->click();
        QVERIFY(waitPrinted());
        printed = lastTicket(PrinterPaperSize::mm58);
        // With columns of 18, 13 and 9, the 20 letters are cut after R, the payment type is padded
        // to 13, and the total is pushed right by two spaces. Four spaces of padding, one between
        // columns and those two make the seven before the amount.
        QCOMPARE(printed.value(9), u"ABCDEFGHIJKLMNOPQR Numerário       1234,50"_s);
    }

    // No printer is stored here. The message must come alone, with no word of success after it, no
    // connection may reach the printer, and the sheet stays.
    void printerNotConfiguredShowsItsMessageAlone() {
        PosReportState& state = open(session());
        QVERIFY(waitLoaded());
        printButton()->click();
        QVERIFY(waitPrinted());
        QCOMPARE(m_notes, QStringList{u"Configure a impressora antes de imprimir."_s});
        QVERIFY(!state.printing());
        QCOMPARE(m_printer->connectionCount(), 0);
        QVERIFY(m_screen->findChild<QWidget*>(u"reportSheet"_s));
    }

    void printsTheReportPressedWhateverIsChosenMeanwhile() {
        storePrinter(PrinterPaperSize::mm80);
        QVERIFY(closeTwoSales());
        PosReportState& state = open(session());
        QVERIFY(waitLoaded());
        // Set after loading and before the click: the print then waits for its width on the manual
        // clock, which stands still until waitPrinted() moves it.
        m_holdWidth = true;
        printButton()->click();
        QVERIFY(state.printing());
        // The chips stay open while the printer answers; report 2 is chosen and shown.
        QVERIFY(chip(u"2"_s)->isEnabled());
        chip(u"2"_s)->click();
        // Report 2 comes in while the print is still held, because waitLoaded() does not move the
        // clock.
        QVERIFY(waitLoaded());
        QCOMPARE(state.selectedId(), u"2"_s);
        QVERIFY(waitPrinted());
        const QStringList printed = lastTicket(PrinterPaperSize::mm80);
        // Report 2 is on screen by now, but the paper must carry report 1: its title, its
        // two-column heading and its rows for FS and FT.
        QCOMPARE(printed.value(0).trimmed(), u"Resumo por documento"_s);
        QCOMPARE(printed.value(8), u"Tipo de documento"_s.leftJustified(36) + u"       Total"_s);
        QCOMPARE(printed.mid(9, 2), (QStringList{u"FS"_s.leftJustified(36) + u"        5.10"_s,
                                                 u"FT"_s.leftJustified(36) + u"        3.00"_s}));
    }
};

// The class has Q_OBJECT inside a source file, so the code moc generates for it has to be included
// after it, at the end of the file.
QTEST_MAIN(TstPosReportScreen)
#include "tst_pos_report_screen.moc"
