// The Escape key, as the window gets it from the keyboard, on every page and
// dialog with a way back: it does what the screen's own back or cancel does.
#include "app/session_start_screen.h"
#include "backoffice/entity_form_dialog.h"
#include "backoffice/pos_entity_search_screen.h"
#include "backoffice/stock_barcode_scanner_page.h"
#include "documents/drawn_document_fixtures.h"
#include "documents/pos_invoice_preview_screen.h"
#include "i18n/pos_text.h"
#include "i18n/pos_translation_assets.h"
#include "platform/memory_preference_store.h"
#include "platform/memory_secure_store.h"
#include "platform/url_launcher.h"
#include "sales/classic_delivery_screen.h"
#include "sales/classic_payment_screen.h"
#include "sales/pos_barcode_scanner_screen.h"
#include "settings/config_service.h"
#include "shell/configuration_pin_dialog.h"
#include "shell/manual_screen.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/named_page.h"
#include "support/page_result.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/routes.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A camera that never sees a code: its page only waits to be left.
class BlindCamera final : public BarcodeScanner {
  public:
    // Each call makes a new label without a parent, and BlindCamera keeps no pointer to it.
    QWidget* view() override { return new QLabel(u"camera"_s); }
    bool available() const override { return true; }
    void toggleTorch() override {}
    void switchCamera() override {}
    void setUnavailableNotice(const QPixmap&, const QString&) override {}
};

// The requested formats are ignored, as no code is ever read. Each call of the factory makes a new
// camera, so the pages share none.
BarcodeScannerFactory blindCameras() {
    return [](const BarcodeFormats&) { return std::make_unique<BlindCamera>(); };
}

// How the key leaves the screen.
enum class Leaves {
    // The page goes off the stack with no result, as its back button does.
    page,
    // The dialog answers false, as its cancel does.
    dialog,
    // The form's cancel closes the form; the page stays until the next key.
    form,
    // Back to a new sign-in.
    toSignIn,
};

}  // namespace

// Runs one test over a table of screens, each paired with the way Escape should leave it. init()
// gives each row a new office, new stores and a window with one page at the bottom; opener() turns
// the screen's name into a function that opens it on top. The test then presses Escape and checks
// two things: what the navigator shows afterwards, and what the opened screen answered.
class TstBackKey : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    // Declared after m_office and so destroyed before it, the same order cleanup() follows.
    std::unique_ptr<Navigator> m_navigator;
    // Serves as the parent of the dialogs and as the page expected to be current again once a
    // screen is left.
    NavigatorPage* m_beneath = nullptr;
    std::shared_ptr<MemoryPreferenceStore> m_preferences;
    std::shared_ptr<MemorySecureStore> m_secrets;

    // Needs m_office, so it works only after init().
    GlobalData session() const {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.pais = u"PT"_s;
        return m_office->session(fields);
    }

    // A new service on each call, but over the same two stores, which is how a PIN set through one
    // call is there for the next.
    ConfigurationPinService pinService() const { return {m_preferences, m_secrets}; }

    PosInvoicePreviewScreen* preview() const {
        PosInvoicePreviewState::Dependencies dependencies;
        // The configuration and the preferences rest on the same store, so the two cannot
        // disagree.
        dependencies.config = ConfigService(m_preferences);
        dependencies.preferences = m_preferences;
        return new PosInvoicePreviewScreen(fixtures::fiscalDocument(), session(), dependencies);
    }

    SessionStartScreen* failedSessionStart() const {
        // A store of its own, so that the failing reads touch this screen alone and m_preferences
        // keeps working for the rest.
        auto store = std::make_shared<MemoryPreferenceStore>();
        store->failReads = true;
        return new SessionStartScreen(
            session(),
            [](PosTerminal, const GlobalData&, QWidget* parent) -> QWidget* {
                return new QLabel(parent);
            },
            std::make_shared<ConfigService>(store));
    }

    // Each screen as it is opened: a page pushed over the first one, or a
    // dialog shown over it; what it gives back lands in answer.
    std::function<QCoro::Task<QVariant>()> opener(const QString& screen) {
        // Nothing is opened yet: the function returned does that when the test calls it. The
        // dialogs are handled before the table because they are asked over m_beneath and answer a
        // bool, while the pages are pushed and give a QVariant.
        if (screen == u"new PIN") {
            return [this] {
                return answerOf(ConfigurationPinDialog::create(m_beneath, pinService(),
                                                               PosText::fromCode(u"pt-PT"_s)));
            };
        }
        if (screen == u"PIN of the settings") {
            // Set while the opener is being prepared, before the dialog exists, since verify()
            // needs a PIN to compare with.
            POS_AWAIT(pinService().setPin(u"4821"_s));
            return [this] {
                return answerOf(ConfigurationPinDialog::verify(m_beneath, pinService(),
                                                               PosText::fromCode(u"pt-PT"_s)));
            };
        }
        // The table holds functions that make pages, not the pages, so only the screen of the
        // current row is built. "entity search" and "entity form" make the same page; they part in
        // the test, which opens the form for the second.
        const QHash<QString, std::function<NavigatorPage*()>> pages{
            {u"manual"_s, [] { return new ManualScreen; }},
            {u"product camera"_s, [] { return new PosBarcodeScannerScreen(blindCameras()); }},
            {u"stock camera"_s,
             [] { return new StockBarcodeScannerPage(blindCameras(), [](const auto&) {}); }},
            {u"entity search"_s, [this] { return new PosEntitySearchScreen(session()); }},
            {u"entity form"_s, [this] { return new PosEntitySearchScreen(session()); }},
            {u"payment"_s,
             [] {
                 return new ClassicPaymentScreen(
                     ClassicPaymentInputs{.total = 10,
                                          .positionText = u"12"_s,
                                          .positionLabel = u"Posição"_s,
                                          .defaultDocumentType = u"FS"_s,
                                          .user = u"Ana Lopes"_s});
             }},
            {u"preview"_s, [this] { return preview(); }},
            {u"delivery"_s,
             [this] {
                 return new ClassicDeliveryScreen(
                     session(), PosEntitySearchResult{u"1"_s, u"Silva"_s, {}}, ClassicBrand::zarozi,
                     std::make_shared<RecordingUrlLauncher>());
             }},
            {u"failed session start"_s, [this] { return failedSessionStart(); }},
        };
        // An unknown name gives an empty function. Stopping here names the misspelt row, where
        // calling the empty function would only throw.
        const auto make = pages.value(screen);
        if (!make) {
            qFatal("no screen %s", qPrintable(screen));
        }
        // make is captured by copy because pages is gone by the time the function runs.
        return [this, make] { return m_navigator->push(make()); };
    }

    // Turns a dialog's bool into the QVariant that the pages answer with, so that one test can
    // compare both. The task is taken by value: it then lives in the coroutine for as long as the
    // dialog is open.
    static QCoro::Task<QVariant> answerOf(QCoro::Task<bool> asking) {
        const bool answer = co_await std::move(asking);
        co_return answer;
    }

    // The key goes to the window and not to a chosen widget, so Qt finds the receiver as it does
    // for a real key. windowHandle() is null until the window has been created, which show() in
    // init() sees to.
    void escape() const { QTest::keyClick(m_navigator->windowHandle(), Qt::Key_Escape); }

  private slots:
    void initTestCase() {
        PosTheme::apply(*qApp);
        POS_AWAIT(PosTranslationAssets::load());
    }

    // Runs before each row of the table, so no page, PIN or preference is carried from one screen
    // to the next.
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        QVERIFY(m_office->server().start());
        BackOfficeActions::openSampleShop(m_office->server());
        m_preferences = std::make_shared<MemoryPreferenceStore>();
        m_secrets = std::make_shared<MemorySecureStore>();
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(1280, 800);
        // The failed session start leaves through this route; the page's name is what the test
        // recognises it by.
        m_navigator->registerRoute(Routes::login, [] { return namedPage(u"login"_s); });
        m_beneath = namedPage(u"beneath"_s);
        m_navigator->push(m_beneath);
        m_navigator->show();
        // Qt delivers keys by focus, and focus needs an active window, so no row starts before
        // that.
        QVERIFY(QTest::qWaitForWindowActive(m_navigator.get(), kBackstopMs));
    }

    void cleanup() {
        // The window goes first, while the office behind the sessions of its pages still exists.
        m_navigator.reset();
        m_office.reset();
    }

    void escapeDoesWhatTheScreensWayBackDoes_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<Leaves>("leaves");
        QTest::newRow("new PIN") << u"new PIN"_s << Leaves::dialog;
        QTest::newRow("PIN of the settings") << u"PIN of the settings"_s << Leaves::dialog;
        QTest::newRow("manual") << u"manual"_s << Leaves::page;
        QTest::newRow("product camera") << u"product camera"_s << Leaves::page;
        QTest::newRow("stock camera") << u"stock camera"_s << Leaves::page;
        QTest::newRow("entity search") << u"entity search"_s << Leaves::page;
        // The only row with two presses: the first closes the form, the second leaves the page.
        QTest::newRow("entity form") << u"entity form"_s << Leaves::form;
        QTest::newRow("payment") << u"payment"_s << Leaves::page;
        QTest::newRow("preview") << u"preview"_s << Leaves::page;
        QTest::newRow("delivery") << u"delivery"_s << Leaves::page;
        QTest::newRow("failed session start") << u"failed session start"_s << Leaves::toSignIn;
    }

    void escapeDoesWhatTheScreensWayBackDoes() {
        QFETCH(QString, screen);
        QFETCH(Leaves, leaves);
        PageResult<QVariant> answer;
        // Not awaited, because the task ends only when the screen is left, and that is the test's
        // own doing further down. Until then answer stays open.
        auto opened = record(opener(screen)(), &answer);
        if (leaves == Leaves::dialog) {
            POS_TRY_VERIFY(m_navigator->currentDialog());
        } else {
            // m_beneath and the pushed page make 2. The push shows at once, so it is compared
            // directly, while a dialog is waited for.
            QCOMPARE(m_navigator->depth(), 2);
        }
        NavigatorPage* page = m_navigator->currentPage();
        if (leaves == Leaves::form) {
            auto* entities = qobject_cast<PosEntitySearchScreen*>(page);
            QTest::mouseClick(entities->findChild<QPushButton*>(u"entitySearchNew"_s),
                              Qt::LeftButton);
            POS_TRY_VERIFY(entities->formView() && entities->formView()->isVisible());
            escape();
            // Still 2 and no form: the first key was used up by the form and did not reach the
            // page. The escape() shared by all rows comes next and takes the page off.
            QCOMPARE(m_navigator->depth(), 2);
            QVERIFY(!entities->formView());
        }
        if (leaves == Leaves::toSignIn) {
            // The button is waited for because the start has to fail first; a key sent earlier
            // would meet the screen while it is still loading.
            POS_TRY_VERIFY(page->findChild<QPushButton*>(u"backToLogin"_s)->isVisible());
        }
        escape();
        if (leaves == Leaves::dialog) {
            // Both are checked, so a key that closed the dialog and also took the page under it
            // would fail here.
            QCOMPARE(m_navigator->dialogCount(), 0);
            QCOMPARE(m_navigator->currentPage(), m_beneath);
        } else if (leaves == Leaves::toSignIn) {
            // A depth of 1 with the login page on top shows that the stack was replaced: m_beneath
            // is gone too, not merely covered.
            QCOMPARE(m_navigator->depth(), 1);
            QCOMPARE(m_navigator->currentPage()->objectName(), u"login");
        } else {
            QCOMPARE(m_navigator->currentPage(), m_beneath);
        }
        // The answer passes through coroutines and may come after the screen has gone, so it is
        // waited for.
        POS_TRY_VERIFY(answer.done());
        // An empty QVariant is not equal to QVariant(false): a dialog must answer no, while a page
        // must give no result at all.
        QCOMPARE(answer.value(), leaves == Leaves::dialog ? QVariant(false) : QVariant());
    }
};

QTEST_MAIN(TstBackKey)
#include "tst_back_key.moc"
