/*
 * Runs ConfigState against fake stores, printers and voices, with the PIN dialogs replaced by a
 * script. A test fills the fakes, then calls open(), which builds the state, attaches the signal
 * spies and waits for loading; after that it edits, saves or locks. Results are read from the
 * state, from its two signals and from the fake stores through separate services. The order
 * matters, because loading reads the stores and may schedule a PIN entry. The locale and build
 * settings belong to the whole process and are put back around the tests.
 */
#include "i18n/pos_locale_controller.h"
#include "settings/build_settings.h"
#include "settings/config_service.h"
#include "shell/config_fakes.h"
#include "shell/config_state.h"
#include "shell/voice_preview.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Stored by the scripted "create" and by tests that start with a PIN. The scripted "verify" does
// not compare it: its answer alone decides.
const QString kPin = QStringLiteral("4821");

// The PIN dialogs as a script: each call takes the next answer. A "create"
// that answers yes stores the PIN, as the real dialog does; with holdFor the
// dialog stays open until the test's clock passes it.
class ScriptedPins {
  public:
    enum class Answer { yes, no, fails };

    // Taken from the front, one per dialog. When the list runs out the answer is no, so an
    // unexpected dialog cannot unlock anything, though it still shows in calls.
    QList<Answer> answers;
    QStringList calls;
    std::chrono::milliseconds holdFor{0};

    // The callbacks keep a pointer to this object, so it must stay in place and outlive the state
    // that holds them. Assigning a new ScriptedPins to the same member is fine, as the address
    // stays the same.
    ConfigState::PinPrompts prompts() {
        return {
            [this](ConfigurationPinService service, PosText) {
                return answer(QStringLiteral("verify"), std::move(service));
            },
            [this](ConfigurationPinService service, PosText) {
                return answer(QStringLiteral("create"), std::move(service));
            },
        };
    }

  private:
    // The arguments are taken by value because the coroutine may suspend at the delay, after the
    // callback that started it has returned.
    QCoro::Task<bool> answer(QString kind, ConfigurationPinService service) {
        // Recorded before any wait, so a test can see that a dialog is open while holdFor still
        // keeps it there.
        calls << kind;
        const Answer next = answers.isEmpty() ? Answer::no : answers.takeFirst();
        if (holdFor.count() > 0) {
            co_await delay(holdFor);
        }
        if (next == Answer::fails) {
            // Thrown inside the coroutine, so it reaches the state where it awaits the dialog.
            throw StateError(QStringLiteral("O ecrã do PIN não está aberto numa janela."));
        }
        if (next == Answer::yes && kind == u"create") {
            co_await service.setPin(kPin);
        }
        co_return next == Answer::yes;
    }
};

using Answer = ScriptedPins::Answer;

// A record with many values unlike the defaults, such as mm80 against mm58 and balcao against
// restaurante, so a field lost on the way through load and save shows up.
AppConfig::Fields storedFields() {
    AppConfig::Fields fields;
    fields.apiConfigurations = {{"api_1", "Loja", "loja.example", true},
                                {"api_2", "Bar", "bar.example", false}};
    // The server and HTTPS flag below repeat the values of api_2, the active entry. A change to
    // one has to be made in the other as well.
    fields.activeApiId = "api_2";
    fields.server = "bar.example";
    fields.useHttps = false;
    fields.printerType = PrinterType::bluetooth;
    fields.bluetoothPrinterName = "Sala";
    fields.bluetoothPrinterMac = "00:11:22:33:44:55";
    fields.printerIp = "10.0.0.9";
    fields.printerPaperSize = PrinterPaperSize::mm80;
    fields.terminal = PosTerminal::balcao;
    fields.aiMode = AiMode::disabled;
    fields.aiModelProfile = AiModelProfile::lento;
    // A language without region on purpose: the state has to turn "en" into one of its regional
    // options.
    fields.speechLocale = "en";
    fields.aiResource = AiResource::openai;
    fields.inputMode = VoiceInputMode::conversation;
    fields.showUpdates = false;
    fields.allowBiometricLogin = false;
    fields.biometricLoginMode = BiometricLoginMode::automatic;
    fields.testCountry = TestCountry::brazil;
    fields.ttsVoiceName = "Daniel";
    fields.ttsVoiceLocale = "en-GB";
    return fields;
}

}  // namespace

class TestConfigState : public QObject {
    Q_OBJECT

  private:
    // Declared before the state, which works on these fakes and the PIN script: members are
    // destroyed in reverse order, so the state goes first.
    ConfigFakes m_fakes;
    ScriptedPins m_pins;
    std::unique_ptr<ConfigState> m_state;
    std::unique_ptr<QSignalSpy> m_notifications;
    std::unique_ptr<QSignalSpy> m_leaves;

    // A new service over the same fake preferences, so tests read what was really stored and not
    // what the state remembers.
    ConfigService configService() const { return ConfigService(m_fakes.preferences); }
    ConfigurationPinService pinService() const { return m_fakes.pinService(); }

    // Has to run before open() for the state to see the record, since loading reads it once.
    void store(const AppConfig::Fields& fields) {
        POS_AWAIT(configService().save(AppConfig(fields)));
    }

    // Empty as long as nothing has been saved, which is how tests show that a refused save wrote
    // nothing.
    std::optional<AppConfig> stored() const { return POS_AWAIT(configService().load()); }

    // The spies are attached before loadConfig() so that a notification sent during loading is
    // caught too. A second call replaces the state and both spies: references from the first call
    // are then invalid and the counts start again at zero.
    ConfigState& open() {
        m_state = std::make_unique<ConfigState>(m_fakes.dependencies(), m_pins.prompts());
        m_notifications = std::make_unique<QSignalSpy>(m_state.get(), &ConfigState::notification);
        m_leaves = std::make_unique<QSignalSpy>(m_state.get(), &ConfigState::leaveToSignIn);
        POS_AWAIT(m_state->loadConfig());
        return *m_state;
    }

    // Gives the text of the latest notification, or an empty string when there was none.
    QString lastNotification() const {
        return m_notifications->isEmpty() ? QString() : m_notifications->last().first().toString();
    }

    // Runs what the state handed to the event loop: the PIN entry that
    // loading schedules has opened after it, if it is to open at all.
    static void settle() { runQueuedEvents(); }

  private slots:
    void initTestCase() { BuildSettings::instance().defaultServiceHost = "default.example"; }
    void cleanupTestCase() { BuildSettings::instance() = BuildSettings{}; }

    // Runs before each test function and each data row. The voices are one for pt-PT, one for
    // en-GB and two for de-DE, so their number tells which language the list was filtered by.
    void init() {
        m_fakes = ConfigFakes();
        m_fakes.speech->voiceList = {
            {"Joana", "pt-PT"}, {"Daniel", "en-GB"}, {"Katja", "de-DE"}, {"Conrad", "de-DE"}};
        m_pins = ScriptedPins();
        PosLocaleController::followDevice();
    }

    void cleanup() {
        // The state goes first, while the fakes and the PIN script it uses are still in place; the
        // next init() replaces both.
        m_state.reset();
        PosLocaleController::followDevice();
    }

    void withoutConfigurationTheDefaults_data() {
        QTest::addColumn<QString>("country");
        QTest::addColumn<TestCountry>("expected");
        QTest::newRow("Portugal") << "PT" << TestCountry::portugal;
        QTest::newRow("Brazil") << "BR" << TestCountry::brazil;
        QTest::newRow("no country") << "" << TestCountry::portugal;
    }

    void withoutConfigurationTheDefaults() {
        QFETCH(QString, country);
        QFETCH(TestCountry, expected);
        // Has to be set before open(), where the state is built and loaded.
        m_fakes.deviceCountry = country;
        ConfigState& state = open();
        QVERIFY(!state.loading());
        QVERIFY(!state.locked());
        QCOMPARE(state.testCountry(), expected);
        QCOMPARE(state.servers().saved(),
                 QList<ApiConfiguration>({{"api_1", "POS", "default.example", true}}));
        QCOMPARE(state.servers().activeId(), u"api_1");
        QCOMPARE(state.languageCode(), u"pt-PT");
        QCOMPARE(state.printerType(), PrinterType::bluetooth);
        QCOMPARE(state.paperSize(), PrinterPaperSize::mm58);
        QCOMPARE(state.terminal(), PosTerminal::restaurante);
        QCOMPARE(state.responseMode(), ResponseMode::voiceAndText);
        QCOMPARE(state.aiResource(), AiResource::googleSpeech);
        // One of the four voices is left after filtering by the default language.
        QCOMPARE(state.voices().voices().size(), 1);  // Joana, pt-PT
        // Bluetooth is the default link, so loading lists the paired printers once.
        QCOMPARE(m_fakes.printers->calls, 1);
        QVERIFY(m_pins.calls.isEmpty());
    }

    void storedConfigurationSurvivesASave() {
        store(storedFields());
        // The list holds another printer than the stored one, to show that saving does not drop or
        // swap a printer that is not paired at the moment.
        m_fakes.printers->printers = {{"Cozinha", "AA:BB:CC:DD:EE:FF"}};
        ConfigState& state = open();
        QCOMPARE(state.servers().activeId(), u"api_2");
        QCOMPARE(state.servers().name(), u"Bar");
        // A bare language is shown as its regional option.
        QCOMPARE(state.languageCode(), u"en-GB");
        QCOMPARE(state.voices().selectedVoiceId(), u"en-GB::Daniel");
        QCOMPARE(state.printerIp(), u"10.0.0.9");
        QVERIFY(!state.allowBiometricLogin());

        POS_AWAIT(state.save());
        QCOMPARE(m_leaves->count(), 1);
        const AppConfig::Fields saved = stored()->fields();
        // The expected record is the stored one with three differences: the regional language, and
        // HTTPS on in the active entry and in the field that repeats it.
        AppConfig::Fields expected = storedFields();
        expected.speechLocale = "en-GB";
        // The entry that was active is stored with HTTPS on.
        expected.apiConfigurations[1] = {"api_2", "Bar", "bar.example", true};
        expected.useHttps = true;
        QCOMPARE(saved.apiConfigurations, expected.apiConfigurations);
        // Compares the whole record, and on failure prints the saved one as JSON, since the fields
        // were compared with a plain ==.
        QVERIFY2(saved == expected,
                 qPrintable(QString::fromUtf8(AppConfig(saved).toJson().toJson())));
        QCOMPARE(PosLocaleController::configuredCode(), u"en-GB");
    }

    void bluetoothPrinterName_data() {
        QTest::addColumn<QString>("listed");  // "name|address;..."
        QTest::addColumn<QString>("chosen");  // empty: keep the stored address
        QTest::addColumn<QString>("name");    // "none" for no name
        // The address is kept and the list has no name for it, so the stored "Sala" is used.
        QTest::newRow("stored printer not listed keeps its name") << ""
                                                                  << ""
                                                                  << "Sala";
        // The same address is listed under a new name, and the listed name wins over the stored
        // "Sala".
        QTest::newRow("the list names a listed printer") << "Balcão|00:11:22:33:44:55"
                                                         << ""
                                                         << "Balcão";
        QTest::newRow("another printer chosen")
            << "Sala|00:11:22:33:44:55;Cozinha|AA:BB:CC:DD:EE:FF"
            << "AA:BB:CC:DD:EE:FF"
            << "Cozinha";
    }

    void bluetoothPrinterName() {
        QFETCH(QString, listed);
        QFETCH(QString, chosen);
        QFETCH(QString, name);
        store(storedFields());
        for (const QString& item : listed.split(u';', Qt::SkipEmptyParts)) {
            // The address is what follows the first "|"; its colons do not separate anything here.
            m_fakes.printers->printers.append({item.section(u'|', 0, 0), item.section(u'|', 1)});
        }
        // The list is filled before this call because loading asks for the paired printers.
        ConfigState& state = open();
        QCOMPARE(state.pairedPrinters(), m_fakes.printers->printers);
        if (!chosen.isEmpty()) {
            state.setBluetoothPrinterAddress(chosen);
        }
        POS_AWAIT(state.save());
        QCOMPARE(stored()->bluetoothPrinterName().value_or("none"), name);
        QCOMPARE(stored()->bluetoothPrinterMac(), state.bluetoothPrinterAddress());
    }

    void checksOnSave_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("server");
        QTest::addColumn<PrinterType>("link");
        QTest::addColumn<QString>("printerIp");
        // One place for each message, empty when the field is fine: "||printerIpRequired|" means
        // that only the third field, the IP address, is refused.
        QTest::addColumn<QString>("errors");  // name|server|ip|bluetooth
        QTest::newRow("IP link without an address") << "Loja"
                                                    << "loja.example" << PrinterType::ip << "  "
                                                    << "||printerIpRequired|";
        // The valid IP address does not help: the printer check follows the chosen link.
        QTest::newRow("Bluetooth link without a printer")
            << "Loja"
            << "loja.example" << PrinterType::bluetooth << "10.0.0.9"
            << "|||selectBluetooth";
        QTest::newRow("blank name and ftp server")
            << "  "
            << "ftp://loja.example" << PrinterType::ip << "10.0.0.9"
            << "descriptionRequired|serverOnly||";
        // Without its scheme and service path nothing is left of this address, so it counts as
        // missing.
        QTest::newRow("no server") << "Loja"
                                   << "https:///service.asmx" << PrinterType::ip << "10.0.0.9"
                                   << "|serverRequired||";
    }

    void checksOnSave() {
        QFETCH(QString, name);
        QFETCH(QString, server);
        QFETCH(PrinterType, link);
        QFETCH(QString, printerIp);
        QFETCH(QString, errors);
        ConfigState& state = open();
        state.setApiName(name);
        state.setApiServer(server);
        // Awaited because switching to Bluetooth lists the paired printers again before the test
        // goes on.
        POS_AWAIT(state.setPrinterType(link));
        state.setPrinterIp(printerIp);
        POS_AWAIT(state.save());
        const ConfigState::FieldErrors& shown = state.fieldErrors();
        QCOMPARE(QStringList({shown.apiName.value_or(""), shown.apiServer.value_or(""),
                              shown.printerIp.value_or(""), shown.bluetoothPrinter.value_or("")})
                     .join(u'|'),
                 errors);
        // A refused save must leave no trace: nothing stored, no leaving the screen, and the
        // saving flag down so that the user can try again.
        QVERIFY(!stored());
        QCOMPARE(m_leaves->count(), 0);
        QVERIFY(!state.saving());

        // Mended, the same save goes through and the messages leave.
        state.setApiName("Loja");
        state.setApiServer("loja.example");
        state.setPrinterIp("10.0.0.9");
        // Both printer fields are filled in every row, whichever link it uses, so that one set of
        // corrections serves the whole table.
        state.setBluetoothPrinterAddress("00:11:22:33:44:55");
        POS_AWAIT(state.save());
        QVERIFY(!state.fieldErrors().any());
        QCOMPARE(m_leaves->count(), 1);
        QCOMPARE(stored()->activeApi(), ApiConfiguration("api_1", "Loja", "loja.example", true));
        QCOMPARE(stored()->printerType(), link);
    }

    void saveWritesTheEditedRecord() {
        ConfigState& state = open();
        // The new entry becomes the active one, so the name and server set next go to api_2 and
        // api_1 keeps its defaults.
        state.addApi();
        state.setApiName(" Esplanada ");
        state.setApiServer("HTTPS://esplanada.example/SERVICE.asmx");
        POS_AWAIT(state.setPrinterType(PrinterType::ip));
        state.setPrinterIp(" 192.168.1.50 ");
        state.setTerminal(PosTerminal::vendedor);
        state.setModelProfile(AiModelProfile::medio);
        state.setShowUpdates(false);
        state.setTestCountry(TestCountry::automatic);
        POS_AWAIT(state.save());
        QCOMPARE(m_leaves->count(), 1);
        // The optional can be dereferenced because the check above has already shown that the save
        // went through.
        const AppConfig config = *stored();
        QCOMPARE(config.apiConfigurations(),
                 QList<ApiConfiguration>({{"api_1", "POS", "default.example", true},
                                          {"api_2", "Esplanada", "esplanada.example", true}}));
        QCOMPARE(config.activeApiId(), u"api_2");
        QCOMPARE(config.server(), u"esplanada.example");
        QCOMPARE(config.printerIp(), u"192.168.1.50");
        // With the IP link no Bluetooth printer was chosen, and none is stored as an empty text.
        QCOMPARE(config.bluetoothPrinterMac(), std::nullopt);
        QCOMPARE(config.terminal(), PosTerminal::vendedor);
        QCOMPARE(config.aiModelProfile(), AiModelProfile::medio);
        QCOMPARE(config.aiMode(), AiMode::devuz);
        QVERIFY(!config.showUpdates());
        QCOMPARE(config.testCountry(), TestCountry::automatic);
        QCOMPARE(config.speechLocale(), u"pt-PT");
        QVERIFY(config.isComplete());
    }

    void assistantModes() {
        ConfigState& state = open();
        state.setAiResource(AiResource::openai);
        state.setInputMode(VoiceInputMode::conversation);
        QVERIFY(!state.voices().voiceReadingEnabled());
        // Text only forces dider and the button and locks both choices.
        state.setResponseMode(ResponseMode::textOnly);
        QCOMPARE(state.effectiveAiResource(), AiResource::dider);
        QCOMPARE(state.effectiveInputMode(), VoiceInputMode::button);
        QVERIFY(!state.resourceEditable());
        QVERIFY(!state.inputModeEditable());
        QVERIFY(!state.voices().voiceReadingEnabled());
        state.setAiResource(AiResource::googleSpeech);  // disabled: changes nothing
        // The earlier openai is gone from the plain value too, not just hidden by the effective
        // one. That is why going back to voice below still gives dider.
        QCOMPARE(state.aiResource(), AiResource::dider);

        state.setResponseMode(ResponseMode::voiceAndText);
        QCOMPARE(state.effectiveAiResource(), AiResource::dider);
        QVERIFY(!state.inputModeEditable());
        QVERIFY(state.voices().voiceReadingEnabled());
        // With googleSpeech the input mode can be chosen again. It starts from the button, as the
        // conversation mode picked at the beginning was not kept.
        state.setAiResource(AiResource::googleSpeech);
        QVERIFY(state.inputModeEditable());
        QCOMPARE(state.effectiveInputMode(), VoiceInputMode::button);
        state.setInputMode(VoiceInputMode::conversation);
        // Going back to dider resets the stored choice of input mode itself, as the next line
        // checks with inputMode() and not the effective value.
        state.setAiResource(AiResource::dider);
        QCOMPARE(state.inputMode(), VoiceInputMode::button);

        state.setResponseMode(ResponseMode::textOnly);
        // The default link is Bluetooth, so without an address the save would be refused.
        state.setBluetoothPrinterAddress("00:11:22:33:44:55");
        POS_AWAIT(state.save());
        QCOMPARE(stored()->aiResource(), AiResource::dider);
        QCOMPARE(stored()->inputMode(), VoiceInputMode::button);
        QCOMPARE(stored()->responseMode(), ResponseMode::textOnly);
    }

    void languageChoiceAppliesAtOnce() {
        store(storedFields());
        ConfigState& state = open();
        QCOMPARE(state.voices().chosenVoiceName(), u"Daniel");
        // The controller is one object for the process, so the spy counts just the changes from
        // here on.
        QSignalSpy languageChanges(&PosLocaleController::instance(),
                                   &PosLocaleController::configuredCodeChanged);
        POS_AWAIT(state.setLanguageCode("de-DE"));
        QCOMPARE(PosLocaleController::configuredCode(), u"de-DE");
        QCOMPARE(languageChanges.count(), 1);
        QCOMPARE(state.text().config("title"), PosText::fromCode("de-DE").config("title"));
        // Shows that the German and Portuguese titles differ; otherwise the comparison above would
        // hold even without a change of language.
        QVERIFY(state.text().config("title") != PosText::fromCode("pt-PT").config("title"));
        // Its voices, with the voice of the other language forgotten.
        QCOMPARE(state.voices().voices().size(), 2);
        QCOMPARE(state.voices().chosenVoiceName(), std::nullopt);
        QCOMPARE(state.voices().speechCode(), u"de-DE");
        // Nothing stored until saved.
        QCOMPARE(stored()->speechLocale(), u"en");
        // The same language again, or none, changes nothing.
        POS_AWAIT(state.setLanguageCode("de-DE"));
        // An empty code is ignored and does not bring back the language of the device.
        POS_AWAIT(state.setLanguageCode(""));
        QCOMPARE(languageChanges.count(), 1);
    }

    void pinGuardsTheScreen() {
        POS_AWAIT(pinService().setPin(kPin));
        // The first answer goes to the entry that loading opens by itself, the second to the
        // unlock asked for further down.
        m_pins.answers = {Answer::no, Answer::yes};
        ConfigState& state = open();
        QVERIFY(state.pinEnabled());
        QVERIFY(state.locked());
        // Opened once by itself after loading; refused keeps the lock.
        POS_TRY_COMPARE(m_pins.calls, QStringList({"verify"}));
        // Gives a second entry the chance to open, so that the comparison below proves a refusal
        // is not followed by another dialog.
        settle();
        QCOMPARE(m_pins.calls, QStringList({"verify"}));
        QVERIFY(state.locked());
        POS_AWAIT(state.unlockConfiguration());
        QVERIFY(!state.locked());
        // Unlocked, the entry does not open again.
        POS_AWAIT(state.unlockConfiguration());
        // A third dialog would have been recorded here, even though the script has no answer left
        // for it.
        QCOMPARE(m_pins.calls.size(), 2);
    }

    void leavingTheForegroundLocksAgain_data() {
        QTest::addColumn<Qt::ApplicationState>("appState");
        QTest::addColumn<bool>("locks");
        QTest::newRow("suspended") << Qt::ApplicationSuspended << true;
        QTest::newRow("hidden") << Qt::ApplicationHidden << true;
        // A window that merely loses the focus is inactive, and that must not lock the screen.
        QTest::newRow("inactive") << Qt::ApplicationInactive << false;
        QTest::newRow("active") << Qt::ApplicationActive << false;
    }

    void leavingTheForegroundLocksAgain() {
        QFETCH(Qt::ApplicationState, appState);
        QFETCH(bool, locks);
        POS_AWAIT(pinService().setPin(kPin));
        m_pins.answers = {Answer::yes};
        ConfigState& state = open();
        // Waits for the scripted yes to unlock the screen. Before that, the rows that expect a
        // lock would pass without the state doing anything.
        POS_TRY_VERIFY(!state.locked());
        state.handleApplicationState(appState);
        QCOMPARE(state.locked(), locks);
        settle();
        QCOMPARE(m_pins.calls.size(), 1);  // the entry does not open by itself
    }

    void withoutAPinTheLifecycleChangesNothing() {
        ConfigState& state = open();
        state.handleApplicationState(Qt::ApplicationSuspended);
        QVERIFY(!state.locked());
    }

    // When the vault cannot be read the state assumes that a PIN exists. Taking it for "no PIN"
    // would open the screen on a read error.
    void unreadablePinStatusLocks() {
        m_fakes.secrets->failReads = true;
        ConfigState& state = open();
        QVERIFY(state.pinEnabled());
        QVERIFY(state.locked());
        POS_TRY_COMPARE(m_pins.calls, QStringList({"verify"}));
    }

    void enablingAndDisablingThePin() {
        ConfigState& state = open();
        // The dialog for a new PIN is refused, so the switch has to fall back to off.
        m_pins.answers = {Answer::no};
        POS_AWAIT(state.setConfigurationPinEnabled(true));
        QVERIFY(!state.pinEnabled());
        QVERIFY(!state.pinBusy());

        m_pins.answers = {Answer::yes};
        POS_AWAIT(state.setConfigurationPinEnabled(true));
        QVERIFY(state.pinEnabled());
        // Turning the PIN on does not lock the screen the user is working in.
        QVERIFY(!state.locked());
        QVERIFY(POS_AWAIT(pinService().isEnabled()));

        // Change: a refused PIN asks for no new one.
        m_pins.calls.clear();
        m_pins.answers = {Answer::no};
        POS_AWAIT(state.changeConfigurationPin());
        QCOMPARE(m_pins.calls, QStringList({"verify"}));
        // The current PIN is confirmed and the new one cancelled. The calls add up from the first
        // attempt: one verify, then verify and create.
        m_pins.answers = {Answer::yes, Answer::no};
        POS_AWAIT(state.changeConfigurationPin());
        QCOMPARE(m_pins.calls, QStringList({"verify", "verify", "create"}));
        QVERIFY(!state.pinBusy());

        // Turning the PIN off asks for it first, and a refusal leaves it on in both the state and
        // the vault.
        m_pins.answers = {Answer::no};
        POS_AWAIT(state.setConfigurationPinEnabled(false));
        QVERIFY(state.pinEnabled());
        QVERIFY(POS_AWAIT(pinService().isEnabled()));
        m_pins.answers = {Answer::yes};
        POS_AWAIT(state.setConfigurationPinEnabled(false));
        QVERIFY(!state.pinEnabled());
        QVERIFY(!POS_AWAIT(pinService().isEnabled()));
        // A cancelled dialog is a normal outcome and not a failure, so the user gets no message.
        QVERIFY(m_notifications->isEmpty());
    }

    void pinBusyKeepsTheActionsFromRunningTwice() {
        ManualClock clock;
        // Installed before the dialog starts its delay, so that the delay waits for advance() and
        // not for real time.
        ScopedClock scoped(clock);
        ConfigState& state = open();
        m_pins.holdFor = 1s;
        m_pins.answers = {Answer::yes};
        // Not awaited: the coroutine starts at once and runs until the open dialog suspends it, so
        // the busy flag is already up on the next line.
        auto enabling = state.setConfigurationPinEnabled(true);
        QVERIFY(state.pinBusy());
        // Both calls must return at once while busy. If either opened a dialog of its own, a
        // second entry would appear in calls.
        POS_AWAIT(state.setConfigurationPinEnabled(true));
        POS_AWAIT(state.changeConfigurationPin());
        QCOMPARE(m_pins.calls, QStringList({"create"}));
        // Passes the one second of holdFor, which lets the dialog answer yes and store the PIN.
        clock.advance(1s);
        POS_AWAIT(std::move(enabling));
        QVERIFY(!state.pinBusy());
        QVERIFY(state.pinEnabled());
    }

    void storeFailuresEndTheBusyState() {
        // Loading: the form opens with the defaults and says why.
        store(storedFields());
        m_fakes.preferences->failReads = true;
        ConfigState& loading = open();
        QVERIFY(!loading.loading());
        QCOMPARE(lastNotification(), u"Exception: Não foi possível ler as preferências.");
        QCOMPARE(loading.servers().activeId(), u"api_1");

        // Saving: the form stays, the save can be tried again.
        m_fakes.preferences->failReads = false;
        // A new state with new spies, loaded properly this time; the earlier reference must not be
        // used after this.
        ConfigState& state = open();
        m_fakes.preferences->failWrites = true;
        POS_AWAIT(state.save());
        QVERIFY(!state.saving());
        QCOMPARE(m_leaves->count(), 0);
        QCOMPARE(lastNotification(), u"Exception: Não foi possível gravar as preferências.");
        // The language is applied after a successful write, so a failed save leaves the
        // application's language as it was.
        QCOMPARE(PosLocaleController::configuredCode(), std::nullopt);
        m_fakes.preferences->failWrites = false;
        POS_AWAIT(state.save());
        QCOMPARE(m_leaves->count(), 1);
    }

    void pinFailuresEndTheBusyState() {
        POS_AWAIT(pinService().setPin(kPin));
        m_pins.answers = {Answer::yes};
        ConfigState& state = open();
        // The screen is unlocked by the first answer before the vault is made to fail, so the
        // failure hits the removal and not the loading.
        POS_TRY_VERIFY(!state.locked());

        // Removing the PIN fails in the vault: the PIN stays on, the switch free.
        m_fakes.secrets->failWrites = true;
        // The PIN is confirmed, which takes the call as far as the removal that then fails.
        m_pins.answers = {Answer::yes};
        POS_AWAIT(state.setConfigurationPinEnabled(false));
        QVERIFY(!state.pinBusy());
        QVERIFY(state.pinEnabled());
        QVERIFY(lastNotification().startsWith("Exception: "));

        // A dialog that cannot open.
        m_notifications->clear();
        m_pins.answers = {Answer::fails};
        POS_AWAIT(state.changeConfigurationPin());
        QVERIFY(!state.pinBusy());
        QCOMPARE(lastNotification(), u"Bad state: O ecrã do PIN não está aberto numa janela.");
        // The same failure through the other action: a dialog that throws counts as no
        // confirmation, and the PIN stays on.
        m_pins.answers = {Answer::fails};
        POS_AWAIT(state.setConfigurationPinEnabled(false));
        QVERIFY(!state.pinBusy());
        QVERIFY(state.pinEnabled());
    }

    void pairedPrinters() {
        ConfigState& state = open();
        QCOMPARE(m_fakes.printers->calls, 1);
        // Choosing the IP link needs no printer list, so the count stays at 1.
        POS_AWAIT(state.setPrinterType(PrinterType::ip));
        QCOMPARE(m_fakes.printers->calls, 1);
        m_fakes.printers->printers = {{"Sala", "00:11:22:33:44:55"}};
        POS_AWAIT(state.setPrinterType(PrinterType::bluetooth));
        QCOMPARE(state.pairedPrinters(), m_fakes.printers->printers);

        m_fakes.printers->fail = true;
        // Has to be registered before the call that logs. The test also fails if the warning does
        // not come.
        QTest::ignoreMessage(
            QtWarningMsg, "settings: Exception: Não foi possível listar impressoras emparelhadas.");
        POS_AWAIT(state.loadPairedPrinters());
        QVERIFY(!state.printersLoading());
        // A failed listing keeps the printers found before, so the user can still choose one.
        QCOMPARE(state.pairedPrinters(), QList<PairedPrinter>({{"Sala", "00:11:22:33:44:55"}}));
        // The user sees a plain sentence, without the "Exception:" that goes to the log.
        QCOMPARE(lastNotification(), u"Não foi possível listar impressoras emparelhadas");
    }
};

QTEST_MAIN(TestConfigState)
#include "tst_config_state.moc"
