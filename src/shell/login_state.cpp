/*
 * Fills a sign-in form from stored settings and credentials, then turns a username and password
 * into a session. start() and selectServer() both go through loadLogin(), which rewrites the form
 * and the server list; signIn() and signInWithFinger() both end in logarComCredenciais(), which
 * holds the busy state around attempt(). The object may be gone when one of these coroutines
 * resumes, so what they need later is copied to locals and an alive guard is tested before members
 * are touched again. Exceptions from loadLogin() and attempt() are caught by their callers, which
 * show one generic notification, except for an expired session.
 */
#include "shell/login_state.h"

#include "client/access_request.h"
#include "client/pos_session_expired_exception.h"
#include "client/shared_functions_transport.h"
#include "foundation/edge_runner.h"
#include "platform/keychain_secure_store.h"
#include "platform/settings_preference_store.h"
#include "settings/build_settings.h"
#include "settings/pos_access_policy.h"
#include "shell/login_rules.h"
#include "ui/frame_locale.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>

#include <utility>

// Set to true once a biometric check has passed in signInWithFinger(); loadLogin() reads it to
// decide whether the stored password goes into the form. A missing value counts as false.
const QString LoginState::kBiometricEnabledKey = QStringLiteral("biometric_login_enabled");

LoginState::Dependencies LoginState::Dependencies::defaults() {
    Dependencies dependencies;
    dependencies.preferences = std::make_shared<SettingsPreferenceStore>();
    dependencies.secrets =
        std::make_shared<KeychainSecureStore>(QCoreApplication::applicationName());
    dependencies.biometric = std::make_shared<BiometricLoginService>();
    dependencies.deviceCountry = [] {
        return QLocale::territoryToCode(QLocale::system().territory());
    };
    // The preferences must be assigned before this point: the transport's ConfigService is built
    // over the same shared store.
    dependencies.transport =
        std::make_shared<SharedFunctionsTransport>(ConfigService(dependencies.preferences));
    return dependencies;
}

// The preferences are copied rather than moved because three members are built from them. The
// fallback transport reads m_configService, which works because that member is declared before
// m_transport and is therefore initialised first.
LoginState::LoginState(Dependencies dependencies, QObject* parent)
    : ScreenState(parent),
      m_configService(dependencies.preferences),
      m_credentials(dependencies.preferences, dependencies.secrets),
      m_preferences(dependencies.preferences),
      m_biometric(std::move(dependencies.biometric)),
      m_deviceCountry(std::move(dependencies.deviceCountry)),
      m_transport(dependencies.transport
                      ? std::move(dependencies.transport)
                      : std::make_shared<SharedFunctionsTransport>(m_configService)) {}

QCoro::Task<> LoginState::start() {
    const AliveGuard alive = aliveGuard();
    bool failed = false;
    try {
        co_await loadLogin();
    } catch (...) {
        failed = true;
    }
    if (alive && failed) {
        // An empty form still leads to the demo access, the manual and the settings.
        m_loaded = true;
        emit changed();
        notify(genericFailureText());
    }
}

QCoro::Task<> LoginState::checkForUpdates() {
    const AppUpdateService updates = m_updates;
    co_await updates.checkForUpdates();
}

void LoginState::setUsername(const QString& text) {
    if (text != m_username) {
        m_username = text;
        emit changed();
    }
}

// Shortening a remembered "abcd" to "abc" keeps it masked, and so does replacing it in one step
// with other text. Only passing through an empty field lifts the mask, so a following "x" can be
// revealed.
void LoginState::setPassword(const QString& text) {
    if (text == m_password) {
        return;
    }
    m_password = text;
    if (text.isEmpty()) {
        // Nothing remembered is left in the field: what comes now is typed.
        m_passwordRemembered = false;
    }
    emit changed();
}

void LoginState::togglePasswordHidden() {
    if (canRevealPassword()) {
        m_passwordHidden = !m_passwordHidden;
        emit changed();
    }
}

void LoginState::useDemoCard() {
    const BuildSettings& build = BuildSettings::instance();
    // Makes attempt() use TestCountry::portugal in place of the configured test country.
    m_demoCardUsed = true;
    m_username = build.demoUser;
    m_password = build.demoPassword;
    m_passwordRemembered = false;
    emit changed();
}

// Gathers everything in locals and writes the members only after the last suspension. A failed
// read therefore throws with the members untouched, and changed() fires once for a consistent set.
QCoro::Task<> LoginState::loadLogin() {
    const AliveGuard alive = aliveGuard();
    const ConfigService configService = m_configService;
    const CredentialStore credentials = m_credentials;
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    const std::shared_ptr<BiometricLoginService> biometric = m_biometric;

    const std::optional<AppConfig> config = co_await configService.load();
    const QString username = co_await credentials.readUsername();
    const QString password = co_await credentials.readPassword();
    const bool flag = preferences->getBool(kBiometricEnabledKey).value_or(false);
    // Without a configuration the biometric sign-in is allowed but stays in button mode, so it
    // does not start by itself.
    const bool allowed = config ? config->allowBiometricLogin() : true;
    const BiometricLoginMode mode =
        config ? config->biometricLoginMode() : BiometricLoginMode::button;
    bool available = false;
    // The biometric service is asked only when there is a complete stored pair for it to unlock.
    if (allowed && !username.isEmpty() && !password.isEmpty()) {
        available = co_await biometric->canAuthenticate();
    }
    if (!alive) {
        co_return;
    }
    m_loaded = true;
    m_username = username;
    // With the flag set and biometrics allowed, the field stays empty and signInWithFinger() reads
    // the password from storage instead. With the flag set but biometrics not allowed, the stored
    // password fills the field as usual.
    m_password = allowed && flag ? QString() : password;
    m_passwordRemembered = !m_password.isEmpty();
    if (m_passwordRemembered) {
        m_passwordHidden = true;
    }
    m_biometricAvailable = available;
    m_servers = config ? config->normalizedApiConfigurations() : QList<ApiConfiguration>();
    m_selectedServerId = config ? std::optional(config->activeApi().id()) : std::nullopt;
    emit changed();

    // The prompt opens by itself at most once per object; loading the form again after a server
    // switch does not repeat it.
    if (flag && allowed && mode == BiometricLoginMode::automatic && available &&
        !m_automaticBiometricTried) {
        m_automaticBiometricTried = true;
        // Deferred to the event loop because selectServer() still holds the busy scope while this
        // runs, and signInWithFinger() returns at once when busy. With this as context, the call
        // is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, [this] {
            EdgeRunner::start(signInWithFinger(), [this, alive = aliveGuard()](const QString&) {
                if (alive) {
                    notify(genericFailureText());
                }
            });
        });
    }
}

QCoro::Task<> LoginState::selectServer(QString id) {
    if (id.isEmpty()) {
        co_return;
    }
    // Lives in the coroutine frame across the awaits below, so a sign-in requested during the
    // switch is turned away.
    const BusyScope scope = holdBusy();
    if (!scope) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    const ConfigService configService = m_configService;
    // The form is emptied before the first suspension, so the previous server's pair is not shown
    // beside the new selection.
    m_selectedServerId = id;
    m_username.clear();
    m_password.clear();
    m_passwordRemembered = false;
    m_biometricAvailable = false;
    emit changed();

    bool failed = false;
    try {
        // The choice must be stored before loadLogin() runs, because that takes the selected id
        // from the active API of the loaded configuration.
        co_await configService.selectApi(id);
        if (alive) {
            co_await loadLogin();
        }
    } catch (...) {
        failed = true;
    }
    if (alive && failed) {
        notify(genericFailureText());
    }
}

QCoro::Task<> LoginState::signIn() {
    if (busy()) {
        co_return;
    }
    co_await logarComCredenciais(m_username.trimmed(), m_password.trimmed());
}

// Tests busy() without holding it: logarComCredenciais() takes the scope itself and would return
// at once if it were already held.
QCoro::Task<> LoginState::signInWithFinger() {
    if (busy()) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    const CredentialStore credentials = m_credentials;
    const std::shared_ptr<BiometricLoginService> biometric = m_biometric;
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;

    // Filled only after the check passes. It carries the pair out of the try block, since
    // logarComCredenciais() reports its own failures.
    std::optional<std::pair<QString, QString>> remembered;
    bool failed = false;
    try {
        const QString username = (co_await credentials.readUsername()).trimmed();
        const QString password = co_await credentials.readPassword();
        if (!alive) {
            co_return;
        }
        if (username.isEmpty() || password.isEmpty()) {
            notify(FrameLocale::placeText().biometricMissingLogin());
            co_return;
        }
        const PosText text = FrameLocale::placeText();
        const bool passed = co_await biometric->authenticate(
            text.biometricTitle(), text.biometricSubtitle(), text.biometricCancel());
        if (!alive) {
            co_return;
        }
        if (!passed) {
            notify(FrameLocale::placeText().biometricFailed());
            co_return;
        }
        // From the next loadLogin() on, this flag keeps the password out of the form where
        // biometrics are allowed. The pair goes straight to the sign-in, so the password field is
        // cleared here too.
        preferences->setBool(kBiometricEnabledKey, true);
        m_username = username;
        m_password.clear();
        m_passwordRemembered = false;
        emit changed();
        remembered = {username, password};
    } catch (...) {
        failed = true;
    }
    if (!alive) {
        co_return;
    }
    if (failed) {
        notify(genericFailureText());
    } else if (remembered) {
        co_await logarComCredenciais(remembered->first, remembered->second);
    }
}

QCoro::Task<> LoginState::logarComCredenciais(QString username, QString password) {
    if (username.isEmpty() || password.isEmpty()) {
        notify(FrameLocale::placeText().emptyLogin());
        co_return;
    }
    // Taken after the empty check, so an incomplete form is reported without entering the busy
    // state.
    const BusyScope scope = holdBusy();
    if (!scope) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    bool failed = false;
    try {
        co_await attempt(username, password);
    } catch (const PosSessionExpiredException&) {
        // The transport has warned the user and opened a fresh sign-in.
    } catch (...) {
        failed = true;
    }
    if (alive && failed) {
        notify(genericFailureText());
    }
}

// One attempt; whatever fails from storage, in the reply or on the way to the
// next screen reaches the caller, which shows it as a server error.
QCoro::Task<> LoginState::attempt(QString username, QString password) {
    const AliveGuard alive = aliveGuard();
    const ConfigService configService = m_configService;
    const CredentialStore credentials = m_credentials;
    const ClientIdentityService identity = m_identity;
    const std::shared_ptr<const SoapTransport> transport = m_transport;
    const std::optional<QString> selected = m_selectedServerId;
    const bool demoCardUsed = m_demoCardUsed;
    const QString deviceCountry = m_deviceCountry ? m_deviceCountry() : QString();

    // Makes the chosen server active before load(), so the configuration used below belongs to it.
    if (selected && !selected->isEmpty()) {
        co_await configService.selectApi(*selected);
    }
    const std::optional<AppConfig> config = co_await configService.load();
    // The demo card outranks the configuration; with neither, the country is left automatic.
    const TestCountry testCountry = demoCardUsed ? TestCountry::portugal
                                    : config     ? config->testCountry()
                                                 : TestCountry::automatic;
    const std::optional<QUrl> endpoint =
        demoApiOverrideUri(username, password, deviceCountry, testCountry);
    const QString clientIp = co_await identity.clientIp();

    QCoro::Task<std::optional<QString>> posting =
        transport->soapPost(AccessRequest::soapAction(),
                            AccessRequest::envelope(username, password, clientIp), endpoint, {});
    const std::optional<QString> reply = co_await posting;
    if (!alive) {
        co_return;
    }
    // No reply at all is a connection error, whereas an exception ends as the caller's server
    // error.
    if (!reply) {
        notify(FrameLocale::placeText().connectionError());
        co_return;
    }

    const GlobalData session = AccessRequest::readReply(
        *reply, endpoint ? std::optional(endpoint->toString(QUrl::FullyEncoded)) : std::nullopt);
    // A reply that was read but lacks either value counts as a refused login.
    if (session.userId().isEmpty() || session.sessao().isEmpty()) {
        notify(FrameLocale::placeText().badLogin());
        co_return;
    }
    const PosTerminal terminal = config ? config->terminal() : PosTerminal::restaurante;
    if (!PosAccessPolicy::allows(terminal, session.nivel(), session.pos(), session.vendedor())) {
        notify(FrameLocale::placeText().posAccessDenied());
        co_return;
    }
    // Comes after the reply and the access policy have both accepted the pair, so a refused login
    // does not overwrite the stored one.
    if (shouldPersistLoginCredentials(username, password)) {
        co_await credentials.writeCredentials(username, password);
    }
    if (!alive) {
        co_return;
    }
    const std::optional<AppConfig> current = co_await configService.load();
    if (!alive) {
        co_return;
    }
    // Set before the signal, so that a slot connected to signedIn() can already read session().
    m_session = session;
    emit signedIn(shouldOpenConfigurationAfterLogin(current) ? Destination::settings
                                                             : Destination::sessionStart);
}

QString LoginState::genericFailureText() const {
    return FrameLocale::placeText().serverError();
}
