/*
 * Keeps the settings form's working copy in memory and moves it between the preference store and
 * the screen. loadConfig fills the members through apply, the setters change them as the user
 * edits, and save runs validate, builds an AppConfig with edited and writes it, so an edit reaches
 * the store only through save. The PIN actions are separate and take effect at once through the
 * PIN service. Loading, saving and the dialogs are coroutines that can outlast the screen, so
 * after an await they test an AliveGuard before writing members, and busy flags stop a second run
 * of the same action.
 */
#include "shell/config_state.h"

#include "foundation/edge_runner.h"
#include "foundation/pos_exception.h"
#include "i18n/pos_locale_catalog.h"
#include "i18n/pos_locale_controller.h"
#include "platform/bluez_printer_directory.h"
#include "platform/keychain_secure_store.h"
#include "platform/settings_preference_store.h"
#include "shell/login_rules.h"
#include "shell/speech_module.h"
#include "shell/voice_preview.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>

ConfigState::Dependencies ConfigState::Dependencies::defaults() {
    Dependencies dependencies;
    dependencies.preferences = std::make_shared<SettingsPreferenceStore>();
    dependencies.secrets =
        std::make_shared<KeychainSecureStore>(QCoreApplication::applicationName());
    dependencies.printers = std::make_shared<BluezPrinterDirectory>();
    dependencies.speech = SpeechModule::engine();
    // Takes the territory from the system locale, not from a position: a device set to en_GB
    // yields "GB".
    dependencies.deviceCountry = [] {
        return QLocale::territoryToCode(QLocale::system().territory());
    };
    return dependencies;
}

// The preference store is copied rather than moved because the config service and the PIN service
// share it; the printer directory, country function, prompts and speech engine have a single user
// here and are moved.
ConfigState::ConfigState(Dependencies dependencies, PinPrompts prompts, QObject* parent)
    : ScreenState(parent),
      m_configService(dependencies.preferences),
      m_pinService(dependencies.preferences, dependencies.secrets),
      m_printerDirectory(std::move(dependencies.printers)),
      m_deviceCountry(std::move(dependencies.deviceCountry)),
      m_prompts(std::move(prompts)),
      m_voices(new VoicePreview(std::move(dependencies.speech), this)) {
    // Voice changes are passed on as this object's own change signal, so a screen needs to listen
    // to one source only.
    connect(m_voices, &VoicePreview::changed, this, &ConfigState::changed);
    connect(m_voices, &VoicePreview::previewFailed, this,
            [this] { notify(text().config(QStringLiteral("voiceError"))); });
    connect(m_voices, &VoicePreview::voiceMissing, this,
            [this] { notify(text().config(QStringLiteral("voiceMissing"))); });
    // Gives the voice list the initial language, so both agree even if no configuration is ever
    // applied.
    m_voices->setLanguageCode(m_languageCode);
}

// Built from the language selected in the form, so messages and PIN dialogs use a newly picked
// language before it is saved.
PosText ConfigState::text() const {
    return PosText::fromCode(m_languageCode);
}

QString ConfigState::genericFailureText() const {
    return text().serverError();
}

// Reads the configuration and the PIN state first and shows them together, then fetches voices and
// printers, which may arrive later. The two reads fail separately: a failed configuration read
// leaves the defaults and a message, while a failed PIN read locks the form.
QCoro::Task<> ConfigState::loadConfig() {
    const AliveGuard alive = aliveGuard();
    // Copies held by the coroutine itself, so the awaited calls do not run on members of an object
    // that may be destroyed meanwhile.
    const ConfigService configService = m_configService;
    const ConfigurationPinService pinService = m_pinService;

    std::optional<AppConfig> config;
    QString loadFailure;
    try {
        config = co_await configService.load();
    } catch (const std::exception& error) {
        loadFailure = userTextOf(error);
    }
    bool pinEnabled = true;
    try {
        pinEnabled = co_await pinService.isEnabled();
    } catch (const std::exception&) {
        // Unreadable PIN state locks: the PIN entry then shows the failure.
        pinEnabled = true;
    }
    if (!alive) {
        co_return;
    }
    // The fields are filled and the lock is set before m_loading is cleared and the screen is
    // told, so the form never appears unlocked for a moment when a PIN is set.
    apply(config);
    m_pinEnabled = pinEnabled;
    m_unlocked = !pinEnabled;
    m_loading = false;
    update();
    if (!loadFailure.isEmpty()) {
        notify(loadFailure);
    }
    if (pinEnabled) {
        // Once the locked view is on screen.
        QTimer::singleShot(0, this, [this] {
            // The timer is bound to this object, but the unlock it starts can still outlast it, so
            // the failure handler carries its own guard.
            EdgeRunner::start(unlockConfiguration(),
                              [this, alive = aliveGuard()](const QString& text) {
                                  if (alive) {
                                      notify(text);
                                  }
                              });
        });
    }

    // Comes after apply, so the voice list already has the stored language and chosen voice when
    // it loads.
    co_await m_voices->loadVoices();
    if (!alive) {
        co_return;
    }
    if (m_printerType == PrinterType::bluetooth) {
        co_await loadPairedPrinters();
    }
}

// Copies a loaded configuration into the form's members. Without one, only the test country and
// the server list are set, and the other members keep the values they already have.
void ConfigState::apply(const std::optional<AppConfig>& config) {
    if (!config) {
        // A missing country function is allowed and is passed on as no country.
        const std::optional<QString> country =
            m_deviceCountry ? std::optional<QString>(m_deviceCountry()) : std::nullopt;
        m_testCountry = resolveTestCountry(TestCountry::automatic, country);
        m_servers.loadDefault();
        return;
    }
    m_servers.load(config->normalizedApiConfigurations(), config->activeApi().id());
    m_printerIp = config->printerIp().value_or(QString());
    m_showUpdates = config->showUpdates();
    m_allowBiometricLogin = config->allowBiometricLogin();
    m_biometricLoginMode = config->biometricLoginMode();
    m_testCountry = config->testCountry();
    m_printerType = config->printerType();
    m_paperSize = config->printerPaperSize();
    m_bluetoothAddress = config->bluetoothPrinterMac();
    // Kept apart from the editable address so that edited can tell whether the printer is still
    // the stored one.
    m_loadedBluetoothName = config->bluetoothPrinterName();
    m_loadedBluetoothAddress = config->bluetoothPrinterMac();
    m_terminal = config->terminal();
    m_aiMode = config->aiMode();
    m_modelProfile = config->aiModelProfile();
    // The normalized code is what the form holds, so the next save writes it back in place of the
    // stored spelling.
    m_languageCode = PosLocaleCatalog::normalizeVisibleConfiguredCode(
        PosLocaleCatalog::normalizeConfiguredCode(config->speechLocale()));
    m_aiResource = config->aiResource();
    m_inputMode = config->inputMode();
    m_responseMode = config->responseMode();
    m_voices->setLanguageCode(m_languageCode);
    m_voices->setChosenVoice(config->ttsVoiceName(), config->ttsVoiceLocale());
    // Has to follow the response mode and the resource set above, since the effective resource is
    // worked out from both.
    syncVoiceModes();
}

// Starts from an empty error set, so corrected fields lose their mark. The entries are text keys,
// not finished messages. Printer fields count only for the selected type: an IP of two spaces
// gives printerIpRequired when the type is ip and passes for any other type.
bool ConfigState::validate() {
    m_errors = {};
    m_errors.apiName = ServerListModel::validateDescription(m_servers.name());
    m_errors.apiServer = ServerListModel::validateServer(m_servers.server());
    if (m_printerType == PrinterType::ip && m_printerIp.trimmed().isEmpty()) {
        m_errors.printerIp = QStringLiteral("printerIpRequired");
    }
    const bool hasBluetoothAddress = m_bluetoothAddress && !m_bluetoothAddress->trimmed().isEmpty();
    if (m_printerType == PrinterType::bluetooth && !hasBluetoothAddress) {
        m_errors.bluetoothPrinter = QStringLiteral("selectBluetooth");
    }
    return !m_errors.any();
}

// Builds the configuration to store from the current members without changing them.
AppConfig ConfigState::edited() const {
    const QList<ApiConfiguration> list = m_servers.updatedApiConfigurations();
    // Looked up in the same list that is stored, so the active id, server and HTTPS flag describe
    // an entry of that list.
    const ApiConfiguration active = m_servers.activeEntry(list);

    std::optional<QString> printerName;
    for (const PairedPrinter& printer : m_pairedPrinters) {
        if (m_bluetoothAddress && printer.address == *m_bluetoothAddress) {
            printerName = printer.name;
            break;
        }
    }
    // Example: if the stored address is A and the list is empty, A keeps its stored name; if the
    // address was changed to B and B is not listed, the name stays empty rather than taking A's.
    if (!printerName && m_bluetoothAddress == m_loadedBluetoothAddress) {
        // A stored printer that is not listed now (Bluetooth off) keeps its name.
        printerName = m_loadedBluetoothName;
    }

    AppConfig::Fields fields;
    fields.server = active.server();
    fields.useHttps = active.useHttps();
    fields.showUpdates = m_showUpdates;
    fields.allowBiometricLogin = m_allowBiometricLogin;
    fields.biometricLoginMode = m_biometricLoginMode;
    fields.testCountry = m_testCountry;
    fields.apiConfigurations = list;
    fields.activeApiId = active.id();
    fields.printerType = m_printerType;
    fields.printerPaperSize = m_paperSize;
    fields.bluetoothPrinterName = printerName;
    fields.bluetoothPrinterMac = m_bluetoothAddress;
    fields.printerIp = m_printerIp.trimmed();
    fields.terminal = m_terminal;
    fields.aiMode = m_aiMode;
    fields.aiModelProfile = m_modelProfile;
    fields.speechLocale = m_languageCode;
    // The effective values are stored, not the raw members, because a loaded configuration may
    // hold a combination the response mode rules out.
    fields.aiResource = effectiveAiResource();
    fields.inputMode = effectiveInputMode();
    fields.responseMode = m_responseMode;
    fields.ttsVoiceName = m_voices->chosenVoiceName();
    fields.ttsVoiceLocale = m_voices->chosenVoiceLocale();
    return AppConfig(std::move(fields));
}

QCoro::Task<> ConfigState::save() {
    if (m_loading || m_saving) {
        co_return;
    }
    const bool valid = validate();
    // Shows the error marks before checksFailed is emitted, so a listener can already find the
    // first marked field. It also clears old marks when the check passes.
    update();
    if (!valid) {
        emit checksFailed();
        co_return;
    }
    // A snapshot: edits made while the write is running are not part of it.
    const AppConfig config = edited();
    if (!config.isComplete()) {
        notify(text().config(QStringLiteral("requiredConfig")));
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    const ConfigService configService = m_configService;
    const QString languageCode = m_languageCode;
    m_saving = true;
    update();
    try {
        co_await configService.save(config);
    } catch (const std::exception& error) {
        if (alive) {
            m_saving = false;
            update();
            notify(userTextOf(error));
        }
        co_return;
    }
    // Runs before the guard is tested because the language belongs to the whole application: once
    // the write has succeeded it applies even if this screen is gone. It uses the local copy for
    // that reason, and a failed write never gets here.
    PosLocaleController::useConfiguredCode(languageCode);
    if (!alive) {
        co_return;
    }
    m_saving = false;
    update();
    emit leaveToSignIn();
}

// Asks for the PIN and lifts the lock on a correct entry. A cancelled dialog leaves the form
// locked without a message, and a failure leaves it locked with one.
QCoro::Task<> ConfigState::unlockConfiguration() {
    if (!locked() || m_unlockOpen) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    // Keeps a second request from opening another dialog on top; it is cleared on success, cancel
    // and failure alike so that a new attempt is possible.
    m_unlockOpen = true;
    bool answer = false;
    QString failure;
    try {
        QCoro::Task<bool> dialog = m_prompts.verify(m_pinService, text());
        answer = co_await std::move(dialog);
    } catch (const std::exception& error) {
        failure = userTextOf(error);
    }
    if (!alive) {
        co_return;
    }
    m_unlockOpen = false;
    if (!failure.isEmpty()) {
        notify(failure);
        co_return;
    }
    if (answer) {
        m_unlocked = true;
        update();
    }
}

QCoro::Task<> ConfigState::setConfigurationPinEnabled(bool enabled) {
    if (m_pinBusy) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    const ConfigurationPinService pinService = m_pinService;
    m_pinBusy = true;
    update();
    try {
        if (enabled) {
            QCoro::Task<bool> dialog = m_prompts.create(pinService, text());
            const bool created = co_await std::move(dialog);
            if (!alive) {
                co_return;
            }
            // A cancelled creation returns false, so the PIN stays off.
            m_pinEnabled = created;
        } else {
            QCoro::Task<bool> dialog = m_prompts.verify(pinService, text());
            const bool verified = co_await std::move(dialog);
            if (!alive) {
                co_return;
            }
            if (verified) {
                // The flag changes only after this has finished: if disabling throws, the catch
                // below leaves m_pinEnabled true.
                co_await pinService.disable();
                if (!alive) {
                    co_return;
                }
            }
            // Verified gives false, since the PIN has just been removed; a cancelled entry gives
            // true, so the switch goes back to on.
            m_pinEnabled = !verified;
        }
    } catch (const std::exception& error) {
        // The PIN stays as it was shown.
        if (alive) {
            endPinAction(userTextOf(error));
        }
        co_return;
    }
    m_unlocked = true;
    endPinAction({});
}

// Asks for the current PIN before offering a new one. The result of the creation is not needed,
// because a PIN is set either way and m_pinEnabled stays true.
QCoro::Task<> ConfigState::changeConfigurationPin() {
    if (m_pinBusy || !m_pinEnabled) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    const ConfigurationPinService pinService = m_pinService;
    m_pinBusy = true;
    update();
    try {
        QCoro::Task<bool> entry = m_prompts.verify(pinService, text());
        const bool verified = co_await std::move(entry);
        if (!alive) {
            co_return;
        }
        if (verified) {
            // Cancelling the new PIN keeps the old one.
            QCoro::Task<bool> creation = m_prompts.create(pinService, text());
            co_await std::move(creation);
            if (!alive) {
                co_return;
            }
        }
    } catch (const std::exception& error) {
        if (alive) {
            endPinAction(userTextOf(error));
        }
        co_return;
    }
    endPinAction({});
}

QCoro::Task<> ConfigState::loadPairedPrinters() {
    if (m_printersLoading) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    const std::shared_ptr<BluetoothPrinterDirectory> directory = m_printerDirectory;
    m_printersLoading = true;
    update();
    // Empty means the query failed, which differs from a successful query that found no printers:
    // the first keeps the previous list, the second replaces it with an empty one.
    std::optional<QList<PairedPrinter>> printers;
    try {
        printers = co_await directory->pairedPrinters();
    } catch (const std::exception& error) {
        // The detail goes to the log, while the user gets a general message in the form's
        // language.
        qWarning("settings: %s", qPrintable(userTextOf(error)));
    }
    if (!alive) {
        co_return;
    }
    m_printersLoading = false;
    if (printers) {
        m_pairedPrinters = *printers;
    }
    update();
    if (!printers) {
        notify(text().config(QStringLiteral("printerListError")));
    }
}

// Shared end of both PIN actions; the busy flag is cleared before a failure is shown, so the
// controls are usable again by then. An empty text means there is nothing to report.
void ConfigState::endPinAction(const QString& failure) {
    m_pinBusy = false;
    update();
    if (!failure.isEmpty()) {
        notify(failure);
    }
}

void ConfigState::handleApplicationState(Qt::ApplicationState state) {
    if (!m_pinEnabled) {
        return;
    }
    // Merely losing focus (inactive) does not lock. Only the lock flag changes, so unsaved edits
    // are still there after the PIN is entered.
    if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) {
        m_unlocked = false;
        update();
    }
}

void ConfigState::setApiName(const QString& text) {
    m_servers.setName(text);
    update();
}

void ConfigState::setApiServer(const QString& text) {
    m_servers.setServer(text);
    update();
}

void ConfigState::selectApi(const QString& id) {
    // An empty id means no choice, and the current server stays active.
    if (id.isEmpty()) {
        return;
    }
    m_servers.selectApi(id);
    update();
}

void ConfigState::addApi() {
    m_servers.addApi();
    update();
}

void ConfigState::deleteActiveApi() {
    if (const std::optional<QString>& id = m_servers.activeId()) {
        m_servers.deleteApi(*id);
        update();
    }
}

void ConfigState::setTestCountry(TestCountry country) {
    m_testCountry = country;
    update();
}

QCoro::Task<> ConfigState::setPrinterType(PrinterType type) {
    m_printerType = type;
    update();
    if (type == PrinterType::bluetooth) {
        // Fetched again each time Bluetooth is chosen, unless a query is already running.
        co_await loadPairedPrinters();
    }
}

void ConfigState::setPaperSize(PrinterPaperSize size) {
    m_paperSize = size;
    update();
}

void ConfigState::setBluetoothPrinterAddress(const QString& address) {
    // An empty choice does not erase the address, so a stored printer that is not listed survives.
    if (address.isEmpty()) {
        return;
    }
    m_bluetoothAddress = address;
    update();
}

void ConfigState::setPrinterIp(const QString& text) {
    m_printerIp = text;
    update();
}

// Text-only answers force dider whatever resource is held in the member.
AiResource ConfigState::effectiveAiResource() const {
    return m_responseMode == ResponseMode::textOnly ? AiResource::dider : m_aiResource;
}

// Follows from the effective resource: with textOnly the resource becomes dider and the input mode
// therefore button, even if m_inputMode holds something else.
VoiceInputMode ConfigState::effectiveInputMode() const {
    return effectiveAiResource() == AiResource::dider ? VoiceInputMode::button : m_inputMode;
}

void ConfigState::setAiResource(AiResource resource) {
    if (!resourceEditable()) {
        return;
    }
    m_aiResource = resource;
    // Overwrites the input mode for good: choosing another resource later leaves it on button
    // until the user changes it.
    if (resource == AiResource::dider) {
        m_inputMode = VoiceInputMode::button;
    }
    syncVoiceModes();
    update();
}

void ConfigState::setInputMode(VoiceInputMode mode) {
    if (!inputModeEditable()) {
        return;
    }
    m_inputMode = mode;
    update();
}

void ConfigState::setResponseMode(ResponseMode mode) {
    m_responseMode = mode;
    // The earlier resource and input mode are not remembered, so switching to textOnly and back
    // leaves dider and button selected.
    if (mode == ResponseMode::textOnly) {
        m_aiResource = AiResource::dider;
        m_inputMode = VoiceInputMode::button;
    }
    syncVoiceModes();
    update();
}

void ConfigState::setModelProfile(AiModelProfile profile) {
    m_modelProfile = profile;
    update();
}

QCoro::Task<> ConfigState::setLanguageCode(QString code) {
    // Choosing the current language again does nothing, which avoids a needless retranslation and
    // voice reload.
    if (code.isEmpty() || code == m_languageCode) {
        co_return;
    }
    m_languageCode = code;
    m_voices->setLanguageCode(code);
    update();
    // The whole application follows at once; the stored language changes only on save.
    const AliveGuard alive = aliveGuard();
    // Listeners across the application may react to this at once, so the guard taken before it is
    // tested again before m_voices is used.
    PosLocaleController::useConfiguredCode(code);
    if (alive) {
        co_await m_voices->loadVoices(true);
    }
}

void ConfigState::selectVoice(const QString& id) {
    // No update() here; the screen hears of it through the changed signal of m_voices, connected
    // in the constructor.
    m_voices->selectVoice(id);
}

QCoro::Task<> ConfigState::previewVoice() {
    co_await m_voices->previewVoice();
}

void ConfigState::setTerminal(PosTerminal terminal) {
    m_terminal = terminal;
    update();
}

void ConfigState::setAllowBiometricLogin(bool allow) {
    m_allowBiometricLogin = allow;
    update();
}

void ConfigState::setBiometricLoginMode(BiometricLoginMode mode) {
    m_biometricLoginMode = mode;
    update();
}

void ConfigState::setShowUpdates(bool show) {
    m_showUpdates = show;
    update();
}

// Call this after changing the response mode or the resource. It passes the effective resource, so
// voice handling and the saved configuration follow the same rule.
void ConfigState::syncVoiceModes() {
    m_voices->setAssistantModes(m_responseMode, effectiveAiResource());
}
