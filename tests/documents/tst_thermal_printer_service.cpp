#include "documents/thermal_printer_service.h"
#include "documents/thermal_ticket_builder.h"
#include "platform/memory_preference_store.h"
#include "platform/memory_runtime_permissions.h"
#include "support/backstop.h"
#include "support/esc_pos_decoder.h"
#include "support/manual_clock.h"
#include "support/stand_in_printer.h"
#include "support/task_outcome.h"
#include "support/test_printer_link.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The spelling under which the printer is paired. The settings hold the same address in lower case
// with dashes and outer spaces, so a job finds the printer only if the two are compared in a
// common form.
const QString kPrinterMac = QStringLiteral("AA:BB:CC:DD:EE:FF");

// The system clock's time, with pauses that end at once and are noted.
class NotingClock final : public Clock {
  public:
    // Durations in the order they were asked for, from both delay() and callAfter(). The clock
    // lives as long as the test object, so init() has to empty this list.
    QList<std::chrono::milliseconds> pauses;

    ClockReading now() const override { return SystemClock().now(); }
    // Ends without suspending: a pause of 1200 ms costs no time, and its length in the list is the
    // one trace it leaves.
    QCoro::Task<> delay(std::chrono::milliseconds duration) override {
        pauses.append(duration);
        co_return;
    }
    // Runs the action before returning, not later from the event loop. With a null context the
    // duration is still noted but the action is dropped.
    void callAfter(std::chrono::milliseconds duration, QObject* context,
                   std::function<void()> action) override {
        pauses.append(duration);
        if (context) {
            action();
        }
    }
};

// A job started without waiting for it: whether it has ended, and its error.
struct RunningJob {
    // Set after the error, so a test that sees true can read the final error.
    bool done = false;
    // Stays empty when the job succeeds, which is why tests compare it with QString().
    QString error;
};

// Both parameters are taken by value and so live in the coroutine's frame. The job and its state
// therefore last until the job ends, even though start() has returned long before.
QCoro::Task<> follow(QCoro::Task<> job, std::shared_ptr<RunningJob> state) {
    try {
        co_await std::move(job);
    } catch (const PosException& error) {
        // Only a PosException becomes an error text. Another exception type leaves the coroutine
        // before done is set, so the waiting test would see a job that does not end.
        state->error = error.userText();
    }
    state->done = true;
}

// Settings for a working Bluetooth printer. The outer spaces in name and address are deliberate
// test input: the expected messages show "Balcao" and "aa-bb-cc-dd-ee-ff" without them. No paper
// size is set, and tests that leave it so expect the 58 mm ticket.
AppConfig::Fields printerFields() {
    AppConfig::Fields fields;
    fields.server = QStringLiteral("pos.test");
    fields.printerType = PrinterType::bluetooth;
    fields.bluetoothPrinterName = QStringLiteral(" Balcao ");
    fields.bluetoothPrinterMac = QStringLiteral(" aa-bb-cc-dd-ee-ff ");
    return fields;
}

// An issued Portuguese document with everything the fiscal gate asks for.
PosInvoice fiscalInvoice() {
    PosInvoice invoice;
    invoice.company = {.name = QStringLiteral("Cafe Central Lda"),
                       .address = QStringLiteral("Rua Augusta 10, Lisboa"),
                       .vatNumber = QStringLiteral("509999999")};
    invoice.customer = {.name = QStringLiteral("Joana Silva"),
                        .vatNumber = QStringLiteral("123456789")};
    invoice.items = {{.reference = QStringLiteral("CAF"),
                      .description = QStringLiteral("Caf\u00E9"),
                      .quantity = QStringLiteral("2"),
                      .unitPrice = QStringLiteral("0,80"),
                      .vatRate = QStringLiteral("23"),
                      .lineTotal = QStringLiteral("1,60")}};
    invoice.taxSummary = {{.rate = QStringLiteral("23,00"),
                           .base = QStringLiteral("1,30"),
                           .vatAmount = QStringLiteral("0,30")}};
    invoice.title = QStringLiteral("FATURA SIMPLIFICADA");
    invoice.documentType = QStringLiteral("FS");
    invoice.number = QStringLiteral("12");
    invoice.uniqueId = QStringLiteral("FS A/12");
    invoice.date = QDateTime(QDate(2026, 12, 16), QTime(10, 30));
    invoice.grossSubtotal = QStringLiteral("1,30");
    invoice.netSubtotal = QStringLiteral("1,30");
    invoice.discounts = QStringLiteral("0,00");
    invoice.serviceFee = QStringLiteral("0,00");
    invoice.taxes = QStringLiteral("0,30");
    invoice.total = QStringLiteral("1,60");
    invoice.atcud = QStringLiteral("JFQ3XY-12");
    // Repeats values set above: both VAT numbers, the date as 20261216, the unique id, the ATCUD
    // and the total, here with a decimal point instead of a comma. A change to one of those fields
    // belongs here too.
    invoice.qrText = QStringLiteral(
        "A:509999999*B:123456789*C:PT*D:FS*E:N*F:20261216*G:FS A/12*H:JFQ3XY-12*O:1.60*Q:abcd");
    invoice.footer = QStringLiteral("Obrigado pela sua visita");
    return invoice;
}

// Pads with dots to 42 characters, the text width expected for 58 mm paper. "Linha 1 do relatorio"
// has 20 characters and gets 22 dots, so the ticket's size grows predictably with the count.
QStringList reportLines(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        lines.append(QStringLiteral("Linha %1 do relatorio").arg(i + 1).leftJustified(42, u'.'));
    }
    return lines;
}

// The trimmed texts a printer shows for the stream, without fed lines and the cut.
QStringList printedTexts(const QByteArray& bytes, PrinterPaperSize paper) {
    QStringList texts;
    for (const PrintedLine& line : EscPosDecoder::decode(bytes, paper)) {
        if (line.kind == PrintedLine::Kind::text && !line.isEmptyText()) {
            // Trimming drops the spaces that align a line on the paper, so callers compare wording
            // and inner spacing, not placement.
            texts.append(line.text().trimmed());
        }
    }
    return texts;
}

// The link's log for a job that succeeds. Tests address it by position: the first five entries
// reach the connection, and entry 6 holds a %1 for the ticket's byte count, which must be filled
// in before comparing. Adding or moving a step shifts those positions.
const QStringList kWholeJob{
    "permission", "bluetooth on", "disconnect", "paired",    "connect AA:BB:CC:DD:EE:FF",
    "status",     "write %1",     "status",     "disconnect"};

// One value for one way a job can go wrong. A new value needs a case in apply() to bring the
// situation about and a row in failures_data() with its error and log.
enum class Setup {
    NoConfiguration,
    UnreadableRecord,
    NoBluetoothAddress,
    IpPrinter,
    PermissionRefusedOnRequest,
    LinkPermissionRefused,
    BluetoothOff,
    NothingPaired,
    OtherDevicesPaired,
    ConnectionRefused,
    NoPrinterName,
    ClosedBeforeReading,
    MissingAtPermission,
    MissingAtBluetoothOn,
    MissingAtFirstDisconnect,
    MissingAtPaired,
    MissingAtConnect,
    MissingAtStatus,
    MissingAtWrite,
    MissingEverywhere,
    FirstDisconnectFails,
    FinalDisconnectFailsAfterFailure,
};

}  // namespace

// Makes the type usable as a test data column and in QFETCH. The macro has to stand at global
// scope, hence after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(StandInPrinter::Behaviour)
Q_DECLARE_METATYPE(PosDocumentLanguage)

class TestThermalPrinterService : public QObject {
    Q_OBJECT

  private:
    // Shared, because store() and service() each create their own ConfigService: settings saved
    // through one are seen by the other only through this common store.
    std::shared_ptr<MemoryPreferenceStore> m_store;
    std::unique_ptr<StandInPrinter> m_printer;
    // Built on top of m_printer, so it is declared after it and is destroyed before it.
    std::unique_ptr<TestPrinterLink> m_link;
    MemoryRuntimePermissions m_permissions;
    NotingClock m_clock;

    // Returns a new service, which is gone at the end of the statement that starts a job, while
    // the job may still be suspended. A job must therefore not lean on the service object, and
    // jobs started from two calls have to queue up although they come from different services.
    ThermalPrinterService service() {
        return ThermalPrinterService(ConfigService(m_store), *m_link, m_permissions);
    }

    // Waits for the save to finish, so a job started on the next line finds the settings in place.
    void store(const AppConfig::Fields& fields) {
        POS_AWAIT(ConfigService(m_store).save(AppConfig(fields)));
    }

    // The state is owned jointly by the caller and the running coroutine. If a check fails and the
    // test returns early, a job that is still under way writes into memory that is still alive.
    std::shared_ptr<RunningJob> start(QCoro::Task<> job) {
        auto state = std::make_shared<RunningJob>();
        follow(std::move(job), state);
        return state;
    }

    // Must run after init() and before the job starts. Most cases change the fields, link or
    // printer and break, so that the settings are saved at the end; the two cases that return
    // early are those where saving would undo the setup.
    void apply(Setup setup) {
        AppConfig::Fields fields = printerFields();
        using Op = TestPrinterLink::Operation;
        switch (setup) {
            case Setup::NoConfiguration:
                return;
            case Setup::UnreadableRecord:
                // A JSON array where the settings record is expected. It is written to the store
                // directly, and saving the fields afterwards would replace it with a readable
                // record.
                m_store->setString(ConfigService::kStorageKey, QStringLiteral("[\"pos.test\"]"));
                return;
            case Setup::NoBluetoothAddress:
                // Blank rather than absent. The IP address set beside it must not count, because
                // the printer type is still Bluetooth: the row expects the message for a missing
                // configuration.
                fields.bluetoothPrinterMac = QStringLiteral("   ");
                fields.printerIp = QStringLiteral("192.0.2.7");
                break;
            case Setup::IpPrinter:
                fields.printerType = PrinterType::ip;
                fields.printerIp = QStringLiteral("192.0.2.7");
                break;
            case Setup::PermissionRefusedOnRequest:
                // Scanning is withheld at first so that the service has to ask. The answer then
                // grants scanning but refuses connecting, so a job that looked at one of the two
                // alone could go on wrongly.
                m_permissions.scanGranted = false;
                m_permissions.answer = {.connectGranted = false, .scanGranted = true};
                break;
            case Setup::LinkPermissionRefused:
                // The runtime permissions are left as they are, so it is the link itself that
                // keeps saying no, even after a request.
                m_link->permissionGranted = false;
                break;
            case Setup::BluetoothOff:
                m_link->bluetoothOn = false;
                break;
            case Setup::NothingPaired:
                m_link->paired.clear();
                break;
            case Setup::OtherDevicesPaired:
                // Neither address is the configured one. The list's order matters, since the
                // expected message names the devices in it.
                m_link->paired = {{"MTP-II", "11:22:33:44:55:66"},
                                  {"Cozinha", "11:22:33:44:55:77"}};
                break;
            case Setup::ConnectionRefused:
                m_printer->setBehaviour(StandInPrinter::Behaviour::Refuse);
                break;
            case Setup::NoPrinterName:
                // The refusal is needed as well: the printer's name appears in the connection
                // error, and the missing name shows in its wording, "impressora Bluetooth" instead
                // of "impressora Balcao".
                fields.bluetoothPrinterName.reset();
                m_printer->setBehaviour(StandInPrinter::Behaviour::Refuse);
                break;
            case Setup::ClosedBeforeReading:
                m_printer->setBehaviour(StandInPrinter::Behaviour::CloseBeforeReading);
                break;
            case Setup::MissingAtPermission:
                m_link->unavailableAt = {Op::Permission};
                break;
            case Setup::MissingAtBluetoothOn:
                m_link->unavailableAt = {Op::BluetoothOn};
                break;
            case Setup::MissingAtFirstDisconnect:
                // Hits the closing disconnect as well as the first one, so the row also shows that
                // the second failure does not replace the first error.
                m_link->unavailableAt = {Op::Disconnect};
                break;
            case Setup::MissingAtPaired:
                m_link->unavailableAt = {Op::Paired};
                break;
            case Setup::MissingAtConnect:
                m_link->unavailableAt = {Op::Connect};
                break;
            case Setup::MissingAtStatus:
                m_link->unavailableAt = {Op::Status};
                break;
            case Setup::MissingAtWrite:
                m_link->unavailableAt = {Op::Write};
                break;
            case Setup::MissingEverywhere:
                m_link->unavailableAt = {Op::Permission, Op::BluetoothOn, Op::Disconnect,
                                         Op::Paired,     Op::Connect,     Op::Status,
                                         Op::Write};
                break;
            case Setup::FirstDisconnectFails:
                // Counts disconnects from 1: the first comes before the lookup of paired devices,
                // the second ends the job.
                m_link->failingDisconnects = {1};
                break;
            case Setup::FinalDisconnectFailsAfterFailure:
                m_link->failingDisconnects = {2};
                m_printer->setBehaviour(StandInPrinter::Behaviour::Refuse);
                break;
        }
        store(fields);
    }

  private slots:
    // QtTest calls this before each test function and each data row, so nothing a row changes in
    // the store, printer, link or permissions reaches the next one.
    void init() {
        Clock::setInstance(&m_clock);
        m_clock.pauses.clear();
        m_store = std::make_shared<MemoryPreferenceStore>();
        m_printer = std::make_unique<StandInPrinter>();
        // The printer has to be listening before the link is built on it. A failure returns here
        // and leaves the link unset.
        QVERIFY(m_printer->start());
        m_link = std::make_unique<TestPrinterLink>(*m_printer);
        // The configured printer stands second, so a job that simply took the first paired device
        // would log the wrong address.
        m_link->paired = {{"Cozinha", "11:22:33:44:55:77"}, {"Balcao", kPrinterMac}};
        m_permissions = MemoryRuntimePermissions();
    }

    void cleanup() {
        // QtTest also runs this after a failed test, so a clock that a test installed itself does
        // not stay in place when the test returns early.
        Clock::setInstance(nullptr);
        // The link goes before the printer it was built on.
        m_link.reset();
        m_printer.reset();
        // The link lets its sockets go later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void textJobWritesTheBuiltTicket_data() {
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::newRow("58 mm") << PrinterPaperSize::mm58;
        QTest::newRow("80 mm") << PrinterPaperSize::mm80;
    }

    // The expected bytes come from the same builder the test calls directly, so equality shows
    // that the job sends the ticket once and unchanged. Decoding the received bytes then checks
    // that the text itself, with its accented letter, can be read back.
    void textJobWritesTheBuiltTicket() {
        QFETCH(PrinterPaperSize, paper);
        AppConfig::Fields fields = printerFields();
        fields.printerPaperSize = paper;
        store(fields);
        const QStringList lines{"RELATORIO DE VENDAS", "Café  2  3,00", "Total  3,00"};

        const auto job = start(service().printTextLines(lines));
        POS_TRY_VERIFY(job->done);

        QCOMPARE(job->error, QString());
        const QByteArray ticket = ThermalTicketBuilder::_buildTextTicket(lines, paper);
        POS_TRY_COMPARE(m_printer->received(), QList<QByteArray>{ticket});
        QCOMPARE(printedTexts(m_printer->received().constFirst(), paper), lines);
        QStringList expected = kWholeJob;
        // Entry 6 is "write %1"; the number is the ticket's size in bytes, not its count of
        // characters.
        expected[6] = expected[6].arg(ticket.size());
        QCOMPARE(m_link->log, expected);
        // 500 ms follow the first disconnect and 1200 ms follow the write;
        // linkStepsAndPausesInOrder() pins down those places.
        QCOMPARE(m_clock.pauses, (QList<std::chrono::milliseconds>{500ms, 1200ms}));
    }

    void fiscalInvoiceJobWritesTheBuiltTicket_data() {
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::newRow("58 mm") << PrinterPaperSize::mm58
                               << PosDocumentLanguage(PosDocumentLanguage::none);
        QTest::newRow("80 mm, English beside")
            << PrinterPaperSize::mm80 << PosDocumentLanguage(PosDocumentLanguage::enGb);
    }

    void fiscalInvoiceJobWritesTheBuiltTicket() {
        QFETCH(PrinterPaperSize, paper);
        QFETCH(PosDocumentLanguage, language);
        AppConfig::Fields fields = printerFields();
        fields.printerPaperSize = paper;
        store(fields);
        const PosInvoice invoice = fiscalInvoice();

        const auto job = start(service().printInvoice(invoice, language));
        POS_TRY_VERIFY(job->done);

        QCOMPARE(job->error, QString());
        POS_TRY_COMPARE(
            m_printer->received(),
            QList<QByteArray>{ThermalTicketBuilder::_buildInvoiceTicket(invoice, paper, language)});
        const QList<PrintedLine> printed =
            EscPosDecoder::decode(m_printer->received().constFirst(), paper);
        const QStringList texts = printedTexts(m_printer->received().constFirst(), paper);
        QVERIFY2(texts.contains(QStringLiteral("FATURA SIMPLIFICADA")),
                 qPrintable(texts.join(u'\n')));
        QVERIFY(std::any_of(texts.cbegin(), texts.cend(),
                            [](const QString& text) { return text.contains(u"Caf\u00E9"); }));
        QVERIFY(texts.contains(QStringLiteral("TOTAL 1,60 EUR")));
        const auto qr = std::find_if(printed.cbegin(), printed.cend(), [](const PrintedLine& line) {
            return line.kind == PrintedLine::Kind::qrCode;
        });
        QVERIFY(qr != printed.cend());
        // The code's content is compared as Latin-1 bytes and must be the invoice's text without
        // additions.
        QCOMPARE(qr->qrData, invoice.qrText->toLatin1());
        QCOMPARE(printed.constLast().kind, PrintedLine::Kind::cut);
        // Compares the number of steps only, as the write entry would need the byte count filled
        // in.
        QCOMPARE(m_link->log.size(), kWholeJob.size());
    }

    // An invoice that fails the fiscal check must be stopped before settings, link or printer are
    // touched.
    void fiscalGateStopsTheJobFirst() {
        store(printerFields());
        // Were the settings read, the broken store would say so instead.
        m_store->failReads = true;
        PosInvoice invoice = fiscalInvoice();
        // One missing field is enough: the rest of the invoice is complete, so the refusal can be
        // put down to the customer's name.
        invoice.customer.name.clear();

        const auto job = start(service().printInvoice(invoice, PosDocumentLanguage::none));
        POS_TRY_VERIFY(job->done);

        QVERIFY2(job->error.startsWith(QStringLiteral("Bad state: Impressao fiscal bloqueada")),
                 qPrintable(job->error));
        QVERIFY(m_link->log.isEmpty());
        QCOMPARE(m_printer->connectionCount(), 0);
    }

    // Checks the order of two failures for an IP printer: a printable invoice gets as far as the
    // refusal of the printer type, an unprintable one fails before it.
    void ipPrinterBuildsTheTicketThenRefuses() {
        AppConfig::Fields fields = printerFields();
        fields.printerType = PrinterType::ip;
        fields.printerIp = QStringLiteral("192.0.2.7");
        store(fields);

        const auto refused =
            start(service().printInvoice(fiscalInvoice(), PosDocumentLanguage::none));
        POS_TRY_VERIFY(refused->done);
        QCOMPARE(
            refused->error,
            QStringLiteral("Exception: Impressao por IP ainda nao esta implementada. Configure "
                           "uma impressora Bluetooth para imprimir agora."));
        // The closing disconnect runs although nothing was connected, which marks that the job had
        // reached the link stage.
        QCOMPARE(m_link->log, QStringList{"disconnect"});

        // A ticket that cannot be built fails before the printer type is looked at.
        m_link->log.clear();
        PosInvoice unprintable = fiscalInvoice();
        // The accented letter can be printed, as the other invoice shows; the check mark is what
        // the ticket cannot hold.
        unprintable.items[0].description = QStringLiteral("Caf\u00E9 \u2713");
        const auto failed = start(service().printInvoice(unprintable, PosDocumentLanguage::none));
        POS_TRY_VERIFY(failed->done);
        QVERIFY2(failed->error.startsWith(QStringLiteral("Exception: A impressora nao imprime")),
                 qPrintable(failed->error));
        // Not even the closing disconnect is logged, unlike the refusal above: the failure came
        // earlier.
        QVERIFY(m_link->log.isEmpty());
    }

    // With a clock that moves only when told to, each pause can be held open and the log inspected
    // just before and just after it ends.
    void linkStepsAndPausesInOrder() {
        ManualClock manual;
        Clock::setInstance(&manual);
        store(printerFields());
        const QStringList lines{"Uma linha"};
        const int size =
            ThermalTicketBuilder::_buildTextTicket(lines, PrinterPaperSize::mm58).size();

        const auto job = start(service().printTextLines(lines));

        // No event loop runs between the start and this check, so the job gets through its first
        // three steps and into the pause within the call itself.
        QCOMPARE(m_link->log, kWholeJob.mid(0, 3));
        QCOMPARE(manual.pendingDelays(), 1);
        manual.advance(499ms);
        // At 499 ms the job must still be waiting; one more millisecond lets it go on to the
        // lookup.
        QCOMPARE(m_link->log.size(), 3);
        manual.advance(1ms);
        POS_TRY_COMPARE(m_link->log.size(), 7);
        QCOMPARE(m_link->log.mid(3), (QStringList{"paired", "connect AA:BB:CC:DD:EE:FF", "status",
                                                  QStringLiteral("write %1").arg(size)}));
        // The second pause must have begun before time is moved, otherwise the advance would not
        // count towards it.
        POS_TRY_COMPARE(manual.pendingDelays(), 1);
        manual.advance(1199ms);
        QCOMPARE(m_link->log.size(), 7);
        QVERIFY(!job->done);
        manual.advance(1ms);
        POS_TRY_VERIFY(job->done);
        QCOMPARE(m_link->log.mid(7), (QStringList{"status", "disconnect"}));
        QCOMPARE(job->error, QString());
        QCOMPARE(m_printer->received().size(), 1);
        // The manual clock is a local variable, so it must not remain installed once the function
        // returns.
        Clock::setInstance(&m_clock);
    }

    void failures_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("log");

        const QString notConfigured =
            QStringLiteral("Exception: Configure a impressora antes de imprimir.");
        const QString missing = QStringLiteral(
            "Exception: Plugin de impressao Bluetooth nao carregado. Feche o app, desinstale do "
            "celular e instale novamente; depois abra o app.");
        const QString refused = QStringLiteral(
            "Exception: Nao foi possivel conectar na impressora Balcao (AA:BB:CC:DD:EE:FF). "
            "Verifique se ela esta ligada, pareada e sem outro app conectado.");
        // Permission, Bluetooth check, first disconnect, lookup and connect: the steps shared by
        // failures at or after the connection.
        const QStringList upToConnect = kWholeJob.mid(0, 5);

        QTest::newRow("no configuration")
            << Setup::NoConfiguration << notConfigured << QStringList();
        QTest::newRow("unreadable record")
            << Setup::UnreadableRecord << notConfigured << QStringList();
        QTest::newRow("Bluetooth printer without address")
            << Setup::NoBluetoothAddress << notConfigured << QStringList();
        QTest::newRow("IP printer")
            << Setup::IpPrinter
            << QStringLiteral(
                   "Exception: Impressao por IP ainda nao esta implementada. Configure "
                   "uma impressora Bluetooth para imprimir agora.")
            << QStringList{"disconnect"};
        const QString permission = QStringLiteral(
            "Exception: Permissao Bluetooth nao autorizada. Autorize a permissao do app nas "
            "configuracoes do Android.");
        QTest::newRow("permission refused on request")
            << Setup::PermissionRefusedOnRequest << permission
            << QStringList{"permission", "disconnect"};
        // Two permission entries: the link is asked again after the request was granted. In the
        // row before, the refused request ends the job without a second check.
        QTest::newRow("link permission refused after granting")
            << Setup::LinkPermissionRefused << permission
            << QStringList{"permission", "permission", "disconnect"};
        QTest::newRow("Bluetooth off")
            << Setup::BluetoothOff
            << QStringLiteral(
                   "Exception: Bluetooth desligado. Ative o Bluetooth e tente novamente.")
            << QStringList{"permission", "bluetooth on", "disconnect"};
        // The message quotes the address as configured, trimmed but not rewritten, because there
        // is no paired device whose spelling could be used. Connection errors show the paired
        // spelling instead.
        QTest::newRow("nothing paired")
            << Setup::NothingPaired
            << QStringLiteral(
                   "Exception: Impressora configurada (aa-bb-cc-dd-ee-ff) nao "
                   "encontrada nos dispositivos pareados. Pareados: nenhum.")
            << QStringList{"permission", "bluetooth on", "disconnect", "paired", "disconnect"};
        QTest::newRow("other devices paired")
            << Setup::OtherDevicesPaired
            << QStringLiteral(
                   "Exception: Impressora configurada (aa-bb-cc-dd-ee-ff) nao "
                   "encontrada nos dispositivos pareados. Pareados: MTP-II "
                   "(11:22:33:44:55:66), Cozinha (11:22:33:44:55:77).")
            << QStringList{"permission", "bluetooth on", "disconnect", "paired", "disconnect"};
        QTest::newRow("connection refused, in the paired spelling")
            << Setup::ConnectionRefused << refused << upToConnect + QStringList{"disconnect"};
        QTest::newRow("no printer name")
            << Setup::NoPrinterName
            << QStringLiteral(
                   "Exception: Nao foi possivel conectar na impressora Bluetooth "
                   "(AA:BB:CC:DD:EE:FF). Verifique se ela esta ligada, pareada e sem "
                   "outro app conectado.")
            << upToConnect + QStringList{"disconnect"};
        // The connection itself succeeds here; it is the status check before the write that finds
        // it closed, so nothing is written.
        QTest::newRow("closed before reading")
            << Setup::ClosedBeforeReading
            << QStringLiteral("Exception: A conexao Bluetooth nao ficou ativa apos conectar.")
            << upToConnect + QStringList{"status", "disconnect"};
        QTest::newRow("link missing at the permission")
            << Setup::MissingAtPermission << missing << QStringList{"permission", "disconnect"};
        QTest::newRow("link missing at the Bluetooth check")
            << Setup::MissingAtBluetoothOn << missing
            << QStringList{"permission", "bluetooth on", "disconnect"};
        QTest::newRow("link missing at the first disconnection")
            << Setup::MissingAtFirstDisconnect << missing
            << QStringList{"permission", "bluetooth on", "disconnect", "disconnect"};
        QTest::newRow("link missing at the lookup")
            << Setup::MissingAtPaired << missing
            << QStringList{"permission", "bluetooth on", "disconnect", "paired", "disconnect"};
        QTest::newRow("link missing at the connection")
            << Setup::MissingAtConnect << missing << upToConnect + QStringList{"disconnect"};
        QTest::newRow("link missing at the status")
            << Setup::MissingAtStatus << missing
            << upToConnect + QStringList{"status", "disconnect"};
        QTest::newRow("link missing at the write")
            << Setup::MissingAtWrite << missing
            << upToConnect + QStringList{"status", QStringLiteral("write %1"), "disconnect"};
        // The job stops at the first step, and the closing disconnect, which is unavailable too,
        // does not change the error.
        QTest::newRow("link missing everywhere")
            << Setup::MissingEverywhere << missing << QStringList{"permission", "disconnect"};
        QTest::newRow("first disconnection fails")
            << Setup::FirstDisconnectFails
            << QStringLiteral("Exception: ") + TestPrinterLink::kDisconnectFailure
            << QStringList{"permission", "bluetooth on", "disconnect", "disconnect"};
        // Both the connection and the closing disconnect fail, and the user has to be told of the
        // first, as that is the cause.
        QTest::newRow("final disconnection fails after a failure")
            << Setup::FinalDisconnectFailsAfterFailure << refused
            << upToConnect + QStringList{"disconnect"};
    }

    // Runs one row: apply() creates the situation, a one-line text job meets it, and error, log,
    // connections and permission requests are compared.
    void failures() {
        QFETCH(Setup, setup);
        QFETCH(QString, error);
        QFETCH(QStringList, log);
        apply(setup);
        const QStringList lines{"Uma linha"};

        const auto job = start(service().printTextLines(lines));
        POS_TRY_VERIFY(job->done);

        QCOMPARE(job->error, error);
        const int size =
            ThermalTicketBuilder::_buildTextTicket(lines, PrinterPaperSize::mm58).size();
        // The table cannot know the ticket's size, so its write entries carry a %1 that is filled
        // in here.
        for (QString& entry : log) {
            if (entry.startsWith(u"write")) {
                entry = entry.arg(size);
            }
        }
        QCOMPARE(m_link->log, log);
        // Status is logged after a successful connect, so a log without it means the printer must
        // not have seen a connection.
        if (!log.contains(QStringLiteral("status"))) {
            QCOMPARE(m_printer->connectionCount(), 0);
        }
        // Asking for permissions is expected exactly once in the two setups where they are lacking
        // and not at all elsewhere, so users with granted permissions see no prompt.
        QCOMPARE(m_permissions.requests,
                 setup == Setup::PermissionRefusedOnRequest || setup == Setup::LinkPermissionRefused
                     ? 1
                     : 0);
    }

    // The counterpart to the refused request: scanning is lacking at the start, the default answer
    // grants it, and the same job goes on to print.
    void permissionGrantedOnRequestPrints() {
        store(printerFields());
        m_permissions.scanGranted = false;
        const auto job = start(service().printTextLines({"Uma linha"}));
        POS_TRY_VERIFY(job->done);
        QCOMPARE(job->error, QString());
        QCOMPARE(m_permissions.requests, 1);
        QCOMPARE(m_printer->received().size(), 1);
    }

    // Once the ticket is written, a failing second disconnect must not turn the job into an error,
    // since that would suggest that nothing was printed.
    void failedFinalDisconnectionKeepsThePrint() {
        store(printerFields());
        m_link->failingDisconnects = {2};
        const QStringList lines{"Fatura impressa uma vez"};
        const auto job = start(service().printTextLines(lines));
        POS_TRY_VERIFY(job->done);
        QCOMPARE(job->error, QString());
        POS_TRY_COMPARE(m_printer->received(),
                        QList<QByteArray>{
                            ThermalTicketBuilder::_buildTextTicket(lines, PrinterPaperSize::mm58)});
        QCOMPARE(m_link->log.constLast(), QStringLiteral("disconnect"));
    }

    void lineWidthFollowsThePaper_data() {
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::addColumn<int>("width");
        QTest::newRow("80 mm") << PrinterPaperSize::mm80 << 48;
        QTest::newRow("58 mm") << PrinterPaperSize::mm58 << 42;
    }

    void lineWidthFollowsThePaper() {
        QFETCH(PrinterPaperSize, paper);
        QFETCH(int, width);
        AppConfig::Fields fields = printerFields();
        fields.printerPaperSize = paper;
        store(fields);
        // The width is expected in characters, 48 on 80 mm and 42 on 58 mm. The empty log below
        // shows that asking for it reads settings without touching the link.
        QCOMPARE(awaitOutcome(service().configuredTextLineWidth()).value, width);
        QVERIFY(m_link->log.isEmpty());
    }

    void lineWidthNeedsAConfiguredPrinter() {
        AppConfig::Fields fields = printerFields();
        // Blank text counts as no address, so there is no value at all rather than a default
        // width.
        fields.bluetoothPrinterMac = QStringLiteral("  ");
        store(fields);
        const TaskOutcome<int> outcome = awaitOutcome(service().configuredTextLineWidth());
        QCOMPARE(outcome.value, std::nullopt);
        QCOMPARE(outcome.error,
                 QStringLiteral("Exception: Configure a impressora antes de imprimir."));
    }

    void jobsStartedTogetherPrintOneAfterTheOther() {
        store(printerFields());
        // 400 lines of 42 characters make 16,800 characters before printer commands, which gives
        // the second job ample chance to push in while the first is writing.
        const QStringList first = reportLines(400);
        const QStringList second{"Segundo talao"};

        const auto one = start(service().printTextLines(first));
        const auto two = start(service().printTextLines(second));
        POS_TRY_VERIFY(one->done && two->done);

        QCOMPARE(one->error, QString());
        QCOMPARE(two->error, QString());
        POS_TRY_COMPARE(
            m_printer->received(),
            (QList<QByteArray>{
                ThermalTicketBuilder::_buildTextTicket(first, PrinterPaperSize::mm58),
                ThermalTicketBuilder::_buildTextTicket(second, PrinterPaperSize::mm58)}));
        // The second job touched the link only after the first had let it go.
        QCOMPARE(m_link->log.size(), 2 * kWholeJob.size());
        // With nine steps a job, the log has 18 entries: entry 8 is the first job's last and entry
        // 9 the second job's first.
        QCOMPARE(m_link->log.at(kWholeJob.size() - 1), QStringLiteral("disconnect"));
        QCOMPARE(m_link->log.at(kWholeJob.size()), QStringLiteral("permission"));
    }

    void ticketIsWrittenOnlyWhenThePrinterTookItAll_data() {
        QTest::addColumn<bool>("large");
        QTest::addColumn<StandInPrinter::Behaviour>("behaviour");
        QTest::addColumn<int>("readLimit");
        QTest::addColumn<int>("taken");

        using Behaviour = StandInPrinter::Behaviour;
        // -1: the whole ticket.
        QTest::newRow("short ticket, printer stops reading")
            << false << Behaviour::StopReading << 0 << 0;
        QTest::newRow("short ticket, printer closes after 100 bytes")
            << false << Behaviour::CloseAfterReading << 100 << 100;
        QTest::newRow("long ticket, printer stops reading")
            << true << Behaviour::StopReading << 0 << 0;
        QTest::newRow("long ticket, printer closes after 600 bytes")
            << true << Behaviour::CloseAfterReading << 600 << 600;
        QTest::newRow("long ticket, printer closes as it ends")
            << true << Behaviour::CloseAfterReading << -1 << -1;
    }

    void ticketIsWrittenOnlyWhenThePrinterTookItAll() {
        QFETCH(bool, large);
        QFETCH(StandInPrinter::Behaviour, behaviour);
        QFETCH(int, readLimit);
        QFETCH(int, taken);
        AppConfig::Fields fields = printerFields();
        fields.printerPaperSize = PrinterPaperSize::mm80;
        store(fields);
        // A receipt of ten lines, past 2 kB.
        PosInvoice invoice = fiscalInvoice();
        // Nine copies join the one existing item, making ten. The totals are left as they were,
        // since this test looks at bytes, not sums.
        for (int i = 0; i < 9; ++i) {
            invoice.items.append(invoice.items.constFirst());
        }
        const QStringList lines{"RELATORIO DE VENDAS 16/12/2026", "Cafe           2        1,60",
                                "Agua           1        0,90", "Total                   2,50"};
        const QByteArray ticket =
            large ? ThermalTicketBuilder::_buildInvoiceTicket(invoice, PrinterPaperSize::mm80,
                                                              PosDocumentLanguage::none)
                  : ThermalTicketBuilder::_buildTextTicket(lines, PrinterPaperSize::mm80);
        // A limit of -1 cannot be written as a number in the table because the ticket's size is
        // known only here.
        m_printer->setBehaviour(behaviour, readLimit < 0 ? ticket.size() : readLimit);
        // A printer that stops reading gives no signal of its own, so this limit is what bounds
        // the wait in those rows.
        m_link->writeLimit = 500ms;

        const auto job = start(large ? service().printInvoice(invoice, PosDocumentLanguage::none)
                                     : service().printTextLines(lines));
        POS_TRY_VERIFY(job->done);

        QCOMPARE(
            job->error,
            QStringLiteral("Exception: A conexao abriu, mas o envio dos bytes ESC/POS falhou."));
        QCOMPARE(m_printer->connectionCount(), 1);
        QCOMPARE(m_printer->received().constFirst().size(), taken < 0 ? ticket.size() : taken);
        // What did arrive must be the ticket's beginning, byte for byte: with a limit of 100, its
        // first 100 bytes.
        QCOMPARE(m_printer->received().constFirst(), ticket.left(m_printer->received()[0].size()));
        QCOMPARE(m_link->log.constLast(), QStringLiteral("disconnect"));
    }

    // The first job hangs in its write while a second waits behind it. When the limit ends the
    // first, the link must be released so that the second can print.
    void stalledWriteEndsAtTheLimitAndFreesTheLink() {
        store(printerFields());
        m_printer->setBehaviour(StandInPrinter::Behaviour::StopReading);
        m_link->writeLimit = 300ms;
        // Far more than the socket's send buffer holds: some of it never
        // leaves the process.
        const QStringList longReport = reportLines(40000);
        const QStringList next{"Depois do papel"};

        QElapsedTimer elapsed;
        elapsed.start();
        const auto stalled = start(service().printTextLines(longReport));
        const auto waiting = start(service().printTextLines(next));
        // The first connection must exist before the behaviour is switched below. Switching
        // earlier would let the printer read the long report, and nothing would stall.
        POS_TRY_COMPARE(m_printer->connectionCount(), 1);
        m_printer->setBehaviour(StandInPrinter::Behaviour::Read);
        // The printer never reads this connection: only the write's limit ends it.
        POS_TRY_VERIFY(stalled->done);
        // Qt's coarse timers may fire up to 5 % early, and either clock may
        // round its millisecond down.
        QVERIFY2(elapsed.elapsed() >= 280, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(
            stalled->error,
            QStringLiteral("Exception: A conexao abriu, mas o envio dos bytes ESC/POS falhou."));

        POS_TRY_VERIFY(waiting->done);
        QCOMPARE(waiting->error, QString());
        // The stalled connection has an entry of its own, so the second job's ticket is at index
        // 1.
        QCOMPARE(m_printer->received().size(), 2);
        POS_TRY_COMPARE(m_printer->received().at(1),
                        ThermalTicketBuilder::_buildTextTicket(next, PrinterPaperSize::mm58));
    }

    void connectionThatNeverComesUpEndsAtTheLimit() {
        store(printerFields());
        m_printer->setBehaviour(StandInPrinter::Behaviour::NeverAccept);
        // Shortened so that the test does not have to sit through the link's usual limit.
        m_link->connectLimit = 300ms;
        QElapsedTimer elapsed;
        elapsed.start();
        const auto job = start(service().printTextLines({"Uma linha"}));
        // The printer never takes the connection: only the link's limit ends the wait.
        POS_TRY_VERIFY(job->done);
        // Qt's coarse timers may fire up to 5 % early, and either clock may
        // round its millisecond down.
        QVERIFY2(elapsed.elapsed() >= 280, qPrintable(QString::number(elapsed.elapsed())));
        // Running out of time gives the same message as a refused connection, with the trimmed
        // name and the paired address.
        QCOMPARE(job->error,
                 QStringLiteral("Exception: Nao foi possivel conectar na impressora Balcao "
                                "(AA:BB:CC:DD:EE:FF). Verifique se ela esta ligada, pareada e "
                                "sem outro app conectado."));
    }
};

// Needs an event loop for sockets and timers but no display. The test class is declared in this
// source file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestThermalPrinterService)
#include "tst_thermal_printer_service.moc"
