/*
 * Remembers one user name and password per server, keyed by a hash of the active server's address.
 * Reads work out the scope, move a legacy pair into it and then look up the scoped entry; writes
 * store both halves and drop the legacy entries. Public calls work on a copy of the store, which
 * keeps both shared stores alive while a task waits.
 */
#include "settings/credential_store.h"

#include "platform/keychain_secure_store.h"
#include "platform/settings_preference_store.h"
#include "settings/api_uri.h"
#include "settings/build_settings.h"
#include "settings/config_service.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <exception>

const QString CredentialStore::kUsernamePrefix = QStringLiteral("pos.auth.username.");
const QString CredentialStore::kPasswordPrefix = QStringLiteral("pos.auth.password.");
// Shares its beginning with kPasswordPrefix but cannot meet a scoped key, since a scope is 64 hex
// digits.
const QString CredentialStore::kLegacySecurePassword = QStringLiteral("pos.auth.password.v1");
const QString CredentialStore::kLegacyPassword = QStringLiteral("password");
const QString CredentialStore::kLegacyUsername = QStringLiteral("username");

CredentialStore::CredentialStore()
    : CredentialStore(std::make_shared<SettingsPreferenceStore>(),
                      std::make_shared<KeychainSecureStore>(QCoreApplication::applicationName())) {}

CredentialStore::CredentialStore(std::shared_ptr<PreferenceStore> preferences,
                                 std::shared_ptr<SecureStore> secrets)
    : m_preferences(std::move(preferences)), m_secrets(std::move(secrets)) {}

QCoro::Task<QString> CredentialStore::scope() const {
    const std::optional<AppConfig> config = co_await ConfigService(m_preferences).load();
    // Without a stored configuration the built-in address gives the scope.
    const QString address =
        config ? config->apiUrl() : BuildSettings::instance().defaultServiceEndpoint();
    const std::optional<QUrl> endpoint = normalizeApiUri(address);
    // Addresses that do not normalise all share the scope hashed from the text "null".
    const QString text = endpoint ? endpoint->toString(QUrl::FullyEncoded) : QStringLiteral("null");
    co_return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QCoro::Task<> CredentialStore::removeLegacy() const {
    co_await m_secrets->remove(kLegacySecurePassword);
    m_preferences->remove(kLegacyPassword);
    m_preferences->remove(kLegacyUsername);
}

// The secure legacy password is preferred to the one in the preferences. An empty legacy password
// is not copied, yet the legacy entries still go.
QCoro::Task<> CredentialStore::migrate(QString scope) const {
    std::optional<QString> legacyPassword = co_await m_secrets->read(kLegacySecurePassword);
    if (!legacyPassword) {
        legacyPassword = m_preferences->getString(kLegacyPassword);
    }
    const std::optional<QString> legacyUser = m_preferences->getString(kLegacyUsername);
    if (legacyPassword && !legacyPassword->isEmpty()) {
        // A pair already remembered for this server wins over the legacy one.
        const std::optional<QString> scoped = co_await m_secrets->read(kPasswordPrefix + scope);
        if (!scoped || scoped->isEmpty()) {
            co_await m_secrets->write(kPasswordPrefix + scope, *legacyPassword);
            m_preferences->setString(kUsernamePrefix + scope, legacyUser.value_or(QString()));
        }
    }
    // Comes last: a store that throws earlier leaves the legacy pair in place for the next read to
    // try again.
    co_await removeLegacy();
}

QCoro::Task<QString> CredentialStore::readUsername() const {
    // Lives in this coroutine's frame, so the private tasks awaited below keep a valid object.
    const CredentialStore self = *this;
    try {
        const QString scope = co_await self.scope();
        co_await self.migrate(scope);
        co_return self.m_preferences->getString(kUsernamePrefix + scope).value_or(QString());
    } catch (const std::exception&) {
        co_return QString();
    }
}

QCoro::Task<QString> CredentialStore::readPassword() const {
    const CredentialStore self = *this;
    try {
        const QString scope = co_await self.scope();
        co_await self.migrate(scope);
        co_return (co_await self.m_secrets->read(kPasswordPrefix + scope)).value_or(QString());
    } catch (const std::exception&) {
        co_return QString();
    }
}

QCoro::Task<> CredentialStore::writeCredentials(QString username, QString password) const {
    const CredentialStore self = *this;
    const QString scope = co_await self.scope();
    // The password goes first: if the secure store throws, the name and legacy entries stay
    // untouched.
    co_await self.m_secrets->write(kPasswordPrefix + scope, password);
    self.m_preferences->setString(kUsernamePrefix + scope, username);
    co_await self.removeLegacy();
}
