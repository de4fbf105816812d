/*
 * Drives the application's outer frame through Qt Test: which language and writing direction it
 * takes, how a language change reaches the open page, which working screen a session start opens,
 * and what the two footers show. The helpers supply routes, sessions and a configuration kept in
 * memory, so each test decides what the frame finds when it starts. The configured language sits
 * behind static PosLocaleController calls that all tests share, so cleanup() puts it back after
 * each run. Configuration is read asynchronously, which is why many checks wait for a status
 * before they look at widgets.
 */
#include "app/app_routes.h"
#include "app/frame_locale_resolver.h"
#include "app/my_app.h"
#include "app/session_start_screen.h"
#include "backoffice/pos_stock_screen.h"
#include "i18n/pos_locale_controller.h"
#include "i18n/pos_translation_assets.h"
#include "platform/memory_preference_store.h"
#include "settings/build_settings.h"
#include "settings/config_service.h"
#include "shell/data_privacy_footer.h"
#include "shell/manual_screen.h"
#include "shell/session_company_footer.h"
#include "support/backstop.h"
#include "support/named_page.h"
#include "support/page_snapshot.h"
#include "support/task_outcome.h"
#include "ui/frame_locale.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>

namespace {

// Without a country the tag names a language alone, as tag("ar") does in the device lists below.
PosLocaleTag tag(const QString& language, const QString& country = {}) {
    PosLocaleTag result;
    result.language = language;
    result.country = country;
    return result;
}

// A page that counts how often the frame asked it to redraw its texts.
class CountingPage : public NavigatorPage {
  public:
    // Only counts. A test compares the count with one taken just before its own change.
    void retranslate() override { ++retranslations; }
    int retranslations = 0;
};

// The route writes through the reference when it builds the page, so the caller's pointer is null
// until then and must outlive the returned routes. The tests declare it before the MyApp that uses
// them.
AppRoutes testRoutes(CountingPage*& home) {
    AppRoutes routes = AppRoutes::defaults();
    routes.home = [&home](QWidget*) {
        home = new CountingPage;
        home->setObjectName("home");
        return home;
    };
    routes.login = [](QWidget*) { return namedPage(QStringLiteral("login")); };
    return routes;
}

// The save is awaited, so the terminal kind is in the store before a screen asks for it. With
// std::nullopt nothing is written, which is how a test gets a terminal that was never configured.
std::shared_ptr<ConfigService> storedConfig(
    std::optional<PosTerminal> terminal, std::shared_ptr<MemoryPreferenceStore> store = nullptr) {
    // A fresh store for each call keeps one test's settings out of the next.
    if (!store) {
        store = std::make_shared<MemoryPreferenceStore>();
    }
    auto service = std::make_shared<ConfigService>(store);
    if (terminal) {
        AppConfig::Fields fields;
        fields.terminal = *terminal;
        POS_AWAIT(service->save(AppConfig(fields)));
    }
    return service;
}

// All four parameters are strings, so the compiler does not notice a swapped pair: company, user
// name, user id, level.
GlobalData session(QString empresa, QString utilizador, QString userId, QString nivel) {
    GlobalData::Fields fields;
    fields.empresa = std::move(empresa);
    fields.utilizador = std::move(utilizador);
    fields.userId = std::move(userId);
    fields.nivel = std::move(nivel);
    return GlobalData(fields);
}

}  // namespace

class TestFrame : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        POS_AWAIT(PosTranslationAssets::load());
        PosTheme::apply(*qApp);
    }

    // Qt Test calls this after every test function and every data row. Without it the "pt-PT" left
    // by languageChangeRebuildsTheFrame would still be configured in
    // storedLanguageIsAppliedAtStart, whose wait for any configured code would then end before the
    // stored one was read.
    void cleanup() { PosLocaleController::followDevice(); }

    // An empty "configured" leaves the choice to the device list. Language and direction are
    // separate columns because they can come apart, as the yi row shows.
    void localeResolution_data() {
        QTest::addColumn<std::optional<QString>>("configured");
        QTest::addColumn<QList<PosLocaleTag>>("device");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("rtl");

        QTest::newRow("device fr_CA then en_US")
            << std::optional<QString>() << QList{tag("fr", "CA"), tag("en", "US")} << "fr" << false;
        // zh_HK alone gives the same pt as the empty list further down: the fallback when the
        // device offers nothing that can be used.
        QTest::newRow("device zh_HK only")
            << std::optional<QString>() << QList{tag("zh", "HK")} << "pt" << false;
        QTest::newRow("device Arabic")
            << std::optional<QString>() << QList{tag("ar", "EG")} << "ar" << true;
        QTest::newRow("no device locales")
            << std::optional<QString>() << QList<PosLocaleTag>{} << "pt" << false;
        // The texts fall back to English, yet the direction still follows the configured yi.
        QTest::newRow("configured yi is right to left")
            << std::optional<QString>("yi") << QList{tag("en", "US")} << "en" << true;
        // The device speaks Arabic here, so "en" and left to right show that an unsupported
        // configured language does not hand the choice back to the device.
        QTest::newRow("configured fo falls back to the toolkit's English")
            << std::optional<QString>("fo") << QList{tag("ar")} << "en" << false;
        QTest::newRow("configured wins over the device")
            << std::optional<QString>("de-DE") << QList{tag("ar")} << "de" << false;
    }

    void localeResolution() {
        QFETCH(std::optional<QString>, configured);
        QFETCH(QList<PosLocaleTag>, device);
        QFETCH(QString, language);
        QFETCH(bool, rtl);
        const FrameLocaleSettings settings = FrameLocaleResolver::resolve(configured, device);
        QCOMPARE(settings.resolved.language, language);
        QCOMPARE(settings.rightToLeft, rtl);
        // The locale is filled exactly when a code was configured, even where the texts fell back
        // to another language as for yi and fo.
        QCOMPARE(settings.locale.has_value(), configured.has_value());
    }

    void languageChangeRebuildsTheFrame() {
        CountingPage* home = nullptr;
        MyApp app(testRoutes(home), storedConfig(std::nullopt),
                  [] { return QList{tag("en", "GB")}; });
        QCOMPARE(app.windowTitle(), u"Daduvi");
        QVERIFY(home);
        POS_TRY_COMPARE(PosLocaleController::configuredCode(), std::nullopt);
        QCOMPARE(app.layoutDirection(), Qt::LeftToRight);

        // Starting up may already have redrawn the page, so the checks count from here: one more
        // after the change to "ar", and still one more after "ar" is set again.
        const int before = home->retranslations;
        PosLocaleController::useConfiguredCode(QStringLiteral("ar"));
        QCOMPARE(app.layoutDirection(), Qt::RightToLeft);
        // The application's direction is checked besides the window's, because widgets without a
        // parent take theirs from the application.
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(FrameLocale::tag().language, u"ar");
        QCOMPARE(home->retranslations, before + 1);
        QCOMPARE(app.navigator()->currentPage(), home);  // the stack survives

        PosLocaleController::useConfiguredCode(QStringLiteral("ar"));  // same value: nothing
        QCOMPARE(home->retranslations, before + 1);
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
        QCOMPARE(app.layoutDirection(), Qt::LeftToRight);
    }

    // The device list says en_US, which runs left to right, so a right-to-left window can only
    // come from the stored "ar-SA". The save is finished before MyApp exists, and the application
    // has to find the value by itself.
    void storedLanguageIsAppliedAtStart() {
        auto store = std::make_shared<MemoryPreferenceStore>();
        auto service = std::make_shared<ConfigService>(store);
        AppConfig::Fields fields;
        fields.speechLocale = QStringLiteral("ar-SA");
        POS_AWAIT(service->save(AppConfig(fields)));
        CountingPage* home = nullptr;
        MyApp app(testRoutes(home), service, [] { return QList{tag("en", "US")}; });
        POS_TRY_VERIFY(PosLocaleController::configuredCode().has_value());
        QCOMPARE(app.layoutDirection(), Qt::RightToLeft);
    }

    void sessionStartOpensTheScreenOfTheKind_data() {
        QTest::addColumn<std::optional<PosTerminal>>("stored");
        QTest::addColumn<PosTerminal>("opened");
        QTest::newRow("balcao") << std::optional(PosTerminal::balcao) << PosTerminal::balcao;
        QTest::newRow("stock") << std::optional(PosTerminal::stock) << PosTerminal::stock;
        QTest::newRow("vendedor") << std::optional(PosTerminal::vendedor) << PosTerminal::vendedor;
        // With nothing stored the session still opens a working screen, that of mesaZero.
        QTest::newRow("no configuration") << std::optional<PosTerminal>() << PosTerminal::mesaZero;
    }

    void sessionStartOpensTheScreenOfTheKind() {
        QFETCH(std::optional<PosTerminal>, stored);
        QFETCH(PosTerminal, opened);
        // Stays empty unless the factory below is called, so a session start that never asks for a
        // screen fails the comparison instead of matching some default kind.
        std::optional<PosTerminal> asked;
        SessionStartScreen screen(
            session("1", "ana", "7", "1"),
            [&asked](PosTerminal kind, const GlobalData&, QWidget* parent) -> QWidget* {
                asked = kind;
                return new QLabel("working", parent);
            },
            storedConfig(stored));
        screen.show();
        // The kind comes from an asynchronous read, so the factory's record means nothing before
        // the status is loaded.
        POS_TRY_COMPARE(screen.state().status(), SessionStartState::Status::loaded);
        QCOMPARE(asked, opened);
        QVERIFY(screen.workingScreen() && screen.workingScreen()->isVisible());
    }

    void theStockKindOpensTheStockScreen() {
        const std::unique_ptr<QWidget> screen(AppRoutes::defaults().workingScreen(
            PosTerminal::stock, session("1", "ana", "7", "1"), nullptr));
        QVERIFY(qobject_cast<PosStockScreen*>(screen.get()));
    }

    // Signed in at a stock terminal, the first keys go to the product search:
    // the session's page, which opens the screen as it shows, leaves the focus
    // where the screen put it.
    void theStockScreenTakesTheFirstKeysAfterSignIn() {
        Navigator navigator;
        navigator.resize(1280, 800);
        navigator.pushAndRemoveAll(namedPage(QStringLiteral("login")));
        navigator.show();
        // QApplication::focusWidget() is null while none of the application's windows is active,
        // so the focus check at the end needs an active window first.
        QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
        auto* start = new SessionStartScreen(session("1", "ana", "7", "1"),
                                             AppRoutes::defaults().workingScreen,
                                             storedConfig(PosTerminal::stock));
        // Pushed onto a window already showing, so that the working screen is created under a
        // visible page, as after a real sign-in.
        navigator.push(start);
        POS_TRY_COMPARE(start->state().status(), SessionStartState::Status::loaded);
        auto* search = start->findChild<QLineEdit*>(QStringLiteral("stockProductSearch"));
        QVERIFY(search && search->isVisible());
        // What is typed goes to the widget holding the focus.
        POS_TRY_COMPARE(QApplication::focusWidget(), search);
    }

    void sessionStartShowsALoadFailure() {
        auto store = std::make_shared<MemoryPreferenceStore>();
        // The test keeps the same store the service reads from, so setting the flag here makes the
        // configuration read of the session start fail.
        store->failReads = true;
        SessionStartScreen screen(
            session("1", "", "", ""),
            [](PosTerminal, const GlobalData&, QWidget* parent) -> QWidget* {
                return new QLabel(parent);
            },
            std::make_shared<ConfigService>(store));
        screen.show();
        POS_TRY_COMPARE(screen.state().status(), SessionStartState::Status::failed);
        auto* message = screen.findChild<QLabel*>("loadFailure");
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->text(), u"Não foi possível ler a configuração do terminal.");
        // The failure must leave a way out: the button back to the sign-in is visible beside the
        // message.
        QVERIFY(screen.findChild<QPushButton*>("backToLogin")->isVisible());
    }

    void sessionFooterText_data() {
        QTest::addColumn<GlobalData>("data");
        QTest::addColumn<QString>("text");
        // The company " 12 " is trimmed, the blank name gives way to the user id "7", and the
        // level adds its own part. The version is written out in each row, so a new version in the
        // footer means changing all three.
        QTest::newRow("user id when no name")
            << session(" 12 ", " ", "7", "1") << "Empresa 12  •  7  •  Nível 1  •  v1.0.6+7";
        // A blank company gets a text of its own, while blank user and level disappear together
        // with their separators.
        QTest::newRow("everything blank")
            << session("", "", "", "") << "Empresa não definida  •  v1.0.6+7";
        QTest::newRow("name wins")
            << session("3", " Rui ", "9", "") << "Empresa 3  •  Rui  •  v1.0.6+7";
    }

    void sessionFooterText() {
        QFETCH(GlobalData, data);
        QFETCH(QString, text);
        QCOMPARE(SessionCompanyFooter::footerText(data), text);
    }

    void privacyAddress_data() {
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<PosLocaleTag>("locale");
        QTest::addColumn<QString>("privacyCode");
        QTest::newRow("device pt_BR") << std::optional<QString>() << tag("pt", "BR") << "pt-br";
        // The site's code is not always the language code: gl-ES is looked up and becomes es-ga.
        // The configured code decides here, though the locale says en.
        QTest::newRow("configured gl-ES")
            << std::optional<QString>("gl-ES") << tag("en") << "es-ga";
        // A locale with no page of its own ends at pt-pt.
        QTest::newRow("nothing placed") << std::optional<QString>() << tag("zz") << "pt-pt";
    }

    void privacyAddress() {
        QFETCH(std::optional<QString>, code);
        QFETCH(PosLocaleTag, locale);
        QFETCH(QString, privacyCode);
        QCOMPARE(DataPrivacyFooter::dataPrivacyUriForLocale(code, locale).toString(),
                 BuildSettings::instance().privacyPolicySite + privacyCode + "/");
    }

    void privacyLinkOpensThePolicy() {
        auto launcher = std::make_shared<RecordingUrlLauncher>();
        DataPrivacyFooter footer(launcher, storedConfig(std::nullopt));
        // Set after the footer is built and with nothing in its configuration, so the address
        // opened has to follow the controller's current code.
        PosLocaleController::useConfiguredCode(QStringLiteral("gl-ES"));
        footer.openPolicy();
        // Waits for the recorded address, as first() on an empty list would not be valid.
        POS_TRY_COMPARE(launcher->opened.size(), 1);
        QVERIFY(launcher->opened.first().toString().endsWith(u"/es-ga/"));
    }

    // The link and the contact share one line where the window has room, and
    // wrap within a phone's width where it has not.
    void privacyFooterWrapsOnlyWhenNarrow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("desktop") << 1280 << Qt::LeftToRight << true;
        QTest::newRow("desktop, right to left") << 1280 << Qt::RightToLeft << true;
        QTest::newRow("phone") << 240 << Qt::LeftToRight << false;
        QTest::newRow("phone, right to left") << 240 << Qt::RightToLeft << false;
    }

    void privacyFooterWrapsOnlyWhenNarrow() {
        QFETCH(int, width);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, oneLine);
        DataPrivacyFooter footer(std::make_shared<RecordingUrlLauncher>(),
                                 storedConfig(std::nullopt));
        footer.setLayoutDirection(direction);
        // The height is asked for the tested width, so a wrapped line has room for all its rows.
        footer.resize(width, footer.heightForWidth(width));
        footer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&footer, kBackstopMs));
        auto* line = footer.findChild<QLabel*>(QStringLiteral("privacyLink"));
        QVERIFY(line);
        QVERIFY(line->width() <= width);
        // The label holds rich text. Measuring its source would count the tags as well, and the
        // line would seem longer than what is drawn.
        const QString text = QTextDocumentFragment::fromHtml(line->text()).toPlainText();
        // The text fits on one line exactly when the label is at least as wide as the unwrapped
        // text, so at 240 the text has to be the wider of the two.
        QCOMPARE(line->width() >= line->fontMetrics().horizontalAdvance(text), oneLine);
        saveSnapshot(
            &footer, footer.size(),
            QStringLiteral("privacy_footer_%1_%2")
                .arg(width)
                .arg(direction == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr")));
    }

    // The line keeps its heights for the widths asked: they must follow a new
    // font and a new text as a plain label's do.
    void privacyLineHeightFollowsFontAndText() {
        DataPrivacyFooter footer(std::make_shared<RecordingUrlLauncher>(),
                                 storedConfig(std::nullopt));
        auto* line = footer.findChild<QLabel*>(QStringLiteral("privacyLink"));
        QVERIFY(line);
        // The yardstick is an ordinary label in the same footer, so the style sheet set below
        // reaches both. It copies the settings that bear on height: format, wrapping, alignment
        // and minimum height.
        auto* plain = new QLabel(&footer);
        plain->setTextFormat(Qt::RichText);
        plain->setWordWrap(true);
        plain->setAlignment(line->alignment());
        plain->setMinimumHeight(line->minimumHeight());
        const auto sameHeights = [&] {
            plain->setText(line->text());
            // Style sheet fonts are applied when a widget is polished, which otherwise waits until
            // it is shown. The footer is never shown here, so both labels are polished by hand
            // before they are measured.
            line->ensurePolished();
            plain->ensurePolished();
            for (const int width : {120, 240, 1280}) {
                if (line->heightForWidth(width) != plain->heightForWidth(width)) {
                    return false;
                }
            }
            return true;
        };
        QVERIFY(sameHeights());
        const int narrow = line->heightForWidth(120);
        // The theme sets the labels' font through the style sheet.
        footer.setStyleSheet(QStringLiteral("QLabel { font-size: 45px; }"));
        QVERIFY(sameHeights());
        // Equal heights alone would also hold if the new font had reached neither label, so the
        // line must have grown as well.
        QVERIFY(line->heightForWidth(120) > narrow);
        const QString before = line->text();
        const PosLocaleTag place = FrameLocale::tag();
        FrameLocale::set(tag("de", "DE"));
        footer.retranslate();
        // The frame's locale is shared by the whole process. It is put back before the checks,
        // because a failing QVERIFY returns at once and would leave German to the tests that
        // follow.
        FrameLocale::set(place);
        QVERIFY(line->text() != before);
        QVERIFY(sameHeights());
    }

    void screenshots() {
        CountingPage* home = nullptr;
        MyApp app(testRoutes(home), storedConfig(std::nullopt),
                  [] { return QList{tag("pt", "PT")}; });
        app.navigator()->push(new ManualScreen);
        QVERIFY(!saveSnapshot(&app, QSize(1280, 800), "manual").isEmpty());

        auto* start = new SessionStartScreen(session("1", "ana", "7", "1"),
                                             AppRoutes::defaults().workingScreen,
                                             storedConfig(PosTerminal::balcao));
        app.navigator()->push(start);
        // Without this wait the picture could be taken before the working screen is in place.
        POS_TRY_COMPARE(start->state().status(), SessionStartState::Status::loaded);
        QVERIFY(!saveSnapshot(&app, QSize(1280, 800), "session_start").isEmpty());
    }
};

QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
