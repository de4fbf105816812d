#pragma once

#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "shell/configuration_pin_result.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

// The four-digit PIN that guards the settings: a salted SHA-256 hash in the
// secure store, and the count of wrong PINs with the end of the lock in the
// preferences, so that both survive a restart. Five wrong PINs in a row lock
// verification for 30 seconds. Keeps no state but its stores; every failure of
// a store reaches the caller.
class ConfigurationPinService {
  public:
    // Over the application's preferences and the platform's credential vault.
    ConfigurationPinService();
    ConfigurationPinService(std::shared_ptr<PreferenceStore> preferences,
                            std::shared_ptr<SecureStore> secrets);

    // Exactly four characters 0 to 9.
    static bool isValidPin(const QString& pin);

    // Whether a hash or a salt is stored.
    QCoro::Task<bool> isEnabled() const;
    // Stores pin under a new salt and clears the failures; a pin that is not
    // four digits raises FormatException and stores nothing.
    QCoro::Task<> setPin(QString pin) const;
    QCoro::Task<> disable() const;
    // Does not test the pin's form: a malformed pin is simply wrong.
    QCoro::Task<ConfigurationPinResult> verify(QString pin) const;

    static const QString kHashKey;
    static const QString kSaltKey;
    static const QString kFailedKey;
    static const QString kLockUntilKey;
    static constexpr int kMaxFailures = 5;
    static constexpr std::chrono::milliseconds kLockDuration{30000};

  private:
    void clearFailures() const;

    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<SecureStore> m_secrets;
};
