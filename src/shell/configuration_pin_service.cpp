/*
 * Keeps the settings PIN as a salted hash in the secure store, and the wrong-PIN count and lock
 * end in the preferences. Setting a PIN writes salt and hash and then clears the failures.
 * Verifying settles the lock before it reads any secret, then compares hashes, and either clears
 * the failures or counts one more. The object holds only its two shared stores, so copies of it
 * work on the same PIN and the same count.
 */
#include "shell/configuration_pin_service.h"

#include "foundation/clock.h"
#include "foundation/pos_exception.h"
#include "platform/keychain_secure_store.h"
#include "platform/settings_preference_store.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>

const QString ConfigurationPinService::kHashKey = QStringLiteral("pos.config.pin.hash.v1");
const QString ConfigurationPinService::kSaltKey = QStringLiteral("pos.config.pin.salt.v1");
const QString ConfigurationPinService::kFailedKey = QStringLiteral("pos.config.pin.failed.v1");
const QString ConfigurationPinService::kLockUntilKey =
    QStringLiteral("pos.config.pin.lock_until.v1");

namespace {

constexpr int kSaltBytes = 12;

// The colon and the order are part of the stored format: salt "abc" with PIN 1234 hashes
// "abc:1234". Changing either makes every stored PIN fail.
QString hashOf(const QString& salt, const QString& pin) {
    const QByteArray input = (salt + u':' + pin).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

// Looks at every character whatever the first difference, so the time taken
// tells nothing about how much of the hash was right.
bool sameText(const QString& a, const QString& b) {
    // Leaving early here tells only the length, and a SHA-256 hash in hex has 64 characters
    // whatever the PIN.
    if (a.size() != b.size()) {
        return false;
    }
    char16_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Differing bits pile up and are never cleared: '5' against '7' leaves 2, so the result is
        // zero only when every pair matched.
        difference |= char16_t(a.at(i).unicode() ^ b.at(i).unicode());
    }
    return difference == 0;
}

// Twelve random bytes become 16 Base64 characters without padding.
QString newSalt() {
    QByteArray bytes(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator* random = QRandomGenerator::system();
    for (char& byte : bytes) {
        byte = char(random->bounded(256));
    }
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

// Wall-clock time since the epoch, so a lock end stored before a restart can still be compared
// after it.
qint64 nowMs() {
    return Clock::instance().nowLocal().toMSecsSinceEpoch();
}

ConfigurationPinResult lockedFor(std::chrono::milliseconds remaining) {
    return {ConfigurationPinStatus::locked, remaining};
}

}  // namespace

ConfigurationPinService::ConfigurationPinService()
    : ConfigurationPinService(
          std::make_shared<SettingsPreferenceStore>(),
          std::make_shared<KeychainSecureStore>(QCoreApplication::applicationName())) {}

ConfigurationPinService::ConfigurationPinService(std::shared_ptr<PreferenceStore> preferences,
                                                 std::shared_ptr<SecureStore> secrets)
    : m_preferences(std::move(preferences)), m_secrets(std::move(secrets)) {}

bool ConfigurationPinService::isValidPin(const QString& pin) {
    // Compares with '0' to '9' directly because QChar::isDigit() would also accept the digits of
    // other scripts.
    return pin.size() == 4 &&
           std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void ConfigurationPinService::clearFailures() const {
    m_preferences->remove(kFailedKey);
    m_preferences->remove(kLockUntilKey);
}

QCoro::Task<bool> ConfigurationPinService::isEnabled() const {
    // The coroutine sees its object only through a pointer; this copy keeps the store alive if the
    // service goes away during a read. The other tasks copy the whole service for the same reason.
    const auto secrets = m_secrets;
    const QString hash = (co_await secrets->read(kHashKey)).value_or(QString());
    const QString salt = (co_await secrets->read(kSaltKey)).value_or(QString());
    co_return !hash.isEmpty() || !salt.isEmpty();
}

QCoro::Task<> ConfigurationPinService::setPin(QString pin) const {
    // Thrown inside a coroutine, this reaches the caller when the task is awaited, before either
    // store was touched.
    if (!isValidPin(pin)) {
        throw FormatException(QStringLiteral("O PIN deve ter exatamente 4 dígitos."));
    }
    const ConfigurationPinService self = *this;
    const QString salt = newSalt();
    co_await self.m_secrets->write(kSaltKey, salt);
    co_await self.m_secrets->write(kHashKey, hashOf(salt, pin));
    // Comes last: if a write throws, the failure count and any lock stay as they were.
    self.clearFailures();
}

QCoro::Task<> ConfigurationPinService::disable() const {
    const ConfigurationPinService self = *this;
    co_await self.m_secrets->remove(kHashKey);
    co_await self.m_secrets->remove(kSaltKey);
    self.clearFailures();
}

QCoro::Task<ConfigurationPinResult> ConfigurationPinService::verify(QString pin) const {
    const ConfigurationPinService self = *this;
    PreferenceStore& preferences = *self.m_preferences;
    const qint64 now = nowMs();

    // A lock never runs longer than one lock from now: a lock end further
    // ahead (the clock was set back) or one that cannot be read starts a fresh
    // lock instead of keeping the user out for days.
    const std::optional<qint64> storedLockEnd = preferences.getInt(kLockUntilKey);
    const bool unreadableLock = !storedLockEnd && preferences.contains(kLockUntilKey);
    const qint64 lockEnd = storedLockEnd.value_or(0);
    if (unreadableLock || lockEnd > now + kLockDuration.count()) {
        preferences.setInt(kLockUntilKey, now + kLockDuration.count());
        co_return lockedFor(kLockDuration);
    }
    // While locked, the PIN is neither compared nor counted. With now at 1000000 and the end at
    // 1012000, the answer is locked with 12000 ms remaining.
    if (lockEnd > now) {
        co_return lockedFor(std::chrono::milliseconds(lockEnd - now));
    }
    // A lock end in the past is an expired lock, and the user starts again with a full set of
    // attempts. Without a stored lock the value is 0, and the running count must stay.
    if (lockEnd > 0) {
        self.clearFailures();
    }

    const QString hash = (co_await self.m_secrets->read(kHashKey)).value_or(QString());
    const QString salt = (co_await self.m_secrets->read(kSaltKey)).value_or(QString());
    if (hash.isEmpty() || salt.isEmpty()) {
        co_return ConfigurationPinResult{ConfigurationPinStatus::notConfigured, {}};
    }
    if (sameText(hashOf(salt, pin), hash)) {
        self.clearFailures();
        co_return ConfigurationPinResult{ConfigurationPinStatus::valid, {}};
    }

    // A count out of range (edited by hand) counts from zero rather than
    // granting extra attempts.
    const qint64 failures =
        std::clamp<qint64>(preferences.getInt(kFailedKey).value_or(0), 0, kMaxFailures - 1);
    // Stored counts 0 to 3 become 1 to 4 and answer invalid; a stored 4 makes this the fifth wrong
    // PIN and goes on to the lock. The clamp turns a negative count into 0 and one above 4 into 4.
    if (failures + 1 < kMaxFailures) {
        preferences.setInt(kFailedKey, failures + 1);
        co_return ConfigurationPinResult{ConfigurationPinStatus::invalid, {}};
    }
    preferences.setInt(kFailedKey, 0);
    preferences.setInt(kLockUntilKey, now + kLockDuration.count());
    co_return lockedFor(kLockDuration);
}
