// The sign-in's state over in-memory stores and a recording transport: the
// form, the server switch, the demo card, the checks before anything is sent,
// the Access request and its outcome, and the biometric sign-in.
#include "client/access_request.h"
#include "client/recording_soap_transport.h"
#include "platform/memory_preference_store.h"
#include "platform/memory_secure_store.h"
#include "settings/build_settings.h"
#include "settings/config_service.h"
#include "settings/credential_store.h"
#include "shell/login_state.h"
#include "support/backstop.h"
#include "support/task_outcome.h"
#include "ui/frame_locale.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Stands in for the device's biometric check. Both flags start as false, so a test that sets
// nothing gets a device without biometric sign-in. The counter rises before the result is
// returned, so a refused check counts as a prompt too, while asking canAuthenticate does not.
class FakeBiometric : public BiometricLoginService {
  public:
    bool available = false;
    bool passes = false;
    int prompts = 0;

    QCoro::Task<bool> canAuthenticate() override { co_return available; }
    QCoro::Task<bool> authenticate(QString, QString, QString) override {
        ++prompts;
        co_return passes;
    }
};

ApiConfiguration server(const QString& id, const QString& description, const QString& host) {
    return ApiConfiguration(id, description, host, true);
}

// Only the session varies; the other fields are fixed, so a test that changes the argument changes
// nothing else in the reply. With "K-1" the reply carries <Sessao>K-1</Sessao>; with an empty
// argument the element is still there but has no text.
QString accessReply(const QString& session) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
               "<AccessResponse><AccessResult><Empresa>1</Empresa><Sessao>%1</Sessao>"
               "<UserID>9</UserID><Nivel>1</Nivel></AccessResult></AccessResponse></soap:Body>"
               "</soap:Envelope>")
        .arg(session);
}

}  // namespace

class TstLoginState : public QObject {
    Q_OBJECT

    std::shared_ptr<MemoryPreferenceStore> m_preferences;
    // Shared with the state under test, so a test can seed the store before makeState and look
    // into the same object afterwards.
    std::shared_ptr<MemorySecureStore> m_secrets;
    std::shared_ptr<FakeBiometric> m_biometric;
    // None: the real transport.
    std::shared_ptr<RecordingSoapTransport> m_transport;
    // Null until the test calls makeState, which lets each test fill the stores first.
    std::unique_ptr<LoginState> m_state;
    std::unique_ptr<QSignalSpy> m_notes;

    // Builds the state from the current members and waits for its start. Whatever the start should
    // find, such as configuration, remembered pair, flags or a replaced transport, must be set
    // before this call, because the pointers are handed over here.
    void makeState() {
        LoginState::Dependencies dependencies;
        dependencies.preferences = m_preferences;
        dependencies.secrets = m_secrets;
        dependencies.biometric = m_biometric;
        // A fixed country keeps the tests independent of the machine they run on.
        dependencies.deviceCountry = [] { return QStringLiteral("PT"); };
        dependencies.transport = m_transport;
        m_state = std::make_unique<LoginState>(dependencies);
        // The spy is attached before start runs; otherwise a notification sent while loading would
        // be missed, and unreadableStoreStillShowsTheForm depends on seeing one.
        m_notes = std::make_unique<QSignalSpy>(m_state.get(), &LoginState::notification);
        POS_AWAIT(m_state->start());
    }

    // Saves a whole configuration through the same preference store the state reads. A later call
    // with another active id moves the active server, which is how
    // serverSwitchShowsEachServersPair prepares two servers.
    void storeConfig(const QList<ApiConfiguration>& servers, const QString& active,
                     BiometricLoginMode mode = BiometricLoginMode::button) {
        AppConfig::Fields fields;
        fields.apiConfigurations = servers;
        fields.activeApiId = active;
        fields.biometricLoginMode = mode;
        fields.printerType = PrinterType::ip;
        fields.printerIp = QStringLiteral("10.0.0.9");
        POS_AWAIT(ConfigService(m_preferences).save(AppConfig(fields)));
    }

    // Remembers a pair for the server that is active in the stored configuration.
    void remember(const QString& user, const QString& password) {
        // No server id is passed: the pair belongs to whichever server is active at that moment,
        // so storeConfig has to come first.
        POS_AWAIT(CredentialStore(m_preferences, m_secrets).writeCredentials(user, password));
    }

    // Reads back from the store through a fresh ConfigService, so it shows what was really saved
    // and not what the state holds in memory. The loaded value is dereferenced unchecked, so a
    // configuration must have been stored.
    QString activeId() const {
        return POS_AWAIT(ConfigService(m_preferences).load())->activeApi().id();
    }

    // The text of each notification since makeState, in order. Nothing clears the list between
    // steps, so a comparison with one entry also proves that no other message was shown. It needs
    // makeState to have run, as the spy is null before.
    QStringList notes() const {
        QStringList texts;
        for (const QList<QVariant>& args : *m_notes) {
            texts.append(args.first().toString());
        }
        return texts;
    }

  private slots:
    // Qt Test runs this before each test function and each data row. The build settings are one
    // shared instance, so they are reset here; otherwise the demo user set by one test would still
    // be there in the next.
    void init() {
        BuildSettings::instance() = BuildSettings{};
        m_preferences = std::make_shared<MemoryPreferenceStore>();
        m_secrets = std::make_shared<MemorySecureStore>();
        m_biometric = std::make_shared<FakeBiometric>();
        m_transport = std::make_shared<RecordingSoapTransport>();
    }

    // Runs after a failed test as well. The spy goes before the object it watches.
    void cleanup() {
        m_notes.reset();
        m_state.reset();
    }

    void formShowsTheRememberedPairMasked() {
        storeConfig({server("api_1", "Loja", "loja.example.com")}, "api_1");
        remember("ana@loja.pt", "segredo");
        makeState();
        QVERIFY(m_state->loaded());
        QCOMPARE(m_state->username(), u"ana@loja.pt");
        QCOMPARE(m_state->password(), u"segredo");
        QCOMPARE(m_state->selectedServerId(), u"api_1");
        QVERIFY(!m_state->showsServerPicker());
        QVERIFY(!m_state->biometricAvailable());

        // A remembered password fills the masked field but is never revealed.
        QVERIFY(m_state->passwordHidden());
        QVERIFY(!m_state->canRevealPassword());
        m_state->togglePasswordHidden();
        QVERIFY(m_state->passwordHidden());
        // One character less than the remembered "segredo" still counts as the remembered
        // password; if a small edit lifted the mask, the rest of it could be read.
        m_state->setPassword("segred");
        QVERIFY(!m_state->canRevealPassword());

        // Once the field is emptied, what the user types may be shown.
        m_state->setPassword("");
        m_state->setPassword("novo");
        QVERIFY(m_state->canRevealPassword());
        m_state->togglePasswordHidden();
        QVERIFY(!m_state->passwordHidden());
        QVERIFY(notes().isEmpty());
    }

    void withoutConfiguration() {
        makeState();
        QVERIFY(m_state->loaded());
        QCOMPARE(m_state->username(), u"");
        QCOMPARE(m_state->password(), u"");
        QVERIFY(m_state->servers().isEmpty());
        // No selection is an absent value, not an empty id.
        QCOMPARE(m_state->selectedServerId(), std::nullopt);
    }

    void biometricFlagLeavesThePasswordEmpty() {
        storeConfig({server("api_1", "Loja", "loja.example.com")}, "api_1");
        remember("ana", "segredo");
        // Written straight into the preferences, and before makeState, so that the start already
        // finds the flag.
        m_preferences->setBool(LoginState::kBiometricEnabledKey, true);
        m_biometric->available = true;
        makeState();
        QCOMPARE(m_state->username(), u"ana");
        QCOMPARE(m_state->password(), u"");
        QVERIFY(m_state->biometricAvailable());
        // Button mode: nothing starts by itself, not even from the event loop,
        // where the automatic mode starts it.
        runQueuedEvents();
        QCOMPARE(m_biometric->prompts, 0);
    }

    void thisBuildHasNoBiometricCheck() {
        storeConfig({server("api_1", "Loja", "loja.example.com")}, "api_1");
        remember("ana", "segredo");
        LoginState::Dependencies dependencies;
        dependencies.preferences = m_preferences;
        dependencies.secrets = m_secrets;
        // Uses the base service itself instead of the fake. A remembered pair is stored, so the
        // missing biometric check is not due to missing credentials.
        dependencies.biometric = std::make_shared<BiometricLoginService>();
        LoginState state(dependencies);
        POS_AWAIT(state.start());
        QVERIFY(state.loaded());
        QVERIFY(!state.biometricAvailable());
    }

    // Each pair is remembered while its server is active: "rui" under api_2, then "ana" under
    // api_1. As api_1 is stored last as active, the form opens with "ana", and switching to api_2
    // must bring "rui" and also save api_2 as the active server.
    void serverSwitchShowsEachServersPair() {
        const QList<ApiConfiguration> servers = {server("api_1", " Loja ", "loja.example.com"),
                                                 server("api_2", "", "armazem.example.com")};
        storeConfig(servers, "api_2");
        remember("rui", "armazem");
        storeConfig(servers, "api_1");
        remember("ana", "loja");
        makeState();
        QVERIFY(m_state->showsServerPicker());
        QCOMPARE(m_state->servers().size(), 2);
        QCOMPARE(m_state->username(), u"ana");

        // Created after the start, so it counts only the changes caused by switching.
        QSignalSpy changes(m_state.get(), &LoginState::changed);
        POS_AWAIT(m_state->selectServer("api_2"));
        QCOMPARE(activeId(), u"api_2");
        QCOMPARE(m_state->selectedServerId(), u"api_2");
        QCOMPARE(m_state->username(), u"rui");
        QCOMPARE(m_state->password(), u"armazem");
        QVERIFY(!m_state->canRevealPassword());
        QVERIFY(!m_state->busy());
        QVERIFY(changes.size() >= 2);

        POS_AWAIT(m_state->selectServer(""));  // no id: nothing
        QCOMPARE(activeId(), u"api_2");
        POS_AWAIT(m_state->selectServer("api_1"));
        QCOMPARE(m_state->username(), u"ana");
        QVERIFY(notes().isEmpty());
    }

    void failingStoreDuringSwitchShowsServerError() {
        storeConfig({server("api_1", "Loja", "loja.example.com"),
                     server("api_2", "Armazém", "armazem.example.com")},
                    "api_1");
        remember("ana", "loja");
        makeState();
        // Set only now, so that seeding and start succeed and the switch alone meets the failing
        // write.
        m_preferences->failWrites = true;
        POS_AWAIT(m_state->selectServer("api_2"));
        QCOMPARE(notes(), QStringList{FrameLocale::placeText().serverError()});
        // Also pins the literal text, since the comparison above would pass with any wording the
        // locale returns.
        QCOMPARE(notes().first(), u"Erro ao processar resposta do servidor");
        QVERIFY(!m_state->busy());
        QVERIFY(m_state->loaded());
    }

    void unreadableStoreStillShowsTheForm() {
        // Set before makeState, so the start itself meets the failure. It must still end as
        // loaded, with one message, or the user would have no form to work with.
        m_preferences->failReads = true;
        makeState();
        QVERIFY(m_state->loaded());
        QCOMPARE(notes(), QStringList{FrameLocale::placeText().serverError()});
    }

    void demoCardFillsTheFormOnly() {
        BuildSettings::instance().demoUser = QStringLiteral("Demo");
        BuildSettings::instance().demoPassword = QStringLiteral("abc");
        makeState();
        m_state->useDemoCard();
        QVERIFY(m_state->demoCardUsed());
        QCOMPARE(m_state->username(), u"Demo");
        QCOMPARE(m_state->password(), u"abc");
        // Unlike a remembered password, the one filled in from the demo card may be revealed.
        QVERIFY(m_state->canRevealPassword());
        QVERIFY(!m_state->busy());
        QVERIFY(notes().isEmpty());
    }

    void emptyFields_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("both empty") << ""
                                    << "";
        // Fields holding only spaces or tabs count as empty, the same as no text at all.
        QTest::newRow("blank user") << "   "
                                    << "segredo";
        QTest::newRow("blank password") << "ana"
                                        << " \t ";
    }

    void emptyFields() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        storeConfig({server("api_1", "Loja", "127.0.0.1:9")}, "api_1");
        makeState();
        m_state->setUsername(user);
        m_state->setPassword(password);
        // Created after the setters, so any change they announce is not counted and zero means
        // that signIn itself announced none.
        QSignalSpy changes(m_state.get(), &LoginState::changed);
        POS_AWAIT(m_state->signIn());
        QCOMPARE(notes(), QStringList{QStringLiteral("ID ou PIN não podem estar vazios")});
        QCOMPARE(changes.size(), 0);  // busy never set
    }

    void noConfigurationAndAnOrdinaryUserReachNoServer() {
        // Must come before makeState, which passes the pointer on; a reset afterwards would leave
        // the state with the recording transport.
        m_transport.reset();
        makeState();
        m_state->setUsername("ana");
        m_state->setPassword("segredo");
        POS_AWAIT(m_state->signIn());
        QCOMPARE(notes(), QStringList{FrameLocale::placeText().connectionError()});
        QVERIFY(!m_state->busy());
        // A sign-in that failed must not leave the typed pair behind as remembered.
        QVERIFY(m_secrets->values().isEmpty());
    }

    void biometricSignInNeedsARememberedPair() {
        m_biometric->available = true;
        // The check is available and would pass, so the missing pair is the only thing that can
        // stop this sign-in. Zero prompts shows that the pair is looked up before the user is
        // asked.
        m_biometric->passes = true;
        makeState();
        POS_AWAIT(m_state->signInWithFinger());
        QCOMPARE(notes(), QStringList{FrameLocale::placeText().biometricMissingLogin()});
        QCOMPARE(m_biometric->prompts, 0);
    }

    void failedBiometricCheck() {
        storeConfig({server("api_1", "Loja", "127.0.0.1:9")}, "api_1");
        remember("ana", "segredo");
        m_biometric->available = true;
        makeState();
        POS_AWAIT(m_state->signInWithFinger());
        QCOMPARE(m_biometric->prompts, 1);
        QCOMPARE(notes(), QStringList{FrameLocale::placeText().biometricFailed()});
        // The flag has no value at all, which is stricter than false: a failed check writes
        // nothing.
        QVERIFY(!m_preferences->getBool(LoginState::kBiometricEnabledKey).has_value());
    }

    void automaticBiometricSignInStartsOnce() {
        storeConfig({server("api_1", "Loja", "127.0.0.1:9")}, "api_1",
                    BiometricLoginMode::automatic);
        remember(" ana ", "segredo");
        m_preferences->setBool(LoginState::kBiometricEnabledKey, true);
        m_biometric->available = true;
        m_biometric->passes = true;
        // Scripted before makeState because the sign-in starts by itself afterwards. The empty
        // optional means no reply, which ends in the connection error expected below.
        m_transport->script(QStringLiteral("Access"), std::nullopt);
        makeState();
        // Polls, because the automatic sign-in runs from the event loop and need not be finished
        // when start returns.
        POS_TRY_COMPARE(m_biometric->prompts, 1);
        // The remembered pair is used; the form shows the user and no password.
        QCOMPARE(m_state->username(), u"ana");
        QCOMPARE(m_state->password(), u"");
        POS_TRY_COMPARE(notes(), QStringList{FrameLocale::placeText().connectionError()});
        QVERIFY(!m_state->busy());

        // Filling the form again on this screen does not start it again.
        POS_AWAIT(m_state->selectServer("api_1"));
        // Gives a wrongly queued second sign-in the chance to run; without it the count would
        // still be 1 and prove nothing.
        runQueuedEvents();
        QCOMPARE(m_biometric->prompts, 1);
    }

    void accessReplyDecides_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a session: on to the session start") << "K-1" << QStringList();
        QTest::newRow("no session: refused")
            << "" << QStringList{FrameLocale::placeText().badLogin()};
    }

    void accessReplyDecides() {
        QFETCH(QString, session);
        QFETCH(QStringList, shown);
        storeConfig({server("api_1", "Loja", "loja.example.com")}, "api_1");
        m_transport->script(QStringLiteral("Access"), accessReply(session));
        makeState();
        QSignalSpy signedIn(m_state.get(), &LoginState::signedIn);
        m_state->setUsername(" ana@loja.pt ");
        m_state->setPassword("segredo");
        POS_AWAIT(m_state->signIn());

        QCOMPARE(notes(), shown);
        QVERIFY(!m_state->busy());
        QCOMPARE(m_transport->requests().size(), 1);
        const RecordingSoapTransport::Request& request = m_transport->requests().first();
        QCOMPARE(request.soapAction, AccessRequest::soapAction());
        QVERIFY(request.envelope.contains(u"<Username>ana@loja.pt</Username>"));
        // The configured server, and an error status is no reply.
        QCOMPARE(request.endpoint, std::nullopt);
        QVERIFY(!request.options.returnBodyOnError);
        QCOMPARE(signedIn.size(), session.isEmpty() ? 0 : 1);
        // The refused row has no signal to look at, and taking the first entry of an empty spy
        // would be invalid.
        if (!session.isEmpty()) {
            QCOMPARE(signedIn.first().first().value<LoginState::Destination>(),
                     LoginState::Destination::sessionStart);
            QCOMPARE(m_state->session()->sessao(), session);
        }
    }
};

QTEST_MAIN(TstLoginState)
#include "tst_login_state.moc"
