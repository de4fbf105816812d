// The document preview as a person uses it: the sheet's form and second
// language, printing to the stand-in printer, sharing the PDF, and mailing
// it through the test back office and the SMTP stand-in.
#include "documents/document_paper.h"
#include "documents/drawn_document_fixtures.h"
#include "documents/pos_email_address_dialog.h"
#include "documents/pos_invoice_preview_screen.h"
#include "foundation/clock.h"
#include "i18n/pos_locale_controller.h"
#include "i18n/pos_translation_assets.h"
#include "platform/memory_preference_store.h"
#include "platform/memory_runtime_permissions.h"
#include "platform/recording_document_share.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/esc_pos_decoder.h"
#include "support/page_snapshot.h"
#include "support/smtp_stand_in.h"
#include "support/stand_in_printer.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"
#include "support/test_certificates.h"
#include "support/test_printer_link.h"
#include "ui/navigator.h"
#include "ui/notification_bar.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"
#include "ui/touch_combo_box.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// Used both in the stored configuration and in the link's list of paired devices; the two must
// agree for the printer to be found.
const QString kPrinterMac = QStringLiteral("AA:BB:CC:DD:EE:FF");
// The document's internal id and the ticket entered in the test back office share this number, so
// the mail flow can ask the server for the same document that is on screen.
const QString kTicket = QStringLiteral("2001");
// The gate's message as the user sees it: the screen puts its own "Falha ao imprimir: " before the
// text of the error. Only the unique id is named, since that is all printStoppedByTheGate removes.
const QString kGate = QStringLiteral(
    "Falha ao imprimir: Bad state: Impressao fiscal bloqueada: faltam uNike. Atualize os dados "
    "pelo DazUZA 2.0 antes de imprimir.");

// Pauses of the printer link that end at once.
class InstantClock final : public Clock {
  public:
    ClockReading now() const override { return SystemClock().now(); }
    // Finishes without suspending, so the waits that the printing code asks for take no time in
    // the tests.
    QCoro::Task<> delay(std::chrono::milliseconds) override { co_return; }
    // Deadlines keep real time: only the pauses are skipped.
    void callAfter(std::chrono::milliseconds duration, QObject* context,
                   std::function<void()> action) override {
        SystemClock().callAfter(duration, context, std::move(action));
    }
};

// What the page that was pushed gave back.
struct PageOutcome {
    // Shared between the test and the coroutine that fills it, so it stays valid even if the page
    // closes after the test has let go of its own pointer.
    bool done = false;
    QVariant result;
};

// The parameters are taken by value so that they live in the coroutine while it waits. The result
// is written before done is set: a test that waits for done can read the result straight away.
QCoro::Task<> follow(QCoro::Task<QVariant> waiting, std::shared_ptr<PageOutcome> outcome) {
    outcome->result = co_await std::move(waiting);
    outcome->done = true;
}

// The tax number decides which customer the mail flow finds, and with it which addresses are
// suggested; the tests pass another one to get a customer without a record.
PosInvoice document(const QString& vat = QStringLiteral("501234567")) {
    PosInvoice invoice = fixtures::fiscalDocument();
    invoice.internalId = kTicket;
    invoice.customer.vatNumber = vat;
    return invoice;
}

// Runs one of the Poppler command-line tools on the bytes and returns what it prints. The result
// is empty when the file cannot be written or the tool does not start, so the tools must be
// installed for the checks on the PDF to succeed.
QString poppler(const QString& tool, const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        return {};
    }
    // Closing flushes the bytes to disk before the other process opens the file.
    file.close();
    QStringList arguments{path};
    // Without "-" pdftotext writes to a file next to the PDF instead of to standard output;
    // pdfinfo prints there by itself.
    if (tool == u"pdftotext") {
        arguments.append(QStringLiteral("-"));
    }
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(kBackstopMs);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page width in points, rounded: 58 mm is 58 / 25.4 * 72 = 164.4 and gives 164, and 80 mm is
// 226.8 and gives 227. Without a match the result is 0.
int pageWidth(const QByteArray& pdf) {
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x"));
    return int(
        std::lround(size.match(poppler(QStringLiteral("pdfinfo"), pdf)).captured(1).toDouble()));
}

// Decodes the printer's bytes for 58 mm paper and keeps only the lines of text, so tests that use
// it must store that paper size first.
QString printedText(const QByteArray& bytes) {
    QStringList texts;
    for (const PrintedLine& line : EscPosDecoder::decode(bytes, PrinterPaperSize::mm58)) {
        if (line.kind == PrintedLine::Kind::text) {
            texts.append(line.text());
        }
    }
    return texts.join(u'\n');
}

}  // namespace

// Both types are used as columns of test data, which are carried in QVariant.
Q_DECLARE_METATYPE(PosDocumentLanguage)
Q_DECLARE_METATYPE(PrinterPaperSize)

class TstPosInvoicePreview : public QObject {
    Q_OBJECT

  public:
    TstPosInvoicePreview() { trustTestCa(); }

  private:
    // Clock keeps a pointer to this object after initTestCase, so it belongs to the test class and
    // not to a single test.
    InstantClock m_clock;
    std::unique_ptr<TestBackOfficeServer> m_server;
    std::unique_ptr<SmtpStandIn> m_smtp;
    std::unique_ptr<StandInPrinter> m_printer;
    std::unique_ptr<TestPrinterLink> m_link;
    MemoryRuntimePermissions m_permissions;
    // The stores and the share target are held by shared pointer because the page gets them too: a
    // test can switch on a failure or set a save path while the page is open.
    std::shared_ptr<MemoryPreferenceStore> m_config;
    std::shared_ptr<MemoryPreferenceStore> m_preferences;
    std::shared_ptr<RecordingDocumentShare> m_share;
    std::unique_ptr<Navigator> m_navigator;
    // The language of the signed-in session. The document is mailed in it when no second language
    // is chosen.
    QString m_sessionLanguage = QStringLiteral("ES");

    BackOfficeWorld& world() { return m_server->world(); }

    // Reads the server's endpoint, so the server must have been started. The user is an email
    // address, which becomes the first suggestion in the address dialog.
    GlobalData session() const {
        GlobalData::Fields fields;
        fields.sessao = QStringLiteral("KEY-1");
        fields.empresa = QStringLiteral("01");
        fields.utilizador = QStringLiteral("ana@loja.example.com");
        fields.codigoLingua = m_sessionLanguage;
        fields.apiOverride = m_server->endpoint().toString();
        return GlobalData(fields);
    }

    // Waits until the configuration is saved, so a page opened next finds it. It replaces the
    // whole configuration, including the Bluetooth printer that the link has as paired.
    void storePaper(PrinterPaperSize paper) {
        AppConfig::Fields fields;
        fields.server = QStringLiteral("pos.test");
        fields.printerType = PrinterType::bluetooth;
        fields.bluetoothPrinterName = QStringLiteral("Balcao");
        fields.bluetoothPrinterMac = kPrinterMac;
        fields.printerPaperSize = paper;
        POS_AWAIT(ConfigService(m_config).save(AppConfig(fields)));
    }

    PosInvoicePreviewState::Dependencies dependencies() {
        PosInvoicePreviewState::Dependencies deps;
        deps.config = ConfigService(m_config);
        // A function and not a service: the printer service is made when the screen asks for it,
        // with the link and its limits as they are then.
        deps.printer = [this] {
            return ThermalPrinterService(ConfigService(m_config), *m_link, m_permissions);
        };
        deps.share = m_share;
        deps.preferences = m_preferences;
        return deps;
    }

    // The preview pushed over a first page, and what it will give back.
    PosInvoicePreviewScreen* open(const PosInvoice& invoice,
                                  std::shared_ptr<PageOutcome> outcome = nullptr) {
        auto* page = new PosInvoicePreviewScreen(invoice, session(), dependencies());
        follow(m_navigator->push(page), outcome ? outcome : std::make_shared<PageOutcome>());
        return page;
    }

    // Empty when the bar is hidden, so comparing with an empty string means that nothing is being
    // shown, whatever text the bar last had.
    QString notice() const {
        const NotificationBar* bar = m_navigator->notificationBar();
        return bar->isHidden() ? QString() : bar->text();
    }

    // Null when no dialog is open or the open one is of another type, so it can be polled until
    // the address dialog appears.
    PosEmailAddressDialog* addressDialog() const {
        return qobject_cast<PosEmailAddressDialog*>(m_navigator->currentDialog());
    }

    // Setting the index from code does not emit activated, which QComboBox keeps for a choice made
    // by the user. The signal is therefore sent by hand. The box lists the languages in the order
    // of values(), so one index serves both.
    static void choose(PosInvoicePreviewScreen* page, PosDocumentLanguage language) {
        const int index = int(PosDocumentLanguage::values().indexOf(language));
        page->languageBox()->setCurrentIndex(index);
        emit page->languageBox()->activated(index);
    }

    // The language sent with the first request for the mail's contents, or an empty string if that
    // request was never made.
    QString payloadLanguage() const {
        for (const RecordedRequest& request : m_server->requests()) {
            if (request.route() == u"Mob:ReadDocumentEmailPayload") {
                return request.element(u"Codigo_Lingua");
            }
        }
        return {};
    }

    void startSmtp(SmtpStandIn::Options options = {}) {
        m_smtp = std::make_unique<SmtpStandIn>();
        QVERIFY(m_smtp->start(options));
        // The port is known only once the server is listening, and the back office hands it out
        // with the mail settings, so this comes after the start.
        world().mail.port = QString::number(m_smtp->port());
    }

  private slots:
    // Once for the whole class: the theme, the texts, the language and the clock. The tests
    // compare Portuguese texts, so the language is fixed and does not follow the machine's.
    void initTestCase() {
        PosTheme::apply(*qApp);
        POS_AWAIT(PosTranslationAssets::load());
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
        Clock::setInstance(&m_clock);
    }

    // Each test gets a new server, printer, stores and navigator, so requests, printed bytes and
    // remembered addresses start out empty. The link is made after the printer because it refers
    // to it.
    void init() {
        m_server = std::make_unique<TestBackOfficeServer>();
        QVERIFY(m_server->start());
        BackOfficeActions::openSampleShop(*m_server);
        // Gives the company an address of its own, the second of the three suggestions that
        // addressDialogFollowsTheField expects.
        world().entities[0].fields.append(
            {QStringLiteral("E_Mail"), QStringLiteral("geral@loja.example.com")});
        world().tickets.append({.number = kTicket,
                                .table = QStringLiteral("1"),
                                .closed = true,
                                .date = QStringLiteral("2024-05-01 12:30:00"),
                                .docType = QStringLiteral("FS"),
                                .series = QStringLiteral("B"),
                                .documentNumber = QStringLiteral("22")});
        m_printer = std::make_unique<StandInPrinter>();
        QVERIFY(m_printer->start());
        m_link = std::make_unique<TestPrinterLink>(*m_printer);
        m_link->paired = {{"Balcao", kPrinterMac}};
        m_config = std::make_shared<MemoryPreferenceStore>();
        m_preferences = std::make_shared<MemoryPreferenceStore>();
        m_share = std::make_shared<RecordingDocumentShare>();
        m_sessionLanguage = QStringLiteral("ES");
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(1280, 800);
        m_navigator->show();
        // A plain page lies under the preview, so that after the preview closes there is still one
        // page and the depth is 1.
        m_navigator->push(new NavigatorPage);
    }

    // The navigator goes first, because its pages use the link, the stores and the server. The
    // link goes before the printer it refers to.
    void cleanup() {
        m_navigator.reset();
        m_smtp.reset();
        m_link.reset();
        m_printer.reset();
        m_server.reset();
    }

    // The stored size is an int so that -1 can mean that nothing was saved. Both a missing and an
    // unreadable setting give the 58 mm form; the last row stores 80 mm to show that the value is
    // really not read.
    void storedPaperSizeSetsTheForm_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("compact");
        QTest::newRow("80 mm") << int(PrinterPaperSize::mm80) << false << false;
        QTest::newRow("58 mm") << int(PrinterPaperSize::mm58) << false << true;
        QTest::newRow("nothing stored") << -1 << false << true;
        QTest::newRow("unreadable store") << int(PrinterPaperSize::mm80) << true << true;
    }

    void storedPaperSizeSetsTheForm() {
        QFETCH(int, stored);
        QFETCH(bool, unreadable);
        QFETCH(bool, compact);
        if (stored >= 0) {
            storePaper(PrinterPaperSize(stored));
        }
        // Set only after the size has been stored, so that the failure hits the page's reading and
        // not the preparation.
        m_config->failReads = unreadable;
        PosInvoicePreviewScreen* page = open(document());
        // The setting is read after the page opens, so the form is waited for. Once it is there,
        // the state, the sheet and the two pills must agree, and an unreadable store must raise no
        // notice.
        POS_TRY_COMPARE(page->paper()->isCompact(), compact);
        QCOMPARE(page->state().layout(), compact ? PreviewLayout::mm58 : PreviewLayout::mm80);
        QCOMPARE(page->narrowPill()->isChecked(), compact);
        QCOMPARE(page->widePill()->isChecked(), !compact);
        QCOMPARE(notice(), QString());
    }

    // The name comes from the first of unique id, number and title that is not blank. Characters
    // that cannot be used become underscores, and "pos_" goes in front: "FS A/123" gives
    // pos_FS_A_123.pdf although a number is there too.
    void fileNames_data() {
        QTest::addColumn<QString>("uniqueId");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("unique id") << "FS A/123"
                                   << "9"
                                   << "FATURA"
                                   << "pos_FS_A_123.pdf";
        QTest::newRow("number") << "  "
                                << " 77 "
                                << "FATURA"
                                << "pos_77.pdf";
        QTest::newRow("title") << ""
                               << ""
                               << " FATURA SIMPLIFICADA "
                               << "pos_FATURA_SIMPLIFICADA.pdf";
        // The slashes turn into underscores and are trimmed at the edges, but the hyphen is kept,
        // even as the first character.
        QTest::newRow("edges trimmed once") << "/-x/"
                                            << ""
                                            << ""
                                            << "pos_-x.pdf";
        QTest::newRow("runs collapse") << "__A  //  B__"
                                       << ""
                                       << ""
                                       << "pos_A_B.pdf";
        // Accented letters are not usable either. The whole text shrinks to underscores, nothing
        // is left after trimming, and the fixed name is used instead.
        QTest::newRow("nothing usable") << QStringLiteral("/ç~é/") << ""
                                        << ""
                                        << "pos_documento.pdf";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "pos_documento.pdf";
    }

    void fileNames() {
        QFETCH(QString, uniqueId);
        QFETCH(QString, number);
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        PosInvoice invoice = document();
        invoice.uniqueId = uniqueId;
        invoice.number = number;
        invoice.title = title;
        const PosInvoicePreviewState state(invoice, session(), dependencies());
        QCOMPARE(state._pdfFileName(), fileName);
    }

    // One choice in the language box has to reach the sheet, the PDF and the printed ticket.
    // "KUNDE", German for customer, is the trace looked for in each, after a check that it is not
    // there beforehand.
    void secondLanguageReachesEveryOutput() {
        storePaper(PrinterPaperSize::mm58);
        auto outcome = std::make_shared<PageOutcome>();
        PosInvoicePreviewScreen* page = open(document(), outcome);
        QVERIFY(!page->paper()->layout().texts().join(u' ').contains(u"KUNDE"));

        choose(page, PosDocumentLanguage::deAt);
        QCOMPARE(page->paper()->language(), PosDocumentLanguage(PosDocumentLanguage::deAt));
        QVERIFY(page->paper()->layout().texts().join(u' ').contains(u"KUNDE"));

        QTest::mouseClick(page->pdfPill(), Qt::LeftButton);
        POS_TRY_COMPARE(m_share->shared.size(), 1);
        QCOMPARE(m_share->shared[0].fileName, u"pos_FS_B_22.pdf");
        QCOMPARE(pageWidth(m_share->shared[0].bytes), 164);
        QVERIFY(poppler(QStringLiteral("pdftotext"), m_share->shared[0].bytes).contains(u"KUNDE"));

        // The wide form applies to the sheet and to the next PDF, which grows from 164 to 227
        // points. It is not stored, so the ticket is still printed for the configured 58 mm paper.
        QTest::mouseClick(page->widePill(), Qt::LeftButton);
        QVERIFY(!page->paper()->isCompact());
        QTest::mouseClick(page->pdfPill(), Qt::LeftButton);
        POS_TRY_COMPARE(m_share->shared.size(), 2);
        QCOMPARE(pageWidth(m_share->shared[1].bytes), 227);

        QTest::mouseClick(page->printControl(), Qt::LeftButton);
        // A successful print closes the preview, which gives back true. The page is gone from here
        // on, so the remaining checks use only the printer and the navigator.
        POS_TRY_VERIFY(outcome->done);
        QCOMPARE(outcome->result, QVariant(true));
        QCOMPARE(m_printer->received().size(), 1);
        POS_TRY_VERIFY(printedText(m_printer->received()[0]).contains(u"KUNDE"));
        QCOMPARE(m_navigator->depth(), 1);
        QCOMPARE(notice(), QString());
    }

    // Goes through a translated sheet first, because none must remove labels already shown, not
    // merely add nothing. The box has an entry per language, from "Nenhuma" at 0 to Austrian
    // German at 19.
    void noneRemovesTheTranslations() {
        PosInvoicePreviewScreen* page = open(document());
        choose(page, PosDocumentLanguage::deAt);
        choose(page, PosDocumentLanguage::none);
        QCOMPARE(page->paper()->language(), PosDocumentLanguage(PosDocumentLanguage::none));
        QVERIFY(!page->paper()->layout().texts().join(u' ').contains(u"KUNDE"));
        QCOMPARE(page->languageBox()->itemText(0), u"Nenhuma");
        QCOMPARE(page->languageBox()->count(), 20);
        QCOMPARE(page->languageBox()->itemText(19), u"Alemão (Áustria)");
        QCOMPARE(page->printControl()->toolTip(), u"Imprimir");
    }

    // The gate stops the job before the printer is contacted, hence no connection. The preview
    // stays open and is ready to print again.
    void printStoppedByTheGate() {
        storePaper(PrinterPaperSize::mm58);
        PosInvoice invoice = document();
        invoice.uniqueId.clear();
        auto outcome = std::make_shared<PageOutcome>();
        PosInvoicePreviewScreen* page = open(invoice, outcome);
        QTest::mouseClick(page->printControl(), Qt::LeftButton);
        POS_TRY_COMPARE(notice(), kGate);
        QVERIFY(!outcome->done);
        QVERIFY(!page->state().printing());
        QCOMPARE(m_printer->connectionCount(), 0);
    }

    void printerThatTakesNothingKeepsThePreviewOpen() {
        storePaper(PrinterPaperSize::mm58);
        m_printer->setBehaviour(StandInPrinter::Behaviour::StopReading);
        // The printer accepts the connection but stops reading, so the write can end only by its
        // time limit. A short limit keeps the test from waiting for the normal one.
        m_link->writeLimit = 500ms;
        auto outcome = std::make_shared<PageOutcome>();
        PosInvoicePreviewScreen* page = open(document(), outcome);
        QTest::mouseClick(page->printControl(), Qt::LeftButton);
        POS_TRY_COMPARE(
            notice(),
            u"Falha ao imprimir: Exception: A conexao abriu, mas o envio dos bytes ESC/POS "
            u"falhou.");
        QVERIFY(!outcome->done);
        QVERIFY(!page->state().printing());
        // One connection that delivered no bytes: the link was opened, and the failure came while
        // sending.
        QCOMPARE(m_printer->received(), QList<QByteArray>{QByteArray()});
    }

    // The user leaves while the connection is still being tried. The job runs on to its end
    // without the page, and its failure must not show up as a notice on the page beneath.
    void closedDuringAPrint() {
        storePaper(PrinterPaperSize::mm58);
        m_printer->setBehaviour(StandInPrinter::Behaviour::NeverAccept);
        // Long enough for the checks made while the job is running, and short enough for the job
        // to end by itself within the test.
        m_link->connectLimit = 3s;
        PosInvoicePreviewScreen* page = open(document());
        QTest::mouseClick(page->printControl(), Qt::LeftButton);
        POS_TRY_VERIFY(m_link->log.join(u' ').contains(u"connect "));
        QVERIFY(page->state().printing());
        // Only the print control is held; a second tap starts nothing.
        QVERIFY(page->pdfPill()->isEnabled());
        QVERIFY(page->emailPill()->isEnabled());
        saveSnapshot(m_navigator.get(), {1280, 800}, QStringLiteral("preview-printing"));
        QTest::mouseClick(page->printControl(), Qt::LeftButton);

        QCOMPARE(notice(), QString());
        QVERIFY(page->state().printing());

        // Closes the page while its job is still waiting for the printer.
        page->finish();
        // The job is over once the link is let go: a notice it raised for the
        // page that left would be queued by now.
        POS_TRY_COMPARE(m_link->log.last(), u"disconnect");
        runQueuedEvents();
        QCOMPARE(notice(), QString());
        // Each job asks for the permission once, so a single entry proves that the second tap
        // started no second job.
        QCOMPARE(m_link->log.count(QStringLiteral("permission")), 1);
    }

    // A file saved where the user chose says where; a sheet that took it on
    // says nothing.
    void savedPdfSaysWhere() {
        PosInvoicePreviewScreen* page = open(document());
        QTest::mouseClick(page->pdfPill(), Qt::LeftButton);
        POS_TRY_COMPARE(m_share->shared.size(), 1);
        QCOMPARE(notice(), QString());
        // From here on the share target reports a path. The first share left it empty, and that
        // one gave no notice.
        m_share->savedAt = QStringLiteral("/home/caixa/Documentos/pos_FS_B_22.pdf");
        QTest::mouseClick(page->pdfPill(), Qt::LeftButton);
        POS_TRY_COMPARE(notice(), u"PDF guardado em /home/caixa/Documentos/pos_FS_B_22.pdf.");
    }

    // The message of the failure is shown after the screen's own prefix, and the pill can be used
    // again for another try.
    void shareFailure() {
        m_share->failure = QStringLiteral("Sem espaço no disco.");
        PosInvoicePreviewScreen* page = open(document());
        QTest::mouseClick(page->pdfPill(), Qt::LeftButton);
        POS_TRY_COMPARE(notice(), u"Falha ao gerar PDF: Exception: Sem espaço no disco.");
        QVERIFY(page->pdfPill()->isEnabled());
    }

    void internalIds_data() {
        QTest::addColumn<std::optional<QString>>("internalId");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("zero") << std::optional<QString>(QStringLiteral("0")) << false;
        QTest::newRow("not digits") << std::optional<QString>(QStringLiteral("12a")) << false;
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  ")) << false;
        QTest::newRow("none") << std::optional<QString>() << false;
        // Leading zeros do no harm: the id must consist of digits and be more than zero, and 007
        // is 7.
        QTest::newRow("leading zeros") << std::optional<QString>(QStringLiteral("007")) << true;
    }

    void internalIds() {
        QFETCH(std::optional<QString>, internalId);
        QFETCH(bool, accepted);
        PosInvoice invoice = document();
        invoice.internalId = internalId;
        PosInvoicePreviewScreen* page = open(invoice);
        // Started directly rather than through the pill, so that the test holds the task and can
        // tell when a refused id has ended the flow.
        const auto sending = startTask(page->state()._sendPdfByEmail());
        if (accepted) {
            POS_TRY_VERIFY(addressDialog());
            QCOMPARE(notice(), QString());
        } else {
            // Over at once, or asking for an address it should not.
            POS_TRY_VERIFY(sending->done || m_navigator->dialogCount() > 0);
            QCOMPARE(notice(), PosInvoicePreviewState::kMissingInternalId);
            QCOMPARE(m_navigator->dialogCount(), 0);
            // The id is checked before anything is sent, so a refused one costs no request to the
            // back office.
            QVERIFY(m_server->requests().isEmpty());
        }
    }

    // The field and the marked suggestion follow each other in both directions: typing marks the
    // row with the same address or none, and choosing a row fills the field. The three rows are
    // the user, the company and the customer.
    void addressDialogFollowsTheField() {
        PosInvoicePreviewScreen* page = open(document());
        QTest::mouseClick(page->emailPill(), Qt::LeftButton);
        POS_TRY_VERIFY(addressDialog());
        PosEmailAddressDialog* dialog = addressDialog();
        QCOMPARE(dialog->list()->model()->rowCount(), 3);
        QCOMPARE(dialog->field()->text(), u"ana@loja.example.com");
        QCOMPARE(dialog->checkedRow(), 0);
        // With suggestions present the field does not take the focus, as there is something to
        // choose from without typing. Without any it does, as failingSuggestionsGiveAnEmptyField
        // checks.
        QVERIFY(!dialog->field()->hasFocus());

        dialog->field()->setText(QStringLiteral("outro@cliente.example.com"));
        QCOMPARE(dialog->checkedRow(), -1);
        // The comparison ignores case and the blanks around the text, so this finds the customer's
        // address in row 2.
        dialog->field()->setText(QStringLiteral("  COMPRAS@silva.example.com "));
        QCOMPARE(dialog->checkedRow(), 2);
        RecordListView* list = dialog->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(dialog->field()->text(), u"geral@loja.example.com");
        QCOMPARE(dialog->checkedRow(), 1);
        // The mark shows on that suggestion alone.
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(list->model()->index(row, 0).data(RecordListModel::ChosenRole).toBool(),
                     row == 1);
        }

        saveSnapshot(m_navigator.get(), {1280, 800}, QStringLiteral("preview-email-dialog"));
        // The keyboard goes on from the row tapped; Return takes the current one.
        list->setFocus(Qt::TabFocusReason);
        // The tap made row 1 the current one, so Down moves to row 2 and Return takes that
        // address.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(dialog->field()->text(), u"compras@silva.example.com");
        QCOMPARE(dialog->checkedRow(), 2);

        dialog->field()->setText(QStringLiteral("   "));
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        QCOMPARE(dialog->errorText(), u"Indique o email.");
        // An address whose domain has no dot is refused. Return in the field goes through the same
        // check as the send button, and after either refusal the dialog stays open.
        dialog->field()->setText(QStringLiteral("ana@loja"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QCOMPARE(dialog->errorText(), u"Indique um email válido.");
        QCOMPARE(addressDialog(), dialog);

        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QCOMPARE(m_navigator->dialogCount(), 0);
        // The flow has the dialog's empty answer from the event loop.
        runQueuedEvents();
        QVERIFY(!page->state().sending());
        QCOMPARE(notice(), QString());
    }

    void failingSuggestionsGiveAnEmptyField() {
        // A customer without a record: the device's remembered addresses are read.
        m_preferences->failReads = true;
        PosInvoicePreviewScreen* page = open(document(QStringLiteral("PT 123456789")));
        // A widget has the keyboard focus only while its window is active, so the window is
        // activated before the focus is checked.
        QApplication::setActiveWindow(m_navigator.get());
        QTest::mouseClick(page->emailPill(), Qt::LeftButton);
        POS_TRY_VERIFY(addressDialog());
        PosEmailAddressDialog* dialog = addressDialog();
        QVERIFY(!dialog->list());
        QCOMPARE(dialog->field()->text(), QString());
        POS_TRY_VERIFY(dialog->field()->hasFocus());
        QCOMPARE(notice(), QString());
    }

    void sendsTheDocument_data() {
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<QString>("code");
        // Without a second language the code of the session is sent, here ES. A chosen language
        // wins over it: German of Austria is sent as DE.
        QTest::newRow("no second language")
            << PosDocumentLanguage(PosDocumentLanguage::none) << "ES";
        QTest::newRow("German of Austria")
            << PosDocumentLanguage(PosDocumentLanguage::deAt) << "DE";
    }

    void sendsTheDocument() {
        QFETCH(PosDocumentLanguage, language);
        QFETCH(QString, code);
        // The delay keeps the mail server from answering at once, which leaves time to look at the
        // screen while the mail is being sent.
        startSmtp({.acceptDelayMs = 600});
        PosInvoicePreviewScreen* page = open(document());
        choose(page, language);
        QTest::mouseClick(page->emailPill(), Qt::LeftButton);
        POS_TRY_VERIFY(addressDialog());
        addressDialog()->field()->setText(QStringLiteral(" cliente@example.com "));
        QTest::mouseClick(addressDialog()->sendButton(), Qt::LeftButton);

        POS_TRY_VERIFY(page->state().sending());
        // Only the email pill is held during sending; the form, the language, the PDF and printing
        // stay available.
        QVERIFY(!page->emailPill()->isEnabled());
        QCOMPARE(page->emailPill()->text(), u"A enviar…");
        QVERIFY(page->pdfPill()->isEnabled());
        QVERIFY(page->narrowPill()->isEnabled() && page->widePill()->isEnabled());
        QVERIFY(page->languageBox()->isEnabled());
        QVERIFY(page->printControl()->isEnabled());

        POS_TRY_COMPARE(notice(), u"Documento enviado para cliente@example.com.");
        QVERIFY(page->emailPill()->isEnabled());
        QCOMPARE(page->emailPill()->text(), u"Enviar por email");
        QCOMPARE(payloadLanguage(), code);
        const QList<SmtpStandIn::Message> messages = m_smtp->messages();
        QCOMPARE(messages.size(), 1);
        // The blanks typed around the address are gone from the recipient, as they are from the
        // notice.
        QCOMPARE(messages[0].recipients, QStringList{QStringLiteral("cliente@example.com")});
        const QList<SmtpStandIn::Part> leaves = messages[0].leaves();
        // The PDF is looked for among the leaves, the parts of the mail that hold no other parts,
        // by its type and not by its position.
        const auto pdf = std::find_if(leaves.begin(), leaves.end(), [](const auto& part) {
            return part.contentType == u"application/pdf";
        });
        QVERIFY(pdf != leaves.end());
        QCOMPARE(pdf->fileName, u"pos_FS_B_22.pdf");
        // Works in both directions: the attachment must have the German label for deAt and must
        // not have it without a second language.
        QCOMPARE(poppler(QStringLiteral("pdftotext"), pdf->bytes).contains(u"KUNDE"),
                 language == PosDocumentLanguage::deAt);
    }

    void failedSend() {
        startSmtp();
        PosInvoicePreviewScreen* page = open(document(QStringLiteral("PT123456789")));
        QTest::mouseClick(page->emailPill(), Qt::LeftButton);
        POS_TRY_VERIFY(addressDialog());
        addressDialog()->field()->setText(QStringLiteral("recusado@example.com"));
        QTest::mouseClick(addressDialog()->sendButton(), Qt::LeftButton);
        POS_TRY_VERIFY(notice().startsWith(u"Falha ao enviar email: "));
        QVERIFY(!page->state().sending());
        QVERIFY(page->emailPill()->isEnabled());
        // An address is remembered only after a mail has gone out, so a refused one is not
        // suggested next time.
        QVERIFY(m_preferences->values().isEmpty());
    }

    // The mail server took the message and dropped the line unanswered: the
    // screen says it may have arrived, not that it failed and may be sent again.
    void aMailTheServerNeverConfirmed() {
        startSmtp({.stall = SmtpStandIn::Stall::DropAfterData});
        PosInvoicePreviewScreen* page = open(document(QStringLiteral("PT123456789")));
        QTest::mouseClick(page->emailPill(), Qt::LeftButton);
        POS_TRY_VERIFY(addressDialog());
        addressDialog()->field()->setText(QStringLiteral("cliente@example.com"));
        QTest::mouseClick(addressDialog()->sendButton(), Qt::LeftButton);
        POS_TRY_COMPARE(notice(),
                        u"O servidor de email não confirmou o envio; o email pode ter "
                        "sido entregue.");
        // Just one message reached the server: the unanswered mail was not sent a second time by
        // itself, which could have given the customer two copies.
        QCOMPARE(m_smtp->messages().size(), 1);
        QVERIFY(!page->state().sending());
    }

    // Remembering the address comes after the mail and is secondary to it. Its failure must not be
    // reported as a failed send, or the user would send the document again.
    void failingRememberIsNoFailedSend() {
        startSmtp();
        m_preferences->failWrites = true;
        PosInvoicePreviewScreen* page = open(document(QStringLiteral("PT123456789")));
        QTest::mouseClick(page->emailPill(), Qt::LeftButton);
        POS_TRY_VERIFY(addressDialog());
        addressDialog()->field()->setText(QStringLiteral("novo@cliente.example.com"));
        QTest::mouseClick(addressDialog()->sendButton(), Qt::LeftButton);
        POS_TRY_COMPARE(notice(), u"Documento enviado para novo@cliente.example.com.");
        QCOMPARE(m_smtp->messages().size(), 1);
        QVERIFY(!page->state().sending());
    }

    void pillLabelsRead_data() {
        // The position of the pill in the list built by pillLabelsRead: narrow, wide, PDF, email.
        // The rows cover the two form pills both chosen and not chosen, because each state has its
        // own fill.
        QTest::addColumn<int>("pill");
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::newRow("58mm chosen") << 0 << PrinterPaperSize::mm58;
        QTest::newRow("80mm chosen") << 1 << PrinterPaperSize::mm80;
        QTest::newRow("58mm not chosen") << 0 << PrinterPaperSize::mm80;
        QTest::newRow("80mm not chosen") << 1 << PrinterPaperSize::mm58;
        QTest::newRow("PDF") << 2 << PrinterPaperSize::mm58;
        QTest::newRow("email") << 3 << PrinterPaperSize::mm58;
    }
    // Every pill's white label reads on its fill: at 4.5:1, or at 3:1 where
    // it is large text (bold at 14 points, 18.66 pixels, or more).
    void pillLabelsRead() {
        QFETCH(int, pill);
        QFETCH(PrinterPaperSize, paper);
        storePaper(paper);
        PosInvoicePreviewScreen* page = open(document());
        // The chosen pill depends on the stored size, which arrives after the page opens; an
        // earlier picture could show the wrong fill.
        POS_TRY_COMPARE(page->paper()->isCompact(), paper == PrinterPaperSize::mm58);
        const QList<QPushButton*> pills{page->narrowPill(), page->widePill(), page->pdfPill(),
                                        page->emailPill()};
        QPushButton* shown = pills.at(pill);
        const QImage shot = renderPage(m_navigator.get(), m_navigator->size());
        const QRect box(shown->mapTo(m_navigator.get(), QPoint()), shown->size());
        // Between the round ends, against the fill beside the label.
        const int end = box.height() / 2;
        // The ends are half circles, so their radius is half the height: a pill 40 pixels high
        // loses 20 at each side. The colour of the fill is taken at the left edge of what remains,
        // halfway down.
        const double ratio = contrastWithGround(shot, box.adjusted(end, 4, -end, -4),
                                                QPoint(box.left() + end, box.center().y()));
        const QFontInfo font(shown->font());
        // 14 points are 14 * 96 / 72 = 18.67 pixels at 96 dots per inch. A label that is smaller
        // or not bold must reach the higher ratio of 4.5.
        const bool large = font.bold() && font.pixelSize() >= 18.66;
        QVERIFY2(
            ratio >= (large ? 3 : 4.5),
            qPrintable(QStringLiteral("%1 at %2 px").arg(ratio, 0, 'f', 2).arg(font.pixelSize())));
    }

    // Saves pictures for the eye and checks the geometry that must hold between them. The steps
    // build on each other: the wide form and German chosen here stay for the right-to-left and
    // phone pictures.
    void snapshots() {
        storePaper(PrinterPaperSize::mm58);
        PosInvoicePreviewScreen* page = open(document());
        POS_TRY_VERIFY(page->paper()->isCompact());
        saveSnapshot(m_navigator.get(), {1280, 800}, QStringLiteral("preview-58mm"));
        QTest::mouseClick(page->widePill(), Qt::LeftButton);
        choose(page, PosDocumentLanguage::deAt);
        saveSnapshot(m_navigator.get(), {1280, 800}, QStringLiteral("preview-80mm-de"));
        m_navigator->setLayoutDirection(Qt::RightToLeft);
        saveSnapshot(m_navigator.get(), {1280, 800}, QStringLiteral("preview-80mm-de-rtl"));
        // The pills follow the reading direction; the sheet does not.
        QVERIFY(page->narrowPill()->x() > page->widePill()->x());
        QCOMPARE(page->paper()->layoutDirection(), Qt::LeftToRight);
        // The sheet stands for a piece of paper, so it keeps its width: the same 338 pixels are
        // expected again on the phone, where they still fit into 390.
        QCOMPARE(page->paper()->width(), 338);
        saveSnapshot(m_navigator.get(), {390, 844}, QStringLiteral("preview-phone-rtl"));
        // Too narrow for one row: the last pill goes onto a second one.
        QVERIFY(page->emailPill()->y() > page->narrowPill()->y() + page->narrowPill()->height());
        QCOMPARE(page->paper()->width(), 338);
    }
};

// Widgets need a QApplication, which this macro creates here; the two text-only tests do with the
// main function for programs without a window.
QTEST_MAIN(TstPosInvoicePreview)
#include "tst_pos_invoice_preview.moc"
