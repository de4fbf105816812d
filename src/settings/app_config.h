#pragma once

#include "foundation/ordered_json.h"
#include "settings/ai_mode.h"
#include "settings/ai_model_profile.h"
#include "settings/ai_resource.h"
#include "settings/api_configuration.h"
#include "settings/biometric_login_mode.h"
#include "settings/pos_terminal.h"
#include "settings/printer_paper_size.h"
#include "settings/printer_type.h"
#include "settings/response_mode.h"
#include "settings/test_country.h"
#include "settings/voice_input_mode.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The terminal's whole persisted configuration. Immutable: a change gives a
// new record (copyWith, useApi, or a new one built from Fields) that is saved
// whole through ConfigService.
class AppConfig {
  public:
    // Every field, in stored order; the initial values are the reading defaults.
    struct Fields {
        QString server;
        bool useHttps = true;
        bool showUpdates = true;
        bool allowBiometricLogin = true;
        BiometricLoginMode biometricLoginMode = BiometricLoginMode::button;
        TestCountry testCountry = TestCountry::automatic;
        QList<ApiConfiguration> apiConfigurations;
        QString activeApiId;
        PrinterType printerType = PrinterType::bluetooth;
        PrinterPaperSize printerPaperSize = PrinterPaperSize::mm58;
        std::optional<QString> bluetoothPrinterName;
        std::optional<QString> bluetoothPrinterMac;
        std::optional<QString> printerIp;
        PosTerminal terminal = PosTerminal::restaurante;
        AiMode aiMode = AiMode::devuz;
        AiModelProfile aiModelProfile = AiModelProfile::rapido;
        QString speechLocale = QStringLiteral("pt-PT");
        AiResource aiResource = AiResource::googleSpeech;
        VoiceInputMode inputMode = VoiceInputMode::button;
        ResponseMode responseMode = ResponseMode::voiceAndText;
        std::optional<QString> ttsVoiceName;
        std::optional<QString> ttsVoiceLocale;

        bool operator==(const Fields&) const = default;
    };

    // What copyWith replaces; an unset member keeps the record's value.
    struct ServerChange {
        std::optional<QString> activeApiId = std::nullopt;
        std::optional<QList<ApiConfiguration>> apiConfigurations = std::nullopt;
        std::optional<QString> server = std::nullopt;
        std::optional<bool> useHttps = std::nullopt;
    };

    // Stores every field unchanged.
    explicit AppConfig(Fields fields);

    // A stored record; never fails: missing, null and wrong-typed members take
    // their defaults, and the server list is never empty.
    static AppConfig fromJson(const QJsonObject& json);
    // The stored form: 23 members in their fixed order.
    OrderedJsonObject toJson() const;

    // The given server fields replaced; the language normalised.
    AppConfig copyWith(const ServerChange& change) const;
    // The entry with that id (else the active one) made active, over the
    // normalised server list.
    AppConfig useApi(const QString& id) const;

    // The entries with a server, normalised; a single entry from the record's
    // own server when none has one.
    QList<ApiConfiguration> normalizedApiConfigurations() const;
    ApiConfiguration activeApi() const;
    QString apiUrl() const;
    // A server to call and an address for the chosen printer link.
    bool isComplete() const;
    QString normalizedConfiguredLocale() const;

    const Fields& fields() const { return m_fields; }
    const QString& server() const { return m_fields.server; }
    bool useHttps() const { return m_fields.useHttps; }
    bool showUpdates() const { return m_fields.showUpdates; }
    bool allowBiometricLogin() const { return m_fields.allowBiometricLogin; }
    BiometricLoginMode biometricLoginMode() const { return m_fields.biometricLoginMode; }
    TestCountry testCountry() const { return m_fields.testCountry; }
    const QList<ApiConfiguration>& apiConfigurations() const { return m_fields.apiConfigurations; }
    const QString& activeApiId() const { return m_fields.activeApiId; }
    PrinterType printerType() const { return m_fields.printerType; }
    PrinterPaperSize printerPaperSize() const { return m_fields.printerPaperSize; }
    const std::optional<QString>& bluetoothPrinterName() const {
        return m_fields.bluetoothPrinterName;
    }
    const std::optional<QString>& bluetoothPrinterMac() const {
        return m_fields.bluetoothPrinterMac;
    }
    const std::optional<QString>& printerIp() const { return m_fields.printerIp; }
    PosTerminal terminal() const { return m_fields.terminal; }
    AiMode aiMode() const { return m_fields.aiMode; }
    AiModelProfile aiModelProfile() const { return m_fields.aiModelProfile; }
    const QString& speechLocale() const { return m_fields.speechLocale; }
    AiResource aiResource() const { return m_fields.aiResource; }
    VoiceInputMode inputMode() const { return m_fields.inputMode; }
    ResponseMode responseMode() const { return m_fields.responseMode; }
    const std::optional<QString>& ttsVoiceName() const { return m_fields.ttsVoiceName; }
    const std::optional<QString>& ttsVoiceLocale() const { return m_fields.ttsVoiceLocale; }

    bool operator==(const AppConfig&) const = default;

  private:
    Fields m_fields;
};
