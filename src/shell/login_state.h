#pragma once

#include "client/soap_transport.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "settings/api_configuration.h"
#include "settings/config_service.h"
#include "settings/credential_store.h"
#include "settings/global_data.h"
#include "shell/app_update_service.h"
#include "shell/biometric_login_service.h"
#include "shell/client_identity_service.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Everything the sign-in screen knows and does: the form filled from the
// remembered pair of the active server, the server switch, the demo access,
// the Access request and its outcome. The view draws from it and hands every
// intent back. Its tasks never throw: every failure becomes a notification.
class LoginState : public ScreenState {
    Q_OBJECT

  public:
    enum class Destination { settings, sessionStart };

    struct Dependencies {
        std::shared_ptr<PreferenceStore> preferences;
        std::shared_ptr<SecureStore> secrets;
        std::shared_ptr<BiometricLoginService> biometric;
        // The country code of the device's primary locale ("PT", "BR"); may be empty.
        std::function<QString()> deviceCountry;
        // Where the Access request goes; none: SharedFunctions over these preferences.
        std::shared_ptr<const SoapTransport> transport;

        // The application's preferences and vault, this build's biometric check,
        // the system locale and the real transport.
        static Dependencies defaults();
    };

    static const QString kBiometricEnabledKey;

    explicit LoginState(Dependencies dependencies, QObject* parent = nullptr);

    // Fills the form from storage.
    QCoro::Task<> start();
    QCoro::Task<> checkForUpdates();

    const QString& username() const { return m_username; }
    const QString& password() const { return m_password; }
    // What the user typed; a remembered password stays masked while any of it is left.
    void setUsername(const QString& text);
    void setPassword(const QString& text);
    bool passwordHidden() const { return m_passwordHidden; }
    bool canRevealPassword() const { return !m_passwordRemembered; }
    void togglePasswordHidden();

    bool loaded() const { return m_loaded; }
    bool demoCardUsed() const { return m_demoCardUsed; }
    bool biometricAvailable() const { return m_biometricAvailable; }
    const QList<ApiConfiguration>& servers() const { return m_servers; }
    const std::optional<QString>& selectedServerId() const { return m_selectedServerId; }
    bool showsServerPicker() const { return m_servers.size() >= 2; }

    // Makes another saved server active and shows its remembered pair.
    QCoro::Task<> selectServer(QString id);
    // Puts the demo pair in the form; nothing is sent.
    void useDemoCard();
    // Signs in with the form's trimmed pair.
    QCoro::Task<> signIn();
    // Signs in with the remembered pair once the biometric check passes.
    QCoro::Task<> signInWithFinger();

    // The session of the last successful sign-in.
    const std::optional<GlobalData>& session() const { return m_session; }

    // The sign-in shows the server error for any failure of its own.
    QString genericFailureText() const override;

  signals:
    // A sign-in succeeded: the view puts the destination in its place.
    void signedIn(LoginState::Destination destination);

  private:
    QCoro::Task<> loadLogin();
    QCoro::Task<> logarComCredenciais(QString username, QString password);
    QCoro::Task<> attempt(QString username, QString password);

    ConfigService m_configService;
    CredentialStore m_credentials;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<BiometricLoginService> m_biometric;
    std::function<QString()> m_deviceCountry;
    std::shared_ptr<const SoapTransport> m_transport;
    AppUpdateService m_updates;
    ClientIdentityService m_identity;

    QString m_username;
    QString m_password;
    bool m_passwordRemembered = false;
    bool m_demoCardUsed = false;
    bool m_passwordHidden = true;
    bool m_loaded = false;
    bool m_biometricAvailable = false;
    bool m_automaticBiometricTried = false;
    QList<ApiConfiguration> m_servers;
    std::optional<QString> m_selectedServerId;
    std::optional<GlobalData> m_session;
};
