// The barcode scanner page through the camera layer's real frame path:
// pictures written by ZXing go into a video sink, are converted and decoded
// as camera frames are, and the page closes with the first product code.
#include "platform/camera_preview.h"
#include "platform/fake_barcode_scanner.h"
#include "platform/qt_barcode_scanner.h"
#include "sales/pos_barcode_scanner_screen.h"
#include "support/backstop.h"
#include "support/barcode_pictures.h"
#include "support/page_result.h"
#include "support/page_snapshot.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/routes.h"

#include <QApplication>
#include <QCameraDevice>
#include <QLabel>
#include <QMediaDevices>
#include <QTest>
#include <QToolButton>
#include <QVideoSink>

#include <memory>

namespace {

// Wraps the texts as one capture, in the given order, so a test can place a blank or missing text
// ahead of a good one. Each entry carries the Ean13 format whatever its text is, because the
// capture rule is tested on the texts alone. A std::nullopt stands for a barcode that was found
// but gave no text.
BarcodeCapture captureOf(const QList<std::optional<QString>>& texts) {
    BarcodeCapture capture;
    for (const auto& text : texts) {
        capture.append({BarcodeFormat::Ean13, text});
    }
    return capture;
}

// Finds a title bar button by its accessible name, which must match exactly, case and accents
// included. The first match among the page's descendants wins, and nullptr comes back when no
// button has that name.
QToolButton* barButton(QWidget* page, const QString& name) {
    for (auto* button : page->findChildren<QToolButton*>()) {
        if (button->accessibleName() == name) {
            return button;
        }
    }
    return nullptr;
}

}  // namespace

// Each test opens its own page through open(), drives it with frames or clicks, and reads the
// outcome from a PageResult. The navigator and the sink are members so that they outlive open()
// and can be torn down in a fixed order by cleanup().
class TstPosBarcodeScanner : public QObject {
    Q_OBJECT

    std::unique_ptr<Navigator> m_navigator;
    // The default scanner factory hands this sink on as a raw pointer, so the sink must stay alive
    // for as long as the page and its scanner do.
    std::unique_ptr<QVideoSink> m_frames;
    // Turns null by itself once the page is deleted, which lets a test wait for the page to be
    // gone without touching a dangling pointer.
    QPointer<PosBarcodeScannerScreen> m_page;

    // The scanner page on the navigator's route, its scanner reading m_frames.
    PosBarcodeScannerScreen* open(PageResult<std::optional<QString>>* result,
                                  BarcodeScannerFactory scanners = {}) {
        // The sink must exist before the default factory below is made, because the lambda copies
        // the raw pointer at that moment.
        m_frames = std::make_unique<QVideoSink>();
        // An empty std::function tests as false, so a test that passes no factory gets the real
        // decoder fed from m_frames, while the others supply their own scanner.
        if (!scanners) {
            scanners = [sink = m_frames.get()](const BarcodeFormats& formats) {
                return std::make_unique<QtBarcodeScanner>(formats, sink);
            };
        }
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(480, 800);
        // The factory is captured by value, as the route stays registered after open() has
        // returned. m_page is filled when the route builds the page, so it means nothing before
        // pushNamed below.
        m_navigator->registerRoute(Routes::barcodeScanner, [this, scanners] {
            m_page = new PosBarcodeScannerScreen(scanners);
            return m_page.data();
        });
        // An empty page goes in first, so the scanner page lies on top of another one when it
        // closes.
        m_navigator->push(new NavigatorPage);
        // The result is an optional string: a code when one was read, std::nullopt when the page
        // was left without one. It is recorded into the caller's object, which therefore has to
        // outlive the page's closing.
        record(m_navigator->pushNamed<QString>(Routes::barcodeScanner), result);
        m_navigator->show();
        return m_page;
    }

    // Draws the text as a barcode and puts it into the sink as one frame, in the default pixel
    // format of videoFrameOf. Call it after open(), which creates the sink.
    void feed(BarcodeFormat format, const QString& text) {
        m_frames->setVideoFrame(videoFrameOf(barcodePicture(format, text)));
    }

  private slots:
    // A failure here makes Qt Test skip the test functions, so none of them runs without the
    // theme.
    void initTestCase() { QVERIFY(PosTheme::apply(*qApp)); }

    // Runs after each test and each data row. The navigator goes first because its page may still
    // own a scanner that points at the sink. Left to the destructor, the members would go in
    // reverse order of declaration, the sink before the navigator.
    void cleanup() {
        m_navigator.reset();
        m_frames.reset();
    }

    // QrCode is absent from this list, and the two tests that feed a QR code build on that.
    void productFormatsInOrder() {
        QCOMPARE(
            PosBarcodeScannerState::formats(),
            BarcodeFormats({BarcodeFormat::Ean13, BarcodeFormat::Ean8, BarcodeFormat::Code39,
                            BarcodeFormat::Code128, BarcodeFormat::UpcA, BarcodeFormat::UpcE}));
    }

    // A text counts once something is left after trimming, and the first such text wins. In the
    // first row the three spaces are passed over and " 5601234567890 " comes back without its
    // spaces.
    void captureRule_data() {
        QTest::addColumn<QList<std::optional<QString>>>("texts");
        QTest::addColumn<std::optional<QString>>("code");
        using Texts = QList<std::optional<QString>>;
        QTest::newRow("blank first, spaces around the second")
            << Texts{QString("   "), QString(" 5601234567890 ")}
            << std::optional<QString>("5601234567890");
        QTest::newRow("no text, then a code")
            << Texts{std::nullopt, QString("ABC-1")} << std::optional<QString>("ABC-1");
        QTest::newRow("only blanks")
            << Texts{QString(""), QString("\t")} << std::optional<QString>();
        QTest::newRow("nothing") << Texts{} << std::optional<QString>();
    }

    void captureRule() {
        QFETCH(QList<std::optional<QString>>, texts);
        QFETCH(std::optional<QString>, code);
        PosBarcodeScannerState state;
        QCOMPARE(state.capture(captureOf(texts)), code);
        // Has to be checked before the next capture, which may itself set the flag. In the "only
        // blanks" row it is still false here, so the following 96385074 is accepted: a capture
        // without a usable text does not use up the state.
        QCOMPARE(state.handled(), code.has_value());
        // Once a code is taken, every later capture is ignored.
        QCOMPARE(state.capture(captureOf({QString("96385074")})),
                 code ? std::nullopt : std::optional<QString>("96385074"));
    }

    // The text is both what is drawn and what must come back, character for character. So UPC-A
    // has to return its twelve digits and not a thirteen-digit form with a zero in front. The last
    // row repeats the EAN-13 code with another pixel layout, to take the other conversion path.
    void readsEachProductFormat_data() {
        QTest::addColumn<BarcodeFormat>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<FrameFormat>("frameFormat");
        const FrameFormat camera = FrameFormat::Nv12;
        QTest::newRow("EAN-13") << BarcodeFormat::Ean13 << "4006381333931" << camera;
        QTest::newRow("EAN-8") << BarcodeFormat::Ean8 << "96385074" << camera;
        QTest::newRow("Code 39") << BarcodeFormat::Code39 << "POS-123" << camera;
        QTest::newRow("Code 128") << BarcodeFormat::Code128 << "Loja 128/ab" << camera;
        QTest::newRow("UPC-A") << BarcodeFormat::UpcA << "036000291452" << camera;
        QTest::newRow("UPC-E") << BarcodeFormat::UpcE << "01234565" << camera;
        QTest::newRow("EAN-13 in RGB")
            << BarcodeFormat::Ean13 << "4006381333931" << FrameFormat::Bgrx;
    }

    void readsEachProductFormat() {
        QFETCH(BarcodeFormat, format);
        QFETCH(QString, text);
        QFETCH(FrameFormat, frameFormat);
        PageResult<std::optional<QString>> result;
        open(&result);
        // Sets the frame directly instead of through feed(), which has no parameter for the pixel
        // format.
        m_frames->setVideoFrame(videoFrameOf(barcodePicture(format, text), frameFormat));
        POS_TRY_VERIFY(result.done());
        QCOMPARE(result.value(), std::optional<QString>(text));
        // The result can arrive before the page object is deleted, so the deletion is waited for
        // separately.
        POS_TRY_VERIFY(m_page.isNull());
    }

    void qrCodeIsNeverReturned() {
        PageResult<std::optional<QString>> result;
        open(&result);
        // The decoder is free, so it reads this first frame; the next one is
        // offered until it takes it (a frame that comes while another is read
        // is dropped). The code of the page is the second frame's.
        feed(BarcodeFormat::QrCode, "https://loja.example.com/artigo/7");
        // Feeding stops as soon as the result is there, since the page may already be closing.
        QVERIFY(waitUntil([&] {
            if (!result.done()) {
                feed(BarcodeFormat::Ean8, "96385074");
            }
            return result.done();
        }));
        QCOMPARE(result.value(), std::optional<QString>("96385074"));
    }

    // Both frames are set with no event loop in between. Whether the second is dropped or decoded
    // later, the code of the first must win.
    void twoFramesInQuickSuccessionGiveTheFirstCode() {
        PageResult<std::optional<QString>> result;
        open(&result);
        feed(BarcodeFormat::Ean13, "4006381333931");
        feed(BarcodeFormat::Ean8, "96385074");
        POS_TRY_VERIFY(result.done());
        QCOMPARE(result.value(), std::optional<QString>("4006381333931"));
    }

    void backGivesNothing() {
        PageResult<std::optional<QString>> result;
        PosBarcodeScannerScreen* page = open(&result);
        QTest::mouseClick(barButton(page, "back"), Qt::LeftButton);
        // An unfinished page has no value either, so completion is checked first; only then does
        // std::nullopt mean that the page closed without a code.
        POS_TRY_VERIFY(result.done());
        QCOMPARE(result.value(), std::nullopt);
    }

    void torchAndCameraActions() {
        PageResult<std::optional<QString>> result;
        QPointer<FakeBarcodeScanner> fake;
        PosBarcodeScannerScreen* page = open(&result, [&fake](const BarcodeFormats& formats) {
            auto scanner = std::make_unique<FakeBarcodeScanner>(formats);
            // Ownership passes to the page with the return, and the QPointer merely watches. The
            // fake can thus be driven from the test and seen to disappear at the end.
            fake = scanner.get();
            return scanner;
        });
        QCOMPARE(fake->formats(), PosBarcodeScannerState::formats());
        QToolButton* flash = barButton(page, "Flash");
        QToolButton* camera = barButton(page, "Trocar câmara");
        QVERIFY(flash && camera);
        QCOMPARE(flash->toolTip(), QString("Flash"));
        QTest::mouseClick(flash, Qt::LeftButton);
        QTest::mouseClick(camera, Qt::LeftButton);
        QCOMPARE(fake->torchToggles(), 1);
        QCOMPARE(fake->cameraSwitches(), 1);
        // The blank entry is passed over and the second one taken without its spaces. The delivery
        // after it comes when a code is already taken, so 96385074 must not replace 4006381333931.
        fake->deliver(captureOf({QString(" "), QString(" 4006381333931 ")}));
        fake->deliver(captureOf({QString("96385074")}));
        POS_TRY_VERIFY(result.done());
        QCOMPARE(result.value(), std::optional<QString>("4006381333931"));
        // The scanner is released with the page.
        POS_TRY_VERIFY(fake.isNull());
    }

    void showsTheFedFrame() {
        PageResult<std::optional<QString>> result;
        PosBarcodeScannerScreen* page = open(&result);
        page->scanner().view();
        auto* preview = page->findChild<CameraPreview*>();
        QVERIFY(preview && !preview->unavailable());
        // A frame the decoder cannot read stays on screen as the live picture.
        const QImage picture = barcodePicture(BarcodeFormat::QrCode, "sem código de produto");
        m_frames->setVideoFrame(videoFrameOf(picture));
        const QString path = saveSnapshot(m_navigator.get(), QSize(480, 800), "barcode_scanner");
        const QImage shot(path);
        // The help box stands near the bottom, the title bar is black.
        QCOMPARE(shot.pixelColor(5, 5), PosTheme::colour(PosTheme::Colour::cameraSurface));
        auto* help = page->findChild<QLabel*>(QStringLiteral("scanHelp"));
        QCOMPARE(help->text(), QString("Aponte a câmara para o código de barras do produto."));
        // Maps the lower edge of the help label into the page and measures what is left below it.
        // On a page 800 high that edge lies at y = 766. The snapshot comes first, as it gives the
        // page its size.
        QCOMPARE(page->height() - help->mapTo(page, QPoint(0, help->height())).y(), 34);
        QVERIFY(!result.done());
    }

    void withoutACameraThePageShowsItsNoticeAndStays() {
        // The scanner below is built without a sink and so depends on the machine's own devices.
        // With a camera attached the notice would not be expected.
        if (!QMediaDevices::videoInputs().isEmpty()) {
            QSKIP("this machine has a camera");
        }
        PageResult<std::optional<QString>> result;
        PosBarcodeScannerScreen* page = open(&result, [](const BarcodeFormats& formats) {
            return std::make_unique<QtBarcodeScanner>(formats);
        });
        auto* preview = page->findChild<CameraPreview*>();
        QVERIFY(preview);
        QVERIFY(preview->unavailable());
        QCOMPARE(preview->noticeText(), QString("Câmara indisponível."));
        // What the page does about it it has queued by now.
        runQueuedEvents();
        // The queued events have run, so a page that closed itself because of the missing camera
        // would show up here as a finished result.
        QVERIFY(!result.done());
        QCOMPARE(m_navigator->currentPage(), page);
        saveSnapshot(m_navigator.get(), QSize(480, 800), "barcode_scanner_no_camera");
    }
};

QTEST_MAIN(TstPosBarcodeScanner)
#include "tst_pos_barcode_scanner.moc"
