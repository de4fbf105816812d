/*
 * Drives the real settings screen inside a Navigator, with in-memory stores, printers and voices,
 * by clicking and typing as a user would. A test prepares the fakes first, then calls open, which
 * pushes the screen and waits until its settings are loaded. After that it finds controls by
 * object name, acts on them, and checks the widgets, the navigator's stack or the record read back
 * from the store. Changes that arrive through the event loop are waited for with the POS_TRY
 * macros. Several tests also save pictures, and check just that a picture was made.
 */
#include "i18n/pos_locale_controller.h"
#include "settings/build_settings.h"
#include "settings/config_service.h"
#include "shell/config_fakes.h"
#include "shell/config_screen.h"
#include "support/backstop.h"
#include "support/page_snapshot.h"
#include "support/task_outcome.h"
#include "ui/field_error_label.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/routes.h"
#include "ui/segmented_choice.h"
#include "ui/toggle_switch.h"
#include "ui/wrap_anywhere_label.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoroTask>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTranslator>

namespace {

const QString kPin = QStringLiteral("4821");
const QSize kWindow(1280, 800);

// Stands for the sign-in screen that a save or a way out leads to.
class SignInStub : public NavigatorPage {
  public:
    // The object name is how showsOnlySignIn recognises this page.
    SignInStub() { setObjectName(QStringLiteral("signInStub")); }
};

}  // namespace

class TestConfigScreen : public QObject {
    Q_OBJECT

  private:
    // Shared by the screen and the helpers below, so pinService and stored look at the very stores
    // the screen uses.
    ConfigFakes m_fakes;
    std::unique_ptr<Navigator> m_navigator;
    // Becomes null when the screen is destroyed, and the tests use that to tell that it has really
    // gone and not merely been covered.
    QPointer<ConfigScreen> m_screen;

    ConfigurationPinService pinService() const { return m_fakes.pinService(); }
    // Reads the store afresh and not the screen's state, so an empty result proves that nothing
    // has been saved.
    std::optional<AppConfig> stored() const {
        return POS_AWAIT(ConfigService(m_fakes.preferences).load());
    }

    // The page beneath decides where leaving leads: with one the stack has depth 2 and can go
    // back, without one the way out is a new sign-in. Stores, PIN and layout direction must be
    // prepared before this call, because the screen reads them while it is built and loaded.
    ConfigScreen* open(bool withPageBeneath) {
        if (withPageBeneath) {
            auto* beneath = new NavigatorPage;
            beneath->setObjectName(QStringLiteral("workspace"));
            m_navigator->push(beneath);
        }
        m_screen = new ConfigScreen(m_fakes.dependencies());
        m_navigator->push(m_screen);
        // Loading finishes through the event loop, and the form or the locked view is settled only
        // then. A failure aborts the run, as QVERIFY would return without a value from a function
        // that must give a pointer.
        if (!waitUntil([this] { return !m_screen->state().loading(); })) {
            qFatal("settings did not load");
        }
        return m_screen;
    }

    // Searches below the whole navigator and stops the run when the name is missing, so callers
    // can use the result without a null check.
    template <typename T>
    T* find(const QString& name) const {
        auto* found = m_navigator->findChild<T*>(name);
        if (!found) {
            qFatal("no %s", qPrintable(name));
        }
        return found;
    }

    // Checks first that a user could press the button, since a click on a hidden or disabled one
    // would do nothing and the test would fail later for an unclear reason. A failed check leaves
    // only this helper, and the test goes on, already marked as failed.
    void tap(QAbstractButton* button) const {
        QVERIFY2(button->isVisible() && button->isEnabled(), qPrintable(button->objectName()));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Picks the entry by its data and not by its text, which changes with the language. Setting
    // the index in code does not emit activated, which Qt keeps for choices made by the user, so
    // the signal is sent by hand.
    void choose(const QString& comboName, const QString& value) const {
        auto* combo = find<QComboBox>(comboName);
        const int index = combo->findData(value);
        QVERIFY2(index >= 0, qPrintable(value));
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    QWidget* shownPage() const { return find<QStackedWidget>("configPages")->currentWidget(); }

    // Depth 1 matters as much as the page: the sign-in must replace the stack, leaving no settings
    // or workspace to go back to.
    bool showsOnlySignIn() const {
        return m_navigator->depth() == 1 &&
               m_navigator->currentPage()->objectName() == u"signInStub";
    }

    // Each key is found by its digit, as pinKey7 would be for a 7. The dialog must already be
    // open, so callers first tap the button that opens it.
    void typePinOnKeypad() const {
        NavigatorDialog* dialog = m_navigator->currentDialog();
        QVERIFY(dialog);
        for (const QChar key : kPin) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("pinKey") + key),
                              Qt::LeftButton);
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("pinConfirm")),
                          Qt::LeftButton);
    }

    // The first section shows under the screen's title; the others at the top.
    void scrollTo(const QString& section) const {
        auto* scroll = find<QScrollArea>(QStringLiteral("configForm"));
        QWidget* card = find<QWidget>(section);
        // Lets pending layout work finish, as the card's position is not final before that.
        QApplication::processEvents();
        // Leaves 16 pixels above the card: one that starts at 500 scrolls to 484. The scroll bar
        // limits the value to its range, so sections near the end stop short of the top.
        const int top = card->mapTo(scroll->widget(), QPoint(0, 0)).y() - 16;
        scroll->verticalScrollBar()->setValue(section == u"apiSection" ? 0 : top);
    }

  private slots:
    // The theme and the build settings belong to the whole process, so they are set once here. The
    // build settings are put back in cleanupTestCase.
    void initTestCase() {
        QVERIFY(PosTheme::apply(*qApp));
        BuildSettings::instance().defaultServiceHost = "pos.example.pt";
    }

    void cleanupTestCase() { BuildSettings::instance() = BuildSettings{}; }

    // New fakes come first, because the screen takes its share of them when it is opened. The
    // sign-in route must be registered before a test leaves the settings, and the window must be
    // exposed before focus and pictures can be relied on.
    void init() {
        m_fakes = ConfigFakes();
        // Two Portuguese voices and one German one, so the voice list changes visibly with the
        // language.
        m_fakes.speech->voiceList = {{"Joana", "pt-PT"}, {"Rui", "pt-PT"}, {"Katja", "de-DE"}};
        // The chosen language is shared by the process and would otherwise carry over from the
        // test before.
        PosLocaleController::followDevice();
        m_navigator = std::make_unique<Navigator>();
        m_navigator->registerRoute(Routes::login, [] { return new SignInStub; });
        m_navigator->resize(kWindow);
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get(), kBackstopMs));
    }

    // The navigator goes first, and the screen with it, so the return to the device's language
    // does not reach an open page.
    void cleanup() {
        m_navigator.reset();
        PosLocaleController::followDevice();
    }

    void savingLeavesANewSignInAlone() {
        m_fakes.printers->printers = {{"Sala", "00:11:22:33:44:55"}};
        open(true);
        QCOMPARE(m_navigator->depth(), 2);
        // Refused first: no printer chosen.
        tap(find<QPushButton>("saveEnter"));
        QCOMPARE(m_navigator->currentPage(), m_screen.data());
        QCOMPARE(m_screen->state().fieldErrors().bluetoothPrinter, u"selectBluetooth");
        QVERIFY(!stored());

        choose("pairedPrinter", "00:11:22:33:44:55");
        // The typed text is added to the name already in the field, so "POS" becomes "POS norte".
        QTest::keyClicks(find<QLineEdit>("apiName"), QStringLiteral(" norte"));
        tap(find<QPushButton>("saveEnter"));
        POS_TRY_VERIFY(showsOnlySignIn());
        // The stack may change before the old screen is destroyed, hence the second wait.
        POS_TRY_VERIFY(!m_screen);
        // Only the address was chosen; the name saved with it comes from the list of paired
        // printers.
        QCOMPARE(stored()->bluetoothPrinterName(), u"Sala");
        QCOMPARE(stored()->activeApi().description(), u"POS norte");
    }

    void checksShowUnderTheirFields() {
        open(false);
        // The buttons of the choice are numbered by the enum's values.
        tap(find<SegmentedChoice>("printerType")->button(int(PrinterType::ip)));
        QLineEdit* name = find<QLineEdit>("apiName");
        name->clear();
        // Spaces alone must count as no description.
        QTest::keyClicks(name, QStringLiteral("   "));
        QLineEdit* server = find<QLineEdit>("apiServer");
        server->clear();
        QTest::keyClicks(server, QStringLiteral("ftp://loja.example"));
        tap(find<QPushButton>("saveEnter"));
        QStringList shown;
        // Labels without an error exist too but are hidden, so just the visible ones are
        // collected. They come in the order of the widget tree, and the expected list depends on
        // it.
        for (const FieldErrorLabel* label : m_screen->findChildren<FieldErrorLabel*>()) {
            if (label->isVisible()) {
                shown << label->text();
            }
        }
        QCOMPARE(shown,
                 QStringList({"Informe uma descrição", "Use só o servidor; escolha HTTPS no botão",
                              "Informe o IP da impressora"}));
        QCOMPARE(m_navigator->currentPage(), m_screen.data());
        QVERIFY(!stored());
    }

    // A save refused from the end of the form brings the first field in error
    // into view, with the focus.
    void refusedSaveShowsTheFirstFieldInError() {
        open(false);
        QLineEdit* server = find<QLineEdit>("apiServer");
        server->clear();
        QTest::keyClicks(server, QStringLiteral("ftp://loja.example"));
        auto* scroll = find<QScrollArea>(QStringLiteral("configForm"));
        // Starts from the far end, so the field is out of view and only the screen's own scrolling
        // can bring it back.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        tap(find<QPushButton>("saveEnter"));
        POS_TRY_VERIFY(server->hasFocus());
        // The field's rectangle is taken in the viewport's coordinates and must lie wholly inside,
        // so a field cut off at the edge fails.
        const QRect shown(server->mapTo(scroll->viewport(), QPoint(0, 0)), server->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown),
                 qPrintable(QStringLiteral("at %1").arg(shown.top())));
        QVERIFY(!saveSnapshot(m_navigator.get(), kWindow, "config_first_error").isEmpty());
    }

    // The choice takes effect on the labels, the voices and the process-wide language while the
    // form is still open, and without being saved.
    void languageChoiceAppliesAtOnce() {
        open(false);
        QCOMPARE(find<QLabel>("apiSectionTitle")->text(), u"Configuração/API");
        choose("languageAccent", "de-DE");
        QCOMPARE(PosLocaleController::configuredCode(), u"de-DE");
        QCOMPARE(find<QLabel>("apiSectionTitle")->text(),
                 PosText::fromCode("de-DE").config("apiSection"));
        POS_TRY_COMPARE(find<QComboBox>("readingVoice")->count(), 2);  // automatic and Katja
        // Pins the number of languages offered, so adding or removing one means changing this
        // figure.
        QCOMPARE(find<QComboBox>("languageAccent")->count(), 61);
        QVERIFY(!stored());
    }

    void lockedUntilThePinIsEntered() {
        // Set before the screen opens, because the lock is decided when the settings load.
        POS_AWAIT(pinService().setPin(kPin));
        open(false);
        QCOMPARE(shownPage()->objectName(), u"configLocked");
        // The PIN entry opens by itself once; cancelling leaves the lock.
        POS_TRY_VERIFY(m_navigator->currentDialog());
        QCOMPARE(m_navigator->currentDialog()->objectName(), u"verifyPinDialog");
        QVERIFY(!saveSnapshot(m_navigator.get(), kWindow, "config_pin_entry").isEmpty());
        tap(m_navigator->currentDialog()->findChild<QPushButton*>("pinCancel"));
        POS_TRY_COMPARE(m_navigator->dialogCount(), 0);
        QCOMPARE(shownPage()->objectName(), u"configLocked");
        QVERIFY(!saveSnapshot(m_navigator.get(), kWindow, "config_locked").isEmpty());

        tap(find<QPushButton>("unlockSettings"));
        typePinOnKeypad();
        POS_TRY_COMPARE(shownPage()->objectName(), u"configForm");

        // Away and back: locked again, and the entry waits for a tap.
        emit qApp->applicationStateChanged(Qt::ApplicationHidden);
        // The lock comes back as soon as the application is hidden, not when it returns. The
        // signals are sent by hand, as a test cannot put the application in the background.
        QCOMPARE(shownPage()->objectName(), u"configLocked");
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        runQueuedEvents();  // where the entry opened by itself after loading
        QCOMPARE(m_navigator->dialogCount(), 0);
        QCOMPARE(shownPage()->objectName(), u"configLocked");
    }

    // Right to left, as the frame sets it for Arabic: the wide buttons are the
    // mirror images of their left-to-right selves and the back arrow points right.
    void lockedViewRightToLeft() {
        POS_AWAIT(pinService().setPin(kPin));
        QApplication::setLayoutDirection(Qt::RightToLeft);
        // A failed check returns from the test at once; the guard still restores the direction,
        // which applies to the whole application.
        const auto leftToRight =
            qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        open(false);
        POS_TRY_VERIFY(m_navigator->currentDialog());
        tap(m_navigator->currentDialog()->findChild<QPushButton*>("pinCancel"));
        POS_TRY_COMPARE(m_navigator->dialogCount(), 0);
        QCOMPARE(shownPage()->objectName(), u"configLocked");
        QVERIFY(!saveSnapshot(m_navigator.get(), kWindow, "config_locked_rtl").isEmpty());
    }

    void wayOutOfTheLockedView_data() {
        QTest::addColumn<bool>("withPageBeneath");
        QTest::newRow("back to the screen beneath") << true;
        QTest::newRow("nothing beneath: a new sign-in") << false;
    }

    // Cancelling the PIN must not trap the user. The back button removes the screen in both cases,
    // and only the page left on the stack differs.
    void wayOutOfTheLockedView() {
        QFETCH(bool, withPageBeneath);
        POS_AWAIT(pinService().setPin(kPin));
        open(withPageBeneath);
        POS_TRY_VERIFY(m_navigator->currentDialog());
        tap(m_navigator->currentDialog()->findChild<QPushButton*>("pinCancel"));
        POS_TRY_COMPARE(m_navigator->dialogCount(), 0);
        QPushButton* back = find<QPushButton>("lockedBack");
        QVERIFY(!back->text().isEmpty());
        tap(back);
        POS_TRY_VERIFY(!m_screen);
        // Depth 1 with the workspace on top shows that the old page was kept and not replaced by a
        // sign-in.
        if (withPageBeneath) {
            QCOMPARE(m_navigator->depth(), 1);
            QCOMPARE(m_navigator->currentPage()->objectName(), u"workspace");
        } else {
            QVERIFY(showsOnlySignIn());
        }
    }

    // The button's text comes from Qt's own translations and not from PosText. The test therefore
    // needs the qtbase catalogue for German to be installed with Qt.
    void lockedBackSpeaksTheToolkitLanguage() {
        POS_AWAIT(pinService().setPin(kPin));
        open(false);
        QTranslator german;
        QVERIFY(german.load(QLocale(QLocale::German), "qtbase", "_",
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(&german);
        // Asks the pages to fetch their texts again, as the button was labelled before the
        // translator was there.
        m_navigator->retranslatePages();
        QCOMPARE(find<QPushButton>("lockedBack")->text(), u"Zurück");
        QCoreApplication::removeTranslator(&german);
    }

    // Escape takes the place of the platform's back key. With no page beneath, it must lead to a
    // sign-in and not to an empty navigator.
    void platformBackLeavesTheForm() {
        open(false);
        QTest::keyClick(m_screen, Qt::Key_Escape);
        POS_TRY_VERIFY(showsOnlySignIn());
    }

    // Tapping the switch only asks for a PIN. It may not show protection as on until a PIN is
    // stored, so after cancelling it is off and usable again, and the service agrees.
    void protectSwitchRunsTheNewPinDialog() {
        open(false);
        auto* protect = find<ToggleSwitch>("protectSettings");
        QVERIFY(!protect->isChecked());
        QVERIFY(!find<QPushButton>("changePin")->isVisible());
        tap(protect);
        POS_TRY_VERIFY(m_navigator->currentDialog());
        QCOMPARE(m_navigator->currentDialog()->objectName(), u"createPinDialog");
        // The switch shows the stored state, and waits, while the dialog is open.
        QVERIFY(!protect->isChecked());
        QVERIFY(!protect->isEnabled());
        tap(m_navigator->currentDialog()->findChild<QPushButton*>("pinCancel"));
        POS_TRY_VERIFY(protect->isEnabled());
        QVERIFY(!protect->isChecked());
        QVERIFY(!POS_AWAIT(pinService().isEnabled()));
    }

    // No PIN is set, so the form itself is checked. Each visible button, list and text field must
    // be at least 44 pixels high, and hidden ones are skipped because they may never have been
    // laid out.
    void touchTargets() {
        open(false);
        for (QWidget* control : m_screen->findChildren<QWidget*>()) {
            const bool touchable = qobject_cast<QAbstractButton*>(control) ||
                                   qobject_cast<QComboBox*>(control) ||
                                   qobject_cast<QLineEdit*>(control);
            if (touchable && control->isVisible()) {
                QVERIFY2(control->height() >= 44,
                         qPrintable(control->objectName() + QStringLiteral(" ") +
                                    control->metaObject()->className()));
            }
        }
    }

    // Wide and narrow windows are each tried in both directions.
    void serverSectionAtEveryAddressAndDirection_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("window");
        QTest::newRow("pt 1280") << QStringLiteral("pt-PT") << QSize(1280, 800);
        QTest::newRow("pt 360") << QStringLiteral("pt-PT") << QSize(360, 640);
        QTest::newRow("ar 1280") << QStringLiteral("ar") << QSize(1280, 800);
        QTest::newRow("he 360") << QStringLiteral("he") << QSize(360, 640);
    }

    // A 150-character server: the picker keeps its height and elides, its list
    // stays within the form, nothing overlaps and the preview shows all of it.
    void serverSectionAtEveryAddressAndDirection() {
        QFETCH(QString, language);
        QFETCH(QSize, window);
        // 6 characters before the filler, 136 of it and 8 after make 150, and the line below
        // guards that sum.
        const QString host =
            QStringLiteral("caixa-") + QString(136, u'x') + QStringLiteral(".loja.pt");
        QCOMPARE(host.size(), 150);
        AppConfig::Fields fields;
        fields.apiConfigurations = {{"api_1", "Loja", host, true},
                                    {"api_2", "Esplanada", "esplanada.example.pt", true}};
        fields.activeApiId = "api_1";
        fields.speechLocale = language;
        // Saved before open, so the screen starts with the long server already active.
        POS_AWAIT(ConfigService(m_fakes.preferences).save(AppConfig(fields)));
        const bool rtl = language != u"pt-PT";
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        m_navigator->resize(window);
        open(false);
        scrollTo(QStringLiteral("apiSection"));
        const QString name =
            QStringLiteral("config_long_server_%1_%2").arg(language).arg(window.width());
        QVERIFY(!saveSnapshot(m_navigator.get(), window, name).isEmpty());

        QWidget* card = find<QWidget>(QStringLiteral("apiSection"));
        QWidget* viewport = find<QScrollArea>(QStringLiteral("configForm"))->viewport();
        // Brings the card into the viewport's coordinates, where at least 8 pixels must stay free
        // on both sides. A card stretched by the long host would run past them.
        const QRect cardRect(card->mapTo(viewport, QPoint(0, 0)), card->size());
        QVERIFY2(cardRect.left() >= 8 && cardRect.right() <= viewport->width() - 8,
                 qPrintable(QStringLiteral("%1..%2").arg(cardRect.left()).arg(cardRect.right())));
        auto* picker = find<QComboBox>(QStringLiteral("activeApi"));
        QVERIFY(picker->height() >= 44);
        // Positions are all taken relative to the card, so they can be compared with one another
        // and with its width.
        QList<QWidget*> controls{picker};
        for (const char* control :
             {"addApi", "deleteApi", "apiName", "apiServer", "useHttps", "willUse"}) {
            controls.append(find<QWidget>(QString::fromLatin1(control)));
        }
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const QRect one(controls[i]->mapTo(card, QPoint(0, 0)), controls[i]->size());
            QVERIFY(one.right() < card->width());
            // Starting after i compares each pair once and never a control with itself; seven
            // controls give 21 pairs.
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                const QRect other(controls[j]->mapTo(card, QPoint(0, 0)), controls[j]->size());
                QVERIFY2(!one.intersects(other),
                         qPrintable(controls[i]->objectName() + QStringLiteral(" over ") +
                                    controls[j]->objectName()));
            }
        }
        // The whole address is shown: the preview is as tall as its lines.
        auto* preview = find<WrapAnywhereLabel>(QStringLiteral("willUse"));
        QVERIFY(preview->fullText().contains(host));
        // heightForWidth gives the height the wrapped text needs at the present width, so a
        // smaller preview would cut lines off. The next check asks for three lines at least, which
        // shows that the text really wraps.
        QVERIFY(preview->height() >= preview->heightForWidth(preview->width()));
        QVERIFY(preview->height() >= 3 * preview->fontMetrics().lineSpacing());
        // Captions stand on the side the controls start from.
        const Qt::Alignment side = rtl ? Qt::AlignRight : Qt::AlignLeft;
        for (const char* caption : {"apiSectionTitle", "savedApis"}) {
            // Masking with the side drops the vertical flags, so a label aligned right and centred
            // vertically still compares equal to right.
            QCOMPARE(find<QLabel>(QString::fromLatin1(caption))->alignment() & side, side);
        }

        picker->showPopup();
        // The list sits in a window of its own while open, so its width is measured there and not
        // on the view.
        QWidget* popup = picker->view()->window();
        POS_TRY_VERIFY(popup->isVisible());
        QVERIFY2(popup->width() <= picker->width(), qPrintable(QString::number(popup->width())));
        QVERIFY(!saveSnapshot(popup, popup->size(), name + QStringLiteral("_picker")).isEmpty());
        picker->hidePopup();
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void snapshotsOfEverySection() {
        AppConfig::Fields fields;
        fields.apiConfigurations = {{"api_1", "Loja", "loja.example.pt", true},
                                    {"api_2", "Esplanada", "esplanada.example.pt", true}};
        fields.activeApiId = "api_1";
        fields.bluetoothPrinterMac = "00:11:22:33:44:55";
        POS_AWAIT(ConfigService(m_fakes.preferences).save(AppConfig(fields)));
        m_fakes.printers->printers = {{"Sala", "00:11:22:33:44:55"},
                                      {"Cozinha", "AA:BB:CC:DD:EE:FF"}};
        open(true);
        // Printers load apart from the settings, and open waits only for the settings. Without
        // this wait the printer section could be pictured before its list is filled.
        POS_TRY_VERIFY(!m_screen->state().printersLoading());
        // The last three sections share the end of the form.
        const QList<std::pair<QString, QString>> sections{
            {"apiSection", "config_api"},
            {"printerSection", "config_printer"},
            {"voiceAiSection", "config_voice"},
            {"terminalSection", "config_terminal_security_updates"},
        };
        for (const auto& [section, name] : sections) {
            scrollTo(section);
            QVERIFY(!saveSnapshot(m_navigator.get(), kWindow, name).isEmpty());
        }
        // With the IP type chosen and no address given, the save is refused, so the last picture
        // shows the form with its error messages.
        m_screen->state().setResponseMode(ResponseMode::textOnly);
        tap(find<SegmentedChoice>("printerType")->button(int(PrinterType::ip)));
        tap(find<QPushButton>("saveEnter"));
        scrollTo("printerSection");
        QVERIFY(!saveSnapshot(m_navigator.get(), kWindow, "config_checks").isEmpty());
    }
};

QTEST_MAIN(TestConfigScreen)
#include "tst_config_screen.moc"
