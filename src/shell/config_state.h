#pragma once

#include "i18n/pos_text.h"
#include "platform/bluetooth_printer_directory.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "settings/app_config.h"
#include "settings/config_service.h"
#include "shell/configuration_pin_service.h"
#include "shell/server_list_model.h"
#include "shell/speech_engine.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class VoicePreview;

// Everything the settings screen knows and does: the configuration being
// edited, the PIN lock, the paired printers, the voices, the checks and the
// save. The view draws from it and hands every intent back. Its tasks never
// throw: a failure ends the busy state it started and becomes a notification.
class ConfigState : public ScreenState {
    Q_OBJECT

  public:
    struct Dependencies {
        std::shared_ptr<PreferenceStore> preferences;
        std::shared_ptr<SecureStore> secrets;
        std::shared_ptr<BluetoothPrinterDirectory> printers;
        std::shared_ptr<SpeechEngine> speech;
        // The country code of the device's locale ("PT", "BR"); may be empty.
        std::function<QString()> deviceCountry;

        // The application's preferences and vault, BlueZ, the toolkit's speech
        // engine and the system locale.
        static Dependencies defaults();
    };

    // Opens a PIN dialog over the screen; true only when it closed with true.
    using PinPrompt = std::function<QCoro::Task<bool>(ConfigurationPinService, PosText)>;
    struct PinPrompts {
        PinPrompt verify;
        PinPrompt create;
    };

    // The key of the settings text under each field that a save refused.
    struct FieldErrors {
        std::optional<QString> apiName;
        std::optional<QString> apiServer;
        std::optional<QString> printerIp;
        std::optional<QString> bluetoothPrinter;

        bool any() const { return apiName || apiServer || printerIp || bluetoothPrinter; }
    };

    ConfigState(Dependencies dependencies, PinPrompts prompts, QObject* parent = nullptr);

    // Fills the form from storage, then lists the voices and the paired printers.
    QCoro::Task<> loadConfig();
    // Checks the form and stores the configuration; leaveToSignIn() follows a save.
    QCoro::Task<> save();
    QCoro::Task<> unlockConfiguration();
    QCoro::Task<> setConfigurationPinEnabled(bool enabled);
    QCoro::Task<> changeConfigurationPin();
    QCoro::Task<> loadPairedPrinters();
    // Locks again when the application leaves the foreground.
    void handleApplicationState(Qt::ApplicationState state);

    // The texts of the language being edited.
    PosText text() const;
    // The server error in the language being edited.
    QString genericFailureText() const override;

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool pinEnabled() const { return m_pinEnabled; }
    bool unlocked() const { return m_unlocked; }
    bool pinBusy() const { return m_pinBusy; }
    bool locked() const { return m_pinEnabled && !m_unlocked; }
    const FieldErrors& fieldErrors() const { return m_errors; }

    const ServerListModel& servers() const { return m_servers; }
    void setApiName(const QString& text);
    void setApiServer(const QString& text);
    void selectApi(const QString& id);
    void addApi();
    void deleteActiveApi();

    TestCountry testCountry() const { return m_testCountry; }
    void setTestCountry(TestCountry country);

    PrinterType printerType() const { return m_printerType; }
    // Choosing Bluetooth lists the paired printers again.
    QCoro::Task<> setPrinterType(PrinterType type);
    PrinterPaperSize paperSize() const { return m_paperSize; }
    void setPaperSize(PrinterPaperSize size);
    const std::optional<QString>& bluetoothPrinterAddress() const { return m_bluetoothAddress; }
    void setBluetoothPrinterAddress(const QString& address);
    const QList<PairedPrinter>& pairedPrinters() const { return m_pairedPrinters; }
    bool printersLoading() const { return m_printersLoading; }
    const QString& printerIp() const { return m_printerIp; }
    void setPrinterIp(const QString& text);

    AiResource aiResource() const { return m_aiResource; }
    // dider when the answers are text only, else the chosen resource.
    AiResource effectiveAiResource() const;
    void setAiResource(AiResource resource);
    VoiceInputMode inputMode() const { return m_inputMode; }
    // button with dider, else the chosen mode.
    VoiceInputMode effectiveInputMode() const;
    void setInputMode(VoiceInputMode mode);
    bool resourceEditable() const { return m_responseMode != ResponseMode::textOnly; }
    bool inputModeEditable() const {
        return resourceEditable() && effectiveAiResource() != AiResource::dider;
    }
    ResponseMode responseMode() const { return m_responseMode; }
    void setResponseMode(ResponseMode mode);
    AiModelProfile modelProfile() const { return m_modelProfile; }
    void setModelProfile(AiModelProfile profile);

    const QString& languageCode() const { return m_languageCode; }
    // Another language changes the whole application at once and lists its voices.
    QCoro::Task<> setLanguageCode(QString code);
    const VoicePreview& voices() const { return *m_voices; }
    void selectVoice(const QString& id);
    QCoro::Task<> previewVoice();

    PosTerminal terminal() const { return m_terminal; }
    void setTerminal(PosTerminal terminal);
    bool allowBiometricLogin() const { return m_allowBiometricLogin; }
    void setAllowBiometricLogin(bool allow);
    BiometricLoginMode biometricLoginMode() const { return m_biometricLoginMode; }
    void setBiometricLoginMode(BiometricLoginMode mode);
    bool showUpdates() const { return m_showUpdates; }
    void setShowUpdates(bool show);

  signals:
    // The configuration is stored: a new sign-in takes the whole stack.
    void leaveToSignIn();
    // A save stopped at the checks; fieldErrors() says where.
    void checksFailed();

  private:
    void apply(const std::optional<AppConfig>& config);
    bool validate();
    AppConfig edited() const;
    void syncVoiceModes();
    // PIN busy off; a failure is shown.
    void endPinAction(const QString& failure);

    ConfigService m_configService;
    ConfigurationPinService m_pinService;
    std::shared_ptr<BluetoothPrinterDirectory> m_printerDirectory;
    std::function<QString()> m_deviceCountry;
    PinPrompts m_prompts;
    VoicePreview* m_voices;

    ServerListModel m_servers;
    QString m_printerIp;
    bool m_showUpdates = true;
    bool m_allowBiometricLogin = true;
    BiometricLoginMode m_biometricLoginMode = BiometricLoginMode::button;
    bool m_pinEnabled = false;
    bool m_unlocked = false;
    bool m_pinBusy = false;
    bool m_unlockOpen = false;
    TestCountry m_testCountry = TestCountry::automatic;
    PrinterType m_printerType = PrinterType::bluetooth;
    PrinterPaperSize m_paperSize = PrinterPaperSize::mm58;
    std::optional<QString> m_bluetoothAddress;
    // The stored printer, whose name a save keeps while its address stays.
    std::optional<QString> m_loadedBluetoothName;
    std::optional<QString> m_loadedBluetoothAddress;
    QList<PairedPrinter> m_pairedPrinters;
    bool m_printersLoading = false;
    PosTerminal m_terminal = PosTerminal::restaurante;
    AiMode m_aiMode = AiMode::devuz;
    AiModelProfile m_modelProfile = AiModelProfile::rapido;
    QString m_languageCode = QStringLiteral("pt-PT");
    AiResource m_aiResource = AiResource::googleSpeech;
    VoiceInputMode m_inputMode = VoiceInputMode::button;
    ResponseMode m_responseMode = ResponseMode::voiceAndText;
    bool m_loading = true;
    bool m_saving = false;
    FieldErrors m_errors;
};
