// The stock barcode page through the camera layer's real frame path (pictures
// written by ZXing set on the page's video sink), its repeat guard and
// quantity rule, and what a read does on the stock screen against the test
// back office over TLS.
#include "backoffice/pos_stock_screen.h"
#include "backoffice/stock_barcode_scanner_page.h"
#include "i18n/pos_text.h"
#include "i18n/pos_translation_assets.h"
#include "platform/camera_preview.h"
#include "platform/fake_barcode_scanner.h"
#include "platform/fake_speech_recognizer.h"
#include "platform/qt_barcode_scanner.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/barcode_pictures.h"
#include "support/manual_clock.h"
#include "support/page_snapshot.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "support/unusable_reply.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVideoSink>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Follows a barcode from a picture, or from a hand-made capture, through the scanner page into the
// stock screen's state, and checks which requests and stock moves come of it. Pictures set on
// m_frames pass through the real decoder, while captureOf() skips it and hands texts straight to
// onDetect(). makeState() wires a stock state to the same frame sink, so the page it opens can be
// fed pictures as well. The office is new for each test, and the sink is made anew by each call of
// sinkScanners(), which must come before any frame is set.
QString ui(const QString& key) {
    return PosText::of(QLocale()).ui(key);
}

// An empty optional stands for a barcode that was detected but gave no text. The format is fixed,
// as the tests using this look only at the texts.
BarcodeCapture captureOf(const QList<std::optional<QString>>& texts) {
    BarcodeCapture capture;
    for (const auto& text : texts) {
        capture.append({BarcodeFormat::Code128, text});
    }
    return capture;
}

}  // namespace

Q_DECLARE_METATYPE(BarcodeFormat)

class TstStockBarcodeScanner : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    // Owned here and only lent to the scanners as a raw pointer, so it has to outlive the page
    // that reads from it.
    std::unique_ptr<QVideoSink> m_frames;
    // This program holds the camera's objects itself, so nothing here may
    // load them again from the media module, as the device's recogniser would.
    FakeSpeechRecognizer m_recognizer{false};

    BackOfficeWorld& world() { return m_office->server().world(); }

    // Each call replaces the sink and destroys the one before. A scanner made by an earlier
    // factory must be gone by then, or it would hold a dangling pointer; a test therefore calls
    // this, or makeState(), once for the scanners it has alive.
    BarcodeScannerFactory sinkScanners() {
        m_frames = std::make_unique<QVideoSink>();
        return [sink = m_frames.get()](const BarcodeFormats& formats) {
            return std::make_unique<QtBarcodeScanner>(formats, sink);
        };
    }

    // Gives no sink, so the scanner relies on whatever camera the machine has, possibly none.
    static BarcodeScannerFactory cameraScanners() {
        return [](const BarcodeFormats& formats) {
            return std::make_unique<QtBarcodeScanner>(formats);
        };
    }

    // Two companies, so that a test can switch to "02" while a read made under the other is still
    // being looked up.
    GlobalData session() const {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.nivel = u"1"_s;
        fields.companies = {{u"01"_s, u"Loja de Teste"_s, {}}, {u"02"_s, u"Armazém Norte"_s, {}}};
        return m_office->session(fields);
    }

    std::unique_ptr<PosStockScreenState> makeState() {
        PosStockScreenState::Dependencies deps;
        deps.scanners = sinkScanners();
        deps.recognizer = &m_recognizer;
        return std::make_unique<PosStockScreenState>(session(), std::move(deps));
    }

    QList<RecordedRequest> requestsOn(const QString& route) const {
        return m_office->server().requestsOn(route);
    }

  private slots:
    void initTestCase() {
        PosTheme::apply(*qApp);
        // Awaited, so the load is over before the first test asks ui() for a text.
        POS_AWAIT(PosTranslationAssets::load());
    }
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        QVERIFY(m_office->server().start());
        BackOfficeActions::openSampleShop(m_office->server());
    }
    // Runs once the test function has returned and its local pages and states are destroyed, so
    // dropping the sink here leaves none of them pointing at it.
    void cleanup() {
        m_office.reset();
        m_frames.reset();
    }

    // The EAN-8 row is the counter-case: its picture is a proper barcode, but of a format the page
    // does not take.
    void readsEachStockFormatFromFrames_data() {
        QTest::addColumn<BarcodeFormat>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::newRow("EAN-13") << BarcodeFormat::Ean13 << u"4006381333931"_s << true;
        QTest::newRow("Code 39") << BarcodeFormat::Code39 << u"STK-39"_s << true;
        QTest::newRow("Code 128") << BarcodeFormat::Code128 << u"Stock 128/b"_s << true;
        QTest::newRow("UPC-A") << BarcodeFormat::UpcA << u"036000291452"_s << true;
        QTest::newRow("UPC-E") << BarcodeFormat::UpcE << u"01234565"_s << true;
        QTest::newRow("QR Code") << BarcodeFormat::QrCode << u"REF:L50"_s << true;
        QTest::newRow("EAN-8 is not read") << BarcodeFormat::Ean8 << u"96385074"_s << false;
    }
    void readsEachStockFormatFromFrames() {
        QFETCH(BarcodeFormat, format);
        QFETCH(QString, text);
        QFETCH(bool, read);
        QList<StockBarcodeScanResult> reads;
        StockBarcodeScannerPage page(
            sinkScanners(), [&reads](const StockBarcodeScanResult& r) { reads.append(r); });
        // The sink exists only since sinkScanners() ran for the page above, so the frame cannot be
        // set any earlier.
        m_frames->setVideoFrame(videoFrameOf(barcodePicture(format, text)));
        if (read) {
            POS_TRY_COMPARE(reads.size(), 1);
            QCOMPARE(reads.first(), (StockBarcodeScanResult{text, u"1"_s}));
            QCOMPARE(page.state().lastReadMessage(),
                     std::optional(u"Lido "_s + text + u" · qtd. 1"_s));
        } else {
            // The decoder is free, so it reads this first frame; a readable one
            // is offered after it until taken (a frame that comes while another
            // is read is dropped): the first read is the second frame's.
            const QString next = u"STK-128"_s;
            QVERIFY(waitUntil([&] {
                if (reads.isEmpty()) {
                    m_frames->setVideoFrame(
                        videoFrameOf(barcodePicture(BarcodeFormat::Code128, next)));
                }
                return !reads.isEmpty();
            }));
            // Had the EAN-8 picture been read, its 96385074 would stand first in the list and fail
            // this comparison.
            QCOMPARE(reads.first(), (StockBarcodeScanResult{next, u"1"_s}));
        }
    }

    // A repeat of the last code is dropped for 1200 ms. On the manual clock, A is handled at 0,
    // dropped at 1199 and handled at 1200; B is handled at 1300 and A again at 1400.
    void repeatGuard() {
        ManualClock clock;
        ScopedClock scoped(clock);
        QStringList handled;
        StockBarcodeScannerPageState state(
            [&handled](const StockBarcodeScanResult& r) { handled.append(r.code); });
        // The entry without text is passed over, and " A " is trimmed, so it counts as the same
        // code as the later "A".
        state.onDetect(captureOf({std::nullopt, u" A "_s}));
        clock.advance(1199ms);
        state.onDetect(captureOf({u"A"_s}));
        clock.advance(1ms);
        // Exactly 1200 ms after the first A. The read dropped a millisecond earlier did not start
        // the wait over; if it had, a code held before the camera would never be taken again.
        state.onDetect(captureOf({u"A"_s}));
        clock.advance(100ms);
        state.onDetect(captureOf({u"B"_s}));
        clock.advance(100ms);
        // Only 200 ms after the last handled A, yet taken, because B came between: the guard
        // compares with the latest code alone.
        state.onDetect(captureOf({u"A"_s}));
        // Blank text is no code, so this capture adds nothing to the list.
        state.onDetect(captureOf({u"  "_s, std::nullopt}));
        QCOMPARE(handled, (QStringList{u"A"_s, u"A"_s, u"B"_s, u"A"_s}));
    }

    // Whatever is not a number above zero falls back to "1", including NaN, which parses as a
    // number in many readers. A comma counts as the decimal point, so " 1,5 " gives "1.5", and a
    // whole value loses its decimals, so "2.0" gives "2".
    void quantityRule_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("empty") << u""_s << u"1"_s;
        QTest::newRow("abc") << u"abc"_s << u"1"_s;
        QTest::newRow("zero") << u"0"_s << u"1"_s;
        QTest::newRow("negative") << u"-3"_s << u"1"_s;
        QTest::newRow("three") << u"3"_s << u"3"_s;
        QTest::newRow("whole with point") << u"2.0"_s << u"2"_s;
        QTest::newRow("decimal comma") << u" 1,5 "_s << u"1.5"_s;
        QTest::newRow("NaN") << u"NaN"_s << u"1"_s;
    }
    void quantityRule() {
        QFETCH(QString, typed);
        QFETCH(QString, quantity);
        QCOMPARE(StockBarcodeScannerPageState::quantityOf(typed), quantity);
    }

    void singleReadingClosesWithItsResult() {
        Navigator navigator;
        // A page beneath the scanner, so that closing the scanner leaves a depth of 1.
        navigator.push(new NavigatorPage);
        auto state = makeState();
        // Kept, not awaited: the page is on the navigator when the call returns, but the task
        // cannot end until that page closes, which takes the steps below.
        QCoro::Task<> opening = state->openBarcodeScanner(navigator);
        auto* page = qobject_cast<StockBarcodeScannerPage*>(navigator.currentPage());
        QVERIFY(page);
        // The page starts in continuous mode; this click turns it off, so the first read closes
        // the page.
        page->findChild<QPushButton*>(u"stockScanContinuous"_s)->click();
        QVERIFY(!page->state().continuous());
        auto* quantity = page->findChild<QLineEdit*>(u"stockScanQuantity"_s);
        // Selecting first makes the typed 4 replace the field's content instead of being added to
        // it.
        quantity->selectAll();
        QTest::keyClicks(quantity, u"4"_s);
        QCOMPARE(page->state().quantityText(), u"4"_s);
        // The sample shop's coffee carries a code whose check digit EAN-13 refuses.
        m_frames->setVideoFrame(
            videoFrameOf(barcodePicture(BarcodeFormat::Code128, u"5601234567890"_s)));
        // The task ends after the read has been booked, not merely after the page has closed, so
        // the stock move can be checked straight away.
        POS_AWAIT(std::move(opening));
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(state->searchText(), u"5601234567890"_s);
        QCOMPARE(world().stockMoves.size(), 1);
        QCOMPARE(world().stockMoves.first().product, u"CAFE"_s);
        QCOMPARE(world().stockMoves.first().quantity, u"4"_s);
        QCOMPARE(state->statusMessage(), std::optional(u"Café enviado com sucesso."_s));

        // Exit before any read gives nothing and changes nothing.
        QCoro::Task<> leaving = state->openBarcodeScanner(navigator);
        page = qobject_cast<StockBarcodeScannerPage*>(navigator.currentPage());
        page->findChild<QPushButton*>(u"stockScanExit"_s)->click();
        POS_AWAIT(std::move(leaving));
        QCOMPARE(world().stockMoves.size(), 1);
        QCOMPARE(state->searchText(), u"5601234567890"_s);
    }

    // Two reads overlap, and the later one finishes first. Coffee is read with quantity 2 and its
    // lookup held back 600 ms; water is then read with 5 and booked ahead of it. Each move must
    // carry the quantity set when its own code was read, not the one on the page when the answer
    // arrives.
    void continuousReadsSendTheirOwnQuantity() {
        // Fetched before the replacement, so the new handler calls the original one and not
        // itself.
        const auto answer = m_office->server().handler(u"Mob:POS.ReadProduct"_s);
        m_office->server().setHandler(
            u"Mob:POS.ReadProduct"_s, [answer](const RecordedRequest& request, BackOfficeWorld& w) {
                const ScriptedReply reply = answer(request, w);
                return request.query == u"5601234567890" ? reply.after(600ms) : reply;
            });
        Navigator navigator;
        navigator.push(new NavigatorPage);
        auto state = makeState();
        QCoro::Task<> opening = state->openBarcodeScanner(navigator);
        auto* page = qobject_cast<StockBarcodeScannerPage*>(navigator.currentPage());
        page->state().editQuantity(u"2"_s);
        page->state().onDetect(captureOf({u"5601234567890"_s}));
        // Waits until the coffee's lookup has been sent, so the quantity changes while that read
        // is still under way.
        POS_TRY_COMPARE(m_office->server().requests().size(), 1);
        page->state().editQuantity(u"5"_s);
        page->state().onDetect(captureOf({u"5601111222334"_s}));
        POS_TRY_COMPARE(world().stockMoves.size(), 2);
        QCOMPARE(world().stockMoves.at(0).product, u"AGUA"_s);
        QCOMPARE(world().stockMoves.at(0).quantity, u"5"_s);
        QCOMPARE(world().stockMoves.at(1).product, u"CAFE"_s);
        QCOMPARE(world().stockMoves.at(1).quantity, u"2"_s);
        QCOMPARE(page->state().lastReadMessage(), std::optional(u"Lido 5601111222334 · qtd. 5"_s));
        // Continuous reads leave the page open, so it is popped by hand; otherwise the opening
        // task would never finish.
        navigator.pop();
        POS_AWAIT(std::move(opening));
    }

    void aReadOfAnEarlierCompanySendsNothing() {
        const auto answer = m_office->server().handler(u"Mob:POS.ReadProduct"_s);
        // Holds back each product lookup by 500 ms, which leaves time to change company before the
        // first answer arrives.
        m_office->server().setHandler(u"Mob:POS.ReadProduct"_s,
                                      [answer](const RecordedRequest& request, BackOfficeWorld& w) {
                                          return answer(request, w).after(500ms);
                                      });
        auto state = makeState();
        QCoro::Task<> applying = state->applyStockBarcodeScan({u"5601234567890"_s, u"3"_s});
        // The lookup must have gone out under the earlier company before the switch, or the test
        // would not cover a late answer.
        POS_TRY_COMPARE(m_office->server().requests().size(), 1);
        POS_AWAIT(state->chooseCompany(u"02"_s));
        // The missing save means something only after the old read has run to its end.
        POS_AWAIT(std::move(applying));
        QVERIFY(requestsOn(u"Mob:SaveStock"_s).isEmpty());
        // The switch searched the code again for the new company; the user sends from its card.
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).last().element(u"Empresa"), u"02"_s);
    }

    // The products column tells a failed match from a refused booking. An entrance without
    // supplier still lists the coffee but sends nothing. TOSTA is left out of the list in
    // inventory mode, while in entrance mode it is listed and then refused for having no stock.
    void applyingAReadOnTheStockScreen_data() {
        QTest::addColumn<PosStockMode>("mode");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("products");
        QTest::newRow("inventory unique match")
            << PosStockMode::inventory << QString() << u"5601234567890"_s
            << u"Café enviado com sucesso."_s << 1;
        QTest::newRow("entrance asks nothing")
            << PosStockMode::entrance << u"2"_s << u"5601234567890"_s
            << u"Café enviado com sucesso."_s << 1;
        QTest::newRow("entrance without supplier")
            << PosStockMode::entrance << QString() << u"5601234567890"_s
            << u"Na entrada, informe o fornecedor."_s << 1;
        QTest::newRow("two matches") << PosStockMode::inventory << QString() << u"a"_s + u"gua"_s
                                     << ui(u"barcodeMultipleProducts"_s) << 2;
        QTest::newRow("none") << PosStockMode::inventory << QString() << u"0000000000000"_s
                              << ui(u"barcodeNoProduct"_s) << 0;
        QTest::newRow("one character")
            << PosStockMode::inventory << QString() << u"7"_s << ui(u"barcodeNoProduct"_s) << 0;
        QTest::newRow("inventory match without stock")
            << PosStockMode::inventory << QString() << u"TOSTA"_s << ui(u"barcodeNoProduct"_s) << 0;
        QTest::newRow("entrance match without stock")
            << PosStockMode::entrance << u"2"_s << u"TOSTA"_s << u"Tosta mista não tem Stock=1."_s
            << 1;
    }
    void applyingAReadOnTheStockScreen() {
        QFETCH(PosStockMode, mode);
        QFETCH(QString, supplier);
        QFETCH(QString, code);
        QFETCH(QString, status);
        QFETCH(int, products);
        // A second product that "agua" matches, next to the sample shop's own, so the "two
        // matches" row really finds two.
        world().products.append({u"AGUA2"_s, u"Água 1,5l"_s, u"1.50"_s});
        Navigator navigator;
        navigator.push(new NavigatorPage);
        auto state = makeState();
        state->chooseMode(mode);
        state->editSupplierNumber(supplier);
        state->editGrossQuantity(u"0,5"_s);
        POS_AWAIT(state->applyStockBarcodeScan({code, u"3"_s}));
        QCOMPARE(state->statusMessage(), std::optional(status));
        QCOMPARE(state->products().size(), products);
        // The read's quantity and code are put into the screen's own fields, whether or not
        // anything was booked.
        QCOMPARE(state->quantityText(), u"3"_s);
        QCOMPARE(state->searchText(), code);
        QVERIFY(!navigator.currentDialog());
        const QList<RecordedRequest> sent = requestsOn(u"Mob:SaveStock"_s);
        // The expected number of saves comes from the status text: "Café enviado com sucesso."
        // calls for one, every other message in the table for none.
        QCOMPARE(sent.size(), status.endsWith(u"sucesso.") ? 1 : 0);
        if (!sent.isEmpty()) {
            QCOMPARE(sent.first().element(u"Qty"), u"3"_s);
            // Typed as "0,5" on the screen, and sent with a point.
            QCOMPARE(sent.first().element(u"GrossQty"), u"0.5"_s);
        }
    }

    // A code whose search gets no answer it can read says that the search
    // failed, not that no product has the code, and books nothing.
    void aReadWhoseSearchFailsSaysSo_data() { addUnusableReplyRows(); }
    void aReadWhoseSearchFailsSaysSo() {
        QFETCH(UnusableReply, unusable);
        ManualClock clock;
        ScopedClock scoped(clock);
        auto state = makeState();
        runUnusable(m_office->server(), unusable, u"Mob:POS.ReadProduct"_s, clock, [&] {
            return state->applyStockBarcodeScan({u"5601234567890"_s, u"3"_s});
        });
        // One request only: a failed search is reported, not quietly sent again.
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 1);
        QCOMPARE(state->statusMessage(), std::optional(ui(u"productSearchFailed"_s)));
        QVERIFY(state->products().isEmpty());
        QVERIFY(requestsOn(u"Mob:SaveStock"_s).isEmpty());
    }

    // Without a camera the page offers no torch and no other camera.
    void cameraButtonsOnlyWithACamera() {
        FakeBarcodeScanner* camera = nullptr;
        StockBarcodeScannerPage page(
            [&camera](const BarcodeFormats& formats) {
                auto scanner = std::make_unique<FakeBarcodeScanner>(formats);
                // Borrowed before ownership passes to the page, so the test can change the
                // camera's availability; valid only while the page keeps the scanner.
                camera = scanner.get();
                return scanner;
            },
            [](const StockBarcodeScanResult&) {});
        auto* flash = page.findChild<QToolButton*>(u"stockScanFlash"_s);
        auto* other = page.findChild<QToolButton*>(u"stockScanSwitch"_s);
        auto* exit = page.findChild<QPushButton*>(u"stockScanExit"_s);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            saveSnapshot(&page, size, u"stock-barcode-no-camera-%1"_s.arg(size.width()));
            QVERIFY(!flash->isVisible() && !other->isVisible());
            // A child widget counts as visible only while its page is shown. This check therefore
            // proves that the torch and switch buttons are hidden themselves, not merely part of a
            // page that is not on screen.
            QVERIFY(exit->isVisible());
        }
        camera->setAvailable(true);
        // Checked with no wait: the buttons must follow the camera's availability at once, and go
        // again when it is lost.
        QVERIFY(flash->isVisible() && other->isVisible());
        flash->click();
        other->click();
        QCOMPARE(camera->torchToggles(), 1);
        QCOMPARE(camera->cameraSwitches(), 1);
        camera->setAvailable(false);
        QVERIFY(!flash->isVisible() && !other->isVisible());
    }

    void screenshots() {
        {
            StockBarcodeScannerPage page(sinkScanners(), [](const StockBarcodeScanResult&) {});
            m_frames->setVideoFrame(videoFrameOf(
                barcodePicture(BarcodeFormat::Ean13, u"4006381333931"_s, {800, 1280})));
            // The snapshot waits for the read, so that the picture shows the page with its last
            // read message.
            POS_TRY_VERIFY(page.state().lastReadMessage().has_value());
            saveSnapshot(&page, {800, 1280}, u"stock-barcode-page"_s);
        }
        // No camera: the layer's own notice, and the page still closes by its exit.
        {
            StockBarcodeScannerPage alone(cameraScanners(), [](const StockBarcodeScanResult&) {});
            auto* preview = alone.findChild<CameraPreview*>();
            QVERIFY(preview);
            // The machine running the test may have a camera, so the notice is compared only when
            // the preview reports none.
            if (preview->unavailable()) {
                QCOMPARE(preview->noticeText(), ui(u"cameraUnavailable"_s));
            }
            saveSnapshot(&alone, {800, 1280}, u"stock-barcode-page-no-camera"_s);
        }
        Navigator navigator;
        navigator.push(new NavigatorPage);
        auto* page =
            new StockBarcodeScannerPage(cameraScanners(), [](const StockBarcodeScanResult&) {});
        QCoro::Task<QVariant> closing = navigator.push(page);
        page->findChild<QPushButton*>(u"stockScanExit"_s)->click();
        // An invalid QVariant is how the page's closing says that it was left without a read.
        QVERIFY(!POS_AWAIT(std::move(closing)).isValid());
        QCOMPARE(navigator.depth(), 1);
    }
};

// Widgets need a full QApplication, which this macro creates; the guiless variant would not do
// here.
QTEST_MAIN(TstStockBarcodeScanner)
#include "tst_stock_barcode_scanner.moc"
