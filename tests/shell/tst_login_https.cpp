// The sign-in screen end to end: the form, the Access request over real HTTPS
// to the test back office on loopback, and the screen that takes its place.
#include "client/pos_session_navigation.h"
#include "i18n/pos_locale_catalog.h"
#include "platform/memory_preference_store.h"
#include "platform/memory_secure_store.h"
#include "settings/build_settings.h"
#include "settings/config_service.h"
#include "settings/credential_store.h"
#include "shell/login_screen.h"
#include "support/back_office_access.h"
#include "support/backstop.h"
#include "support/named_page.h"
#include "support/page_snapshot.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"
#include "support/test_certificates.h"
#include "ui/frame_locale.h"
#include "ui/navigator.h"
#include "ui/notification_bar.h"
#include "ui/pos_theme.h"
#include "ui/routes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

const QString kAnaPassword = QStringLiteral("segredo");
// Contains all five characters that XML reserves, so a missing or doubled escape changes what the
// server reads.
const QString kHostilePassword = QStringLiteral("a&b<c>d\"e'f");

// Stands in for the session start: keeps the session it was opened with.
class SessionProbe : public NavigatorPage {
  public:
    explicit SessionProbe(GlobalData session) : session(std::move(session)) {
        setObjectName(QStringLiteral("sessionStart"));
    }
    GlobalData session;
};

// Agrees to everything at once and ignores its arguments, so a biometric sign-in can run with no
// device and no prompt.
class FakeBiometric : public BiometricLoginService {
  public:
    QCoro::Task<bool> canAuthenticate() override { co_return true; }
    QCoro::Task<bool> authenticate(QString, QString, QString) override { co_return true; }
};

// Leaves out the header, since here the order of the list and the dropped duplicates are what is
// compared.
QString companies(const GlobalData& session) {
    QStringList codes;
    for (const AccessibleCompany& company : session.companies()) {
        codes.append(company.empresa + QLatin1Char('|') + company.descricao);
    }
    return codes.join(QStringLiteral(", "));
}

// A valid reply for a user of level 1, for the tests that script the server.
QString plainSignInReply() {
    // The namespace differs from the one init configures, yet the reply has to be accepted:
    // busySignInLocksTheControls reaches the session start with it. It carries no company list and
    // no POS element either.
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><AccessResponse "
        "xmlns=\"http://tempuri.org/\"><AccessResult><Empresa>1</Empresa><Sessao>K</Sessao>"
        "<UserID>9</UserID><Nivel>1</Nivel></AccessResult></AccessResponse></soap:Body>"
        "</soap:Envelope>");
}

}  // namespace

// Each test runs against its own server and its own empty stores, made in init. The order within a
// test matters: storeConfig first, then any remembered credentials, then openScreen, because the
// screen reads the stores while it loads. After that the test works on the widgets or on the
// screen's state and looks at the server's recorded requests, the stores and the navigator's
// current page.
class TstLoginHttps : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBackOfficeServer> m_server;
    // Shared with the screen through its dependencies, so a test can fill the stores beforehand
    // and read afterwards what the sign-in wrote.
    std::shared_ptr<MemoryPreferenceStore> m_preferences;
    std::shared_ptr<MemorySecureStore> m_secrets;
    // openScreen hands this over, so a test that wants another service must replace it before that
    // call.
    std::shared_ptr<BiometricLoginService> m_biometric;
    QString m_deviceCountry;
    std::unique_ptr<Navigator> m_nav;
    // A QPointer because the screen is deleted when a successful sign-in replaces it. It then
    // turns null, which the tests use as a sign that the screen has gone.
    QPointer<LoginScreen> m_screen;
    std::unique_ptr<QSignalSpy> m_notes;

    QString serverHost(const TestBackOfficeServer& server) const {
        return QStringLiteral("127.0.0.1:%1").arg(server.port());
    }

    // Stores two servers with api_1 active. The printer is of the IP type, so leaving out its
    // address makes the configuration incomplete, which sends a successful sign-in to the settings
    // instead of the session start.
    void storeConfig(bool complete, PosTerminal terminal = PosTerminal::restaurante,
                     std::optional<QString> host = std::nullopt,
                     BiometricLoginMode mode = BiometricLoginMode::button) {
        const QString server = host.value_or(serverHost(*m_server));
        AppConfig::Fields fields;
        // The second server gives the picker something to switch to. Its address is not the test
        // server's, so a request sent there would be missing from the recorded ones.
        fields.apiConfigurations = {
            ApiConfiguration(QStringLiteral("api_1"), QStringLiteral("Loja"), server, true),
            ApiConfiguration(QStringLiteral("api_2"), QStringLiteral("Armazém"),
                             QStringLiteral("127.0.0.1:9"), true)};
        fields.activeApiId = QStringLiteral("api_1");
        fields.terminal = terminal;
        fields.biometricLoginMode = mode;
        fields.printerType = PrinterType::ip;
        if (complete) {
            fields.printerIp = QStringLiteral("10.0.0.9");
        }
        // Awaited, so that the configuration is in the store before the screen or the credential
        // store looks for it.
        POS_AWAIT(ConfigService(m_preferences).save(AppConfig(fields)));
    }

    // A new object each time over the same two stores, so it reads what the screen has written.
    // The pair belongs to the active server, as serverPickerSwitchesThePair shows, so the
    // configuration has to be stored before credentials are.
    CredentialStore credentials() const { return CredentialStore(m_preferences, m_secrets); }

    // Builds the navigator with stub pages for the settings and the manual, puts the sign-in on it
    // and returns once the screen has loaded. By then remembered credentials and the server list
    // are in the widgets.
    void openScreen() {
        LoginState::Dependencies dependencies;
        dependencies.preferences = m_preferences;
        dependencies.secrets = m_secrets;
        dependencies.biometric = m_biometric;
        // Reads the member at the time of the call, so a test can set the country without
        // rebuilding the dependencies.
        dependencies.deviceCountry = [this] { return m_deviceCountry; };
        m_nav = std::make_unique<Navigator>();
        m_nav->registerRoute(Routes::config, [] { return namedPage("config"); });
        m_nav->registerRoute(Routes::manual, [] { return namedPage("manual"); });
        // The factory runs when a sign-in succeeds and wraps the session in a probe page. The
        // screen itself is left to the navigator, which is why cleanup does not delete it.
        m_screen = new LoginScreen(
            [](const GlobalData& session) { return new SessionProbe(session); }, dependencies);
        // Connected before the page is pushed and shown, so a notification raised during loading
        // is recorded too.
        m_notes = std::make_unique<QSignalSpy>(&m_screen->state(), &LoginState::notification);
        m_nav->push(m_screen);
        m_nav->resize(1280, 800);
        m_nav->show();
        POS_TRY_VERIFY(m_screen->state().loaded());
    }

    // The name has to match the widget's object name and its type exactly. The screen must still
    // exist, so this cannot be used after a sign-in has replaced it.
    template <typename T>
    T* child(const char* name) const {
        T* widget = m_screen->findChild<T*>(QString::fromLatin1(name));
        Q_ASSERT(widget);
        return widget;
    }

    // Clears and fills the field by key events, as a user would. QLineEdit reports such edits
    // through textEdited, which it does not emit for setText, so code that tells typing from
    // filling in sees the difference.
    void type(const char* field, const QString& text) {
        QLineEdit* edit = child<QLineEdit>(field);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // Checks the button first because a click on a disabled one is ignored without a trace.
    // QVERIFY returns from this helper alone: the test is marked as failed, but its caller runs
    // on.
    void tapSignIn() {
        QPushButton* button = child<QPushButton>("signInButton");
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Waits for the attempt to end and gives what it showed.
    QStringList notesAfterAttempt() {
        QStringList texts;
        // A screen that has been deleted counts as finished, for success removes it. If the wait
        // runs out, the extra text makes the caller's comparison fail with a readable reason.
        if (!waitUntil([this] { return !m_screen || !m_screen->state().busy(); })) {
            texts.append(QStringLiteral("(still busy)"));
        }
        // The spy has collected since openScreen, so the result also contains anything shown
        // before the tap.
        for (const QList<QVariant>& args : *m_notes) {
            texts.append(args.first().toString());
        }
        return texts;
    }

    // Null while any other page is in front, which lets POS_TRY_VERIFY poll it. The probe has no
    // Q_OBJECT macro, so qobject_cast is not available for it.
    SessionProbe* sessionStart() const { return dynamic_cast<SessionProbe*>(m_nav->currentPage()); }

    // Every key in the secret store counts, but in the preferences just those under "pos.auth.",
    // because the configuration is kept there as well. An empty list means the sign-in remembered
    // nothing.
    QStringList rememberedKeys() const {
        QStringList keys = m_secrets->values().keys();
        for (const QString& key : m_preferences->values().keys()) {
            if (key.startsWith(QStringLiteral("pos.auth."))) {
                keys.append(key);
            }
        }
        return keys;
    }

  private slots:
    // Runs once, before the first test. Without the test authority the client would refuse the
    // server's certificate in every test. The theme is applied here because the layout tests
    // measure the styled widgets.
    void initTestCase() {
        trustTestCa();
        PosTheme::apply(*qApp);
    }

    void init() {
        BuildSettings::instance() = BuildSettings{};
        BuildSettings::instance().serviceNamespaceUri = QStringLiteral("urn:pos/");
        // A new server for each test, so the recorded requests start from none and scripted
        // replies left over from one test cannot reach another.
        m_server = std::make_unique<TestBackOfficeServer>();
        QVERIFY(m_server->start());
        BackOfficeAccess::install(*m_server);
        BackOfficeUser ana;
        ana.username = QStringLiteral("ana@loja.pt");
        ana.password = kAnaPassword;
        ana.userId = QStringLiteral("7");
        ana.name = QStringLiteral("Ana Sousa");
        ana.company = QStringLiteral("A1");
        ana.companyName = QStringLiteral("Sede");
        // "b2" repeats "B2" in another case and must disappear from the session. The login company
        // A1 is not in this list, so it has to be added by the reading of the reply.
        ana.companies = {{QStringLiteral("B2"), QStringLiteral("Filial")},
                         {QStringLiteral("b2"), QStringLiteral("Repetida")},
                         {QStringLiteral("C3"), QStringLiteral("Armazém")}};
        BackOfficeUser rui;
        rui.username = QStringLiteral("rui");
        rui.password = QStringLiteral("1234");
        rui.userId = QStringLiteral("8");
        // The password is right, so the server answers with a session. The level, together with
        // the POS value below, makes the screen refuse it.
        rui.level = QStringLiteral("3");
        rui.pos = QStringLiteral("não");
        BackOfficeUser ze;
        ze.username = QStringLiteral("ze");
        ze.password = kHostilePassword;
        ze.userId = QStringLiteral("9");
        // The same pair the demo card fills in. The demo user and password are not set in this
        // init, so the tests rely on the defaults of the build settings.
        BackOfficeUser demo;
        demo.username = QStringLiteral("Test");
        demo.password = QStringLiteral("kwol");
        demo.userId = QStringLiteral("1");
        m_server->world().users = {ana, rui, ze, demo};

        m_preferences = std::make_shared<MemoryPreferenceStore>();
        m_secrets = std::make_shared<MemorySecureStore>();
        m_biometric = std::make_shared<BiometricLoginService>();
        m_deviceCountry = QStringLiteral("PT");
    }

    // Taken down from the observer to the observed: the spy goes before the screen it listens to,
    // and the navigator with its pages before the server they may still be talking to.
    void cleanup() {
        m_notes.reset();
        m_nav.reset();
        m_server.reset();
    }

    void cleanupTestCase() { BuildSettings::instance() = BuildSettings{}; }

    void successfulSignInOpensTheSessionStart() {
        storeConfig(true);
        openScreen();
        type("usernameField", QStringLiteral("ana@loja.pt"));
        // The blanks around the password must be gone both from the request and from the
        // remembered pair, checked further down.
        type("passwordField", QStringLiteral("  ") + kAnaPassword + QStringLiteral(" "));
        tapSignIn();
        POS_TRY_VERIFY(sessionStart());

        const GlobalData& session = sessionStart()->session;
        QCOMPARE(session.empresa(), u"A1");
        QCOMPARE(session.sessao(), u"S7-1");
        QCOMPARE(session.userId(), u"7");
        QCOMPARE(session.utilizador(), u"Ana Sousa");
        QCOMPARE(session.nivel(), u"1");
        QCOMPARE(session.description(), u"Sede");
        QCOMPARE(session.header(), u"Loja de Teste, Lda.");
        // An ordinary user works with the configured server, so no endpoint of its own travels
        // with the session.
        QCOMPARE(session.apiOverride(), std::nullopt);
        // The list comes first in server order, "b2|Repetida" is dropped as a duplicate of B2, and
        // the login company is added last.
        QCOMPARE(companies(session), u"B2|Filial, C3|Armazém, A1|Sede");
        // The sign-in left the stack.
        QCOMPARE(m_nav->depth(), 1);
        POS_TRY_VERIFY(!m_screen);

        // Exactly one request: neither opening the screen nor the change to the session start may
        // send another.
        QCOMPARE(m_server->requests().size(), 1);
        const RecordedRequest& request = m_server->requests().first();
        QCOMPARE(request.header("SOAPAction"), QByteArray("urn:pos/Access"));
        QCOMPARE(request.operation, u"Access");
        // Sent trimmed, as typed between the blanks.
        QCOMPARE(request.element(u"Password"), kAnaPassword);
        QCOMPARE(request.element(u"IP"), u"windows:pos");
        QCOMPARE(request.element(u"Programa"), u"POS");
        QVERIFY(
            request.body.contains("<Access xmlns=\"urn:pos/\"><Username>ana@loja.pt</Username>"));
        // Read back through a separate store object, so this is what a later start of the screen
        // would find.
        QCOMPARE(POS_AWAIT(credentials().readUsername()), u"ana@loja.pt");
        QCOMPARE(POS_AWAIT(credentials().readPassword()), kAnaPassword);
    }

    // What is typed as the sign-in opens, before any tap, lands in the first
    // field left to fill; with the pair remembered, in the password, where
    // Enter signs in.
    void typingAtOnceGoesToTheFirstFieldToFill_data() {
        QTest::addColumn<QString>("rememberedUser");
        QTest::addColumn<QString>("rememberedPassword");
        QTest::addColumn<QString>("field");
        QTest::newRow("nothing remembered") << QString() << QString() << "usernameField";
        QTest::newRow("the user remembered") << "ana@loja.pt" << QString() << "passwordField";
        QTest::newRow("the pair remembered") << "ana@loja.pt" << kAnaPassword << "passwordField";
    }

    void typingAtOnceGoesToTheFirstFieldToFill() {
        QFETCH(QString, rememberedUser);
        QFETCH(QString, rememberedPassword);
        QFETCH(QString, field);
        storeConfig(true);
        // The first row writes nothing at all. The second writes the user with an empty password,
        // which must leave the password as the field to fill.
        if (!rememberedUser.isEmpty()) {
            POS_AWAIT(credentials().writeCredentials(rememberedUser, rememberedPassword));
        }
        openScreen();
        // Key events sent to the window reach a field through its focus, and a widget gets that
        // focus once its window is active. Without the wait the first characters could be lost.
        QVERIFY(QTest::qWaitForWindowActive(m_nav.get(), kBackstopMs));
        auto* typedInto = child<QLineEdit>(qPrintable(field));
        // With the pair remembered the field is not empty, and the typed text must be added at its
        // end: "segredo" becomes "segredoxy1". A selected text would be replaced instead.
        const QString before = typedInto->text();
        // As a keyboard types: into whatever holds the window's focus.
        for (const char c : {'x', 'y', '1'}) {
            QTest::keyClick(m_nav->windowHandle(), c);
        }
        QCOMPARE(typedInto->text(), before + QStringLiteral("xy1"));
        // Typing alone must not sign in, even when a complete pair is already in the form.
        QCOMPARE(m_server->requests().size(), 0);
    }

    // Back from the manual or the settings, tapped open before anything was
    // typed, what is typed lands in the user field again.
    void typingBackOnTheSignInGoesToTheFirstFieldToFill_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("opened");
        QTest::newRow("the manual") << "manualCard"
                                    << "manual";
        QTest::newRow("the settings") << "settingsButton"
                                      << "config";
    }

    void typingBackOnTheSignInGoesToTheFirstFieldToFill() {
        QFETCH(QString, opener);
        QFETCH(QString, opened);
        storeConfig(true);
        openScreen();
        QVERIFY(QTest::qWaitForWindowActive(m_nav.get(), kBackstopMs));
        QTest::mouseClick(child<QPushButton>(qPrintable(opener)), Qt::LeftButton);
        POS_TRY_COMPARE(m_nav->currentPage()->objectName(), opened);
        // Ends the opened page from its own side, and the next line expects the same sign-in
        // screen at once, not a new one.
        m_nav->currentPage()->finish();
        QCOMPARE(m_nav->currentPage(), m_screen.data());
        for (const char c : {'x', 'y', '1'}) {
            // Sent to the window and not to a field, so it is the focus restored on return that
            // decides where the characters land.
            QTest::keyClick(m_nav->windowHandle(), c);
        }
        QCOMPARE(child<QLineEdit>("usernameField")->text(), QStringLiteral("xy1"));
    }

    // A refused password is the user's to correct: one message, the same screen, nothing stored,
    // and the button ready for another try.
    void wrongPasswordStaysOnTheSignIn() {
        storeConfig(true);
        openScreen();
        type("usernameField", QStringLiteral("ana@loja.pt"));
        type("passwordField", QStringLiteral("errada"));
        tapSignIn();
        QCOMPARE(notesAfterAttempt(), QStringList{QStringLiteral("ID ou PIN incorretos")});
        QCOMPARE(m_nav->notificationBar()->text(), u"ID ou PIN incorretos");
        QCOMPARE(m_nav->currentPage(), m_screen.data());
        QVERIFY(rememberedKeys().isEmpty());
        QVERIFY(child<QPushButton>("signInButton")->isEnabled());
    }

    void noUsableReply_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("status 500 with a fault") << "fault";
        QTest::newRow("connection dropped") << "drop";
        QTest::newRow("untrusted certificate") << "untrusted";
    }

    // Three different failures must give the same message and leave the same state. What
    // distinguishes them is where they occur: in the HTTP status, in the connection, or already in
    // the TLS handshake.
    void noUsableReply() {
        QFETCH(QString, kind);
        TestBackOfficeServer untrusted(TestBackOfficeServer::Certificate::Untrusted);
        QVERIFY(untrusted.start());
        BackOfficeAccess::install(untrusted);
        // With the same users on both servers, a sign-in would succeed here if the certificate
        // were accepted, so a failure can come from the certificate alone.
        untrusted.world().users = m_server->world().users;
        // The untrusted row scripts nothing. It differs by the server address stored below.
        if (kind == u"fault") {
            m_server->enqueue(ScriptedReply::fault(QStringLiteral("Erro interno do servidor")));
        } else if (kind == u"drop") {
            m_server->enqueue(ScriptedReply::closeConnection());
        }
        storeConfig(true, PosTerminal::restaurante,
                    kind == u"untrusted" ? std::optional(serverHost(untrusted)) : std::nullopt);
        openScreen();
        // Sets the values on the state and skips the key events, as how the text gets into the
        // fields plays no part here.
        m_screen->state().setUsername(QStringLiteral("ana@loja.pt"));
        m_screen->state().setPassword(kAnaPassword);
        tapSignIn();
        QCOMPARE(notesAfterAttempt(),
                 QStringList{QStringLiteral("Falha ao conectar com o servidor")});
        QCOMPARE(m_nav->currentPage(), m_screen.data());
        // The handshake fails before any request is written, so user and password do not leave the
        // client. In the other two rows nobody addresses this server.
        QVERIFY(untrusted.requests().isEmpty());
        QVERIFY(rememberedKeys().isEmpty());
    }

    // The connection works and the status is fine, but the body is not readable as an envelope.
    // That has its own message, separate from the one for a failed connection.
    void replyThatIsNotXml() {
        m_server->enqueue(ScriptedReply::text(QStringLiteral("<html><body>Olá")));
        storeConfig(true);
        openScreen();
        m_screen->state().setUsername(QStringLiteral("ana@loja.pt"));
        m_screen->state().setPassword(kAnaPassword);
        tapSignIn();
        QCOMPARE(notesAfterAttempt(), QStringList{FrameLocale::placeText().serverError()});
        QCOMPARE(m_nav->currentPage(), m_screen.data());
        QVERIFY(rememberedKeys().isEmpty());
    }

    void refusedLevelIsDeniedAndRemembersNothing() {
        storeConfig(true);
        // Ana's pair is stored first so that two mistakes would show: saving the refused user over
        // it, and clearing it because of the refusal.
        POS_AWAIT(credentials().writeCredentials(QStringLiteral("ana@loja.pt"), kAnaPassword));
        openScreen();
        m_screen->state().setUsername(QStringLiteral("rui"));
        m_screen->state().setPassword(QStringLiteral("1234"));
        tapSignIn();
        QCOMPARE(notesAfterAttempt(),
                 QStringList{QStringLiteral("Este utilizador não tem acesso ao POS.")});
        QCOMPARE(m_nav->currentPage(), m_screen.data());
        QCOMPARE(POS_AWAIT(credentials().readUsername()), u"ana@loja.pt");
        QCOMPARE(POS_AWAIT(credentials().readPassword()), kAnaPassword);
    }

    void passwordIsSentEscaped() {
        storeConfig(true);
        openScreen();
        m_screen->state().setUsername(QStringLiteral("ze"));
        m_screen->state().setPassword(kHostilePassword);
        tapSignIn();
        POS_TRY_VERIFY(sessionStart());
        // The raw body shows the escaped form, while element() gives the text back decoded.
        // Checking both proves that the value was escaped exactly once.
        const QByteArray& body = m_server->requests().first().body;
        QVERIFY(body.contains("<Password>a&amp;b&lt;c&gt;d&quot;e&apos;f</Password>"));
        QCOMPARE(m_server->requests().first().element(u"Password"), kHostilePassword);
        // The remembered password is the plain text, not the escaped form that went over the wire.
        QCOMPARE(POS_AWAIT(credentials().readPassword()), kHostilePassword);
    }

    void demoSignInReachesTheDemoServiceAndRemembersNothing() {
        // No configuration at all: only the demo service can be reached.
        BuildSettings::instance().demoEndpoint = m_server->endpoint().toString();
        // An address other than the test server's, so a request sent to the sibling by mistake
        // would not be recorded and the sign-in would not succeed.
        BuildSettings::instance().siblingDemoEndpoint = QStringLiteral("https://127.0.0.1:9/");
        openScreen();
        m_screen->state().setUsername(QStringLiteral("TEST"));
        m_screen->state().setPassword(QStringLiteral("kwol"));
        tapSignIn();
        // The sign-in itself succeeds, but no configuration is stored, so the settings follow. The
        // depth of 1 below shows that they replaced the sign-in and do not lie on top of it.
        POS_TRY_COMPARE(m_nav->currentPage()->objectName(), u"config");
        QCOMPARE(m_nav->depth(), 1);
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(rememberedKeys().isEmpty());
    }

    void demoCardOnABrazilianDeviceUsesTheMakersService() {
        BuildSettings::instance().demoEndpoint = m_server->endpoint().toString();
        BuildSettings::instance().siblingDemoEndpoint = QStringLiteral("https://127.0.0.1:9/");
        // By the automatic rule a BR device leads to the sibling service. The demo card has to
        // reach the maker's endpoint all the same.
        m_deviceCountry = QStringLiteral("BR");
        storeConfig(true);
        openScreen();
        QTest::mouseClick(child<QPushButton>("demoCard"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>("usernameField")->text(), u"Test");
        QCOMPARE(child<QLineEdit>("passwordField")->text(), u"kwol");
        // The card fills in the form and nothing more. The request goes out with the tap on the
        // sign-in button.
        QVERIFY(m_server->requests().isEmpty());
        tapSignIn();
        POS_TRY_VERIFY(sessionStart());
        QCOMPARE(sessionStart()->session.apiOverride(), m_server->endpoint().toString());
        QVERIFY(rememberedKeys().isEmpty());
    }

    // The demo endpoint reaches the server, and is kept as the session's
    // endpoint, encoded as written.
    void demoEndpointWithAnEncodedBlank() {
        // arg() replaces the place marker with the lowest number, here %1, and "%20" could itself
        // be read as marker 20. A single call leaves it alone, but a second arg() on this text
        // would overwrite both encoded blanks.
        const QString endpoint =
            QStringLiteral("https://127.0.0.1:%1/minha%20loja/service.asmx?loja=a%20b")
                .arg(m_server->port());
        BuildSettings::instance().demoEndpoint = endpoint;
        storeConfig(true);
        openScreen();
        QTest::mouseClick(child<QPushButton>("demoCard"), Qt::LeftButton);
        tapSignIn();
        POS_TRY_VERIFY(sessionStart());
        // Encoding the address again would give "%2520" here, and decoding it on the way would
        // leave a bare blank. Path and query are both checked.
        QCOMPARE(m_server->requests().first().path,
                 QByteArray("/minha%20loja/service.asmx?loja=a%20b"));
        QCOMPARE(sessionStart()->session.apiOverride(), endpoint);
    }

    // No configuration is stored, so there is no server to ask. The demo endpoint is reachable on
    // purpose, to show that an ordinary user is not sent there instead.
    void ordinaryUserWithoutConfigurationSendsNothing() {
        BuildSettings::instance().demoEndpoint = m_server->endpoint().toString();
        openScreen();
        m_screen->state().setUsername(QStringLiteral("ana@loja.pt"));
        m_screen->state().setPassword(kAnaPassword);
        tapSignIn();
        QCOMPARE(notesAfterAttempt(), QStringList{FrameLocale::placeText().connectionError()});
        QVERIFY(m_server->requests().isEmpty());
    }

    void incompleteConfigurationLeadsToTheSettings() {
        storeConfig(false);
        openScreen();
        m_screen->state().setUsername(QStringLiteral("ana@loja.pt"));
        m_screen->state().setPassword(kAnaPassword);
        tapSignIn();
        POS_TRY_COMPARE(m_nav->currentPage()->objectName(), u"config");
        QCOMPARE(m_nav->depth(), 1);
        // A missing printer address does not undo the sign-in: the pair has been remembered
        // although the settings come next.
        QCOMPARE(POS_AWAIT(credentials().readUsername()), u"ana@loja.pt");
    }

    // An expired session is announced by the transport through the warning hook, here replaced by
    // a counter. The screen must therefore neither add its own message nor stay busy.
    void expiredSessionStatementEndsTheAttemptQuietly() {
        int warnings = 0;
        PosSessionNavigation::setWarningHook([&warnings]() -> QCoro::Task<> {
            ++warnings;
            co_return;
        });
        // Also a fault, like the one in noUsableReply. Its text is what sets it apart, as there
        // the connection message appears and here none does.
        m_server->enqueue(ScriptedReply::fault(QStringLiteral("Sessão expirada")));
        storeConfig(true);
        openScreen();
        m_screen->state().setUsername(QStringLiteral("ana@loja.pt"));
        m_screen->state().setPassword(kAnaPassword);
        tapSignIn();
        // The transport warned and went back to sign-in; this attempt shows nothing more.
        QCOMPARE(notesAfterAttempt(), QStringList());
        // The hook is shared by the whole program and captures the local counter by reference, so
        // it is removed while the counter still exists.
        PosSessionNavigation::setWarningHook({});
        QCOMPARE(warnings, 1);
        QVERIFY(rememberedKeys().isEmpty());
    }

    void busySignInLocksTheControls() {
        // The delay keeps the attempt running long enough for the checks on the locked controls,
        // which would otherwise race against the reply.
        m_server->enqueue(ScriptedReply::text(plainSignInReply()).after(400ms));
        storeConfig(true);
        openScreen();
        QTest::mouseClick(child<QPushButton>("manualCard"), Qt::LeftButton);
        QCOMPARE(m_nav->currentPage()->objectName(), u"manual");
        m_nav->pop();
        m_screen->state().setUsername(QStringLiteral("ana@loja.pt"));
        m_screen->state().setPassword(kAnaPassword);
        tapSignIn();
        QVERIFY(m_screen->state().busy());
        QVERIFY(!child<QPushButton>("signInButton")->isEnabled());
        QVERIFY(!child<QPushButton>("settingsButton")->isEnabled());
        QVERIFY(!child<QComboBox>("serverPicker")->isEnabled());
        // A second tap and a server switch while it runs change nothing.
        QTest::mouseClick(child<QPushButton>("signInButton"), Qt::LeftButton);
        // The picker is disabled, so the state is called directly. This shows that the state
        // refuses the switch by itself and does not depend on the widget being locked.
        POS_AWAIT(m_screen->state().selectServer(QStringLiteral("api_2")));
        QCOMPARE(m_screen->state().selectedServerId(), u"api_1");
        // The manual stays at hand; opened now, it goes with the sign-in.
        QTest::mouseClick(child<QPushButton>("manualCard"), Qt::LeftButton);
        POS_TRY_VERIFY(sessionStart());
        // The manual was opened above the sign-in during the attempt. A depth of 1 means that both
        // have been replaced by the session start.
        QCOMPARE(m_nav->depth(), 1);
        QCOMPARE(m_server->requests().size(), 1);
    }

    // Four things come together for this: a service that agrees, the enabled preference, the
    // automatic mode and a remembered pair. With all of them in place the session opens without a
    // tap.
    void automaticBiometricSignIn() {
        m_biometric = std::make_shared<FakeBiometric>();
        m_preferences->setBool(LoginState::kBiometricEnabledKey, true);
        storeConfig(true, PosTerminal::restaurante, std::nullopt, BiometricLoginMode::automatic);
        POS_AWAIT(credentials().writeCredentials(QStringLiteral("ana@loja.pt"), kAnaPassword));
        openScreen();
        POS_TRY_VERIFY(sessionStart());
        QCOMPARE(sessionStart()->session.userId(), u"7");
    }

    void rememberedPasswordIsNeverRevealed() {
        storeConfig(true);
        POS_AWAIT(credentials().writeCredentials(QStringLiteral("ana@loja.pt"), kAnaPassword));
        openScreen();
        QLineEdit* password = child<QLineEdit>("passwordField");
        QToolButton* reveal = child<QToolButton>("revealPassword");
        QCOMPARE(password->text(), kAnaPassword);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The button is locked while the field holds the remembered password. The click that
        // follows must have no effect on the masking.
        QVERIFY(!reveal->isEnabled());
        QTest::mouseClick(reveal, Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Password);

        // Typing replaces the whole remembered text, so from here on the field holds just what the
        // user entered, and that may be shown.
        type("passwordField", QStringLiteral("nova"));
        QVERIFY(reveal->isEnabled());
        QTest::mouseClick(reveal, Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QCOMPARE(password->text(), u"nova");
    }

    // Each server has its own pair, stored for whichever server is active at the time. The setup
    // therefore selects api_2 before writing the second pair, and then goes back to api_1 for the
    // screen to start from.
    void serverPickerSwitchesThePair() {
        storeConfig(true);
        POS_AWAIT(credentials().writeCredentials(QStringLiteral("ana@loja.pt"), kAnaPassword));
        POS_AWAIT(ConfigService(m_preferences).selectApi(QStringLiteral("api_2")));
        POS_AWAIT(credentials().writeCredentials(QStringLiteral("rui"), QStringLiteral("1234")));
        POS_AWAIT(ConfigService(m_preferences).selectApi(QStringLiteral("api_1")));
        openScreen();
        QComboBox* picker = child<QComboBox>("serverPicker");
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->count(), 2);
        QCOMPARE(picker->currentText(), u"Loja");
        QCOMPARE(child<QLineEdit>("usernameField")->text(), u"ana@loja.pt");

        picker->setCurrentIndex(1);
        // QComboBox emits activated for a choice made by the user, not for setCurrentIndex, so the
        // signal is raised by hand.
        emit picker->activated(1);
        POS_TRY_COMPARE(child<QLineEdit>("usernameField")->text(), u"rui");
        QCOMPARE(child<QLineEdit>("passwordField")->text(), u"1234");
        QCOMPARE(picker->currentText(), u"Armazém");
        // The choice is stored in the configuration as well, so it outlasts the screen.
        QCOMPARE(POS_AWAIT(ConfigService(m_preferences).load())->activeApiId(), u"api_2");
    }

    void screenshotAndTouchLayout() {
        storeConfig(true);
        POS_AWAIT(credentials().writeCredentials(QStringLiteral("ana@loja.pt"), kAnaPassword));
        openScreen();
        const QString path = saveSnapshot(m_nav.get(), QSize(1280, 800), QStringLiteral("login"));
        QVERIFY(QFileInfo::exists(path));

        // 44 is the smallest height accepted for something to be tapped. The picker is visible
        // here because two servers are stored.
        for (const char* name : {"usernameField", "passwordField", "signInButton", "settingsButton",
                                 "demoCard", "manualCard", "serverPicker", "revealPassword"}) {
            QWidget* widget = m_screen->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(widget && widget->isVisible(), name);
            QVERIFY2(widget->height() >= 44, name);
        }
        // The column is at most 520 wide, centred in the scrolling view.
        QWidget* viewport = m_screen->findChild<QScrollArea*>()->viewport();
        for (QWidget* card : {static_cast<QWidget*>(child<QPushButton>("manualCard")),
                              child<QPushButton>("signInButton")->parentWidget()}) {
            // The card's position is relative to its parent, so it is mapped into the viewport
            // before it is compared with the viewport's width.
            const QRect placed(card->mapTo(viewport, QPoint(0, 0)), card->size());
            QVERIFY(placed.width() <= 520);
            // Whole-pixel rounding needs some room: a card of 520 in a viewport of 1280 runs from
            // 380 to 899, its centre comes out as 639, and half the viewport is 640.
            QVERIFY(qAbs(placed.center().x() - viewport->width() / 2) <= 2);
        }

        // Right to left, as the frame sets it for such a language: the eye button
        // and the chevron move to the other side.
        m_nav->setLayoutDirection(Qt::RightToLeft);
        m_screen->retranslate();
        QVERIFY(QFileInfo::exists(
            saveSnapshot(m_nav.get(), QSize(1280, 800), QStringLiteral("login_rtl"))));
        QToolButton* reveal = child<QToolButton>("revealPassword");
        QLineEdit* password = child<QLineEdit>("passwordField");
        // The button sat at the right end before the mirroring, so its centre must now lie in the
        // left half of the field.
        QVERIFY(reveal->geometry().center().x() < password->width() / 2);
    }

    // Crosses languages of both directions with a wide and a narrow window. Each row opens its own
    // screen, so the layout is built afresh for its language.
    void layoutAtEverySizeAndDirection_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("window");
        QTest::newRow("pt 1280") << QStringLiteral("pt-PT") << QSize(1280, 800);
        QTest::newRow("pt 360") << QStringLiteral("pt-PT") << QSize(360, 640);
        QTest::newRow("ar 1280") << QStringLiteral("ar-SA") << QSize(1280, 800);
        QTest::newRow("ar 360") << QStringLiteral("ar-SA") << QSize(360, 640);
        QTest::newRow("fa 1280") << QStringLiteral("fa-IR") << QSize(1280, 800);
    }

    void layoutAtEverySizeAndDirection() {
        QFETCH(QString, language);
        QFETCH(QSize, window);
        // Filled in by hand because storeConfig offers two servers. The third has an emoji in its
        // name, which may come from another font and so change the height of its row.
        AppConfig::Fields fields;
        fields.apiConfigurations = {
            ApiConfiguration(QStringLiteral("api_1"), QStringLiteral("Loja"), serverHost(*m_server),
                             true),
            ApiConfiguration(QStringLiteral("api_2"), QStringLiteral("Armazém"),
                             QStringLiteral("127.0.0.1:9"), true),
            ApiConfiguration(QStringLiteral("api_3"), QStringLiteral("Esplanada 🍹"),
                             QStringLiteral("127.0.0.1:10"), true)};
        fields.activeApiId = QStringLiteral("api_1");
        fields.printerType = PrinterType::ip;
        fields.printerIp = QStringLiteral("10.0.0.9");
        POS_AWAIT(ConfigService(m_preferences).save(AppConfig(fields)));
        // The locale is a global that init does not reset, so the former one is kept and put back
        // at the end.
        const PosLocaleTag before = FrameLocale::tag();
        FrameLocale::set(PosLocaleCatalog::resolve(language).locale());
        openScreen();
        // Enough for these rows, whose other languages, Arabic and Persian, are both written right
        // to left. A new row in another left-to-right language would need this test widened.
        const bool rtl = !language.startsWith(u"pt");
        // As the frame does for such a language.
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        m_screen->retranslate();
        const QString name = QStringLiteral("login_%1_%2").arg(language).arg(window.width());
        QVERIFY(QFileInfo::exists(saveSnapshot(m_nav.get(), window, name)));

        // The card narrows to the window, keeping its margins.
        QWidget* viewport = m_screen->findChild<QScrollArea*>()->viewport();
        QWidget* card = child<QPushButton>("signInButton")->parentWidget();
        const QRect placed(card->mapTo(viewport, QPoint(0, 0)), card->size());
        // The card must leave 8 pixels on either side. In a viewport of 360 it may reach from 8 to
        // 352.
        QVERIFY2(placed.left() >= 8 && placed.right() <= viewport->width() - 8,
                 qPrintable(QStringLiteral("%1..%2 in %3")
                                .arg(placed.left())
                                .arg(placed.right())
                                .arg(viewport->width())));

        // Every row a finger picks a server from is tall enough.
        auto* picker = child<QComboBox>("serverPicker");
        picker->showPopup();
        QAbstractItemView* list = picker->view();
        // The rows are measured once the list is on screen, since their rectangles depend on its
        // finished layout.
        POS_TRY_VERIFY(list->isVisible());
        for (int row = 0; row < picker->count(); ++row) {
            QVERIFY2(list->visualRect(picker->model()->index(row, 0)).height() >= 44,
                     qPrintable(QString::number(row)));
        }
        // The open list is a window of its own and does not appear in the picture of the
        // navigator, so it is saved separately at the size it has.
        QVERIFY(QFileInfo::exists(saveSnapshot(list->window(), list->window()->size(),
                                               name + QStringLiteral("_picker"))));
        picker->hidePopup();

        // Captions stand on the side the fields start from, whatever their text's direction.
        const Qt::Alignment side = rtl ? Qt::AlignRight : Qt::AlignLeft;
        // The alignment also carries vertical flags, so it is masked down to the side in question
        // before the comparison.
        QCOMPARE(child<QLineEdit>("usernameField")->alignment() & side, side);
        for (QLabel* caption : card->findChildren<QLabel*>()) {
            // A label with a buddy is the caption of a field. Other labels on the card may be
            // aligned in their own way and are skipped.
            if (caption->buddy()) {
                QCOMPARE(caption->alignment() & side, side);
            }
        }
        // The direction was set for the whole application, so it is put back here, as the locale
        // is below, for whatever test runs next.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        FrameLocale::set(before);
    }
};

// This main creates a full QApplication, which the widgets need.
QTEST_MAIN(TstLoginHttps)
#include "tst_login_https.moc"
