#pragma once

#include "platform/preference_store.h"
#include "platform/secure_store.h"

#include <QCoroTask>
#include <QString>

#include <memory>

// The user name and password of the last sign-in, kept per server: the name in
// the preferences, the password in the secure store, both under a scope taken
// from the active server's address. The one pair that older versions kept for
// all servers moves into the current scope the first time it is read.
class CredentialStore {
  public:
    // Over the application's preferences and the platform's credential vault.
    CredentialStore();
    CredentialStore(std::shared_ptr<PreferenceStore> preferences,
                    std::shared_ptr<SecureStore> secrets);

    // "" when nothing is remembered or anything fails on the way.
    QCoro::Task<QString> readUsername() const;
    QCoro::Task<QString> readPassword() const;
    // Remembers both for the current scope and drops the legacy entries; a
    // failing store reaches the caller.
    QCoro::Task<> writeCredentials(QString username, QString password) const;

    static const QString kUsernamePrefix;
    static const QString kPasswordPrefix;
    static const QString kLegacySecurePassword;
    static const QString kLegacyPassword;
    static const QString kLegacyUsername;

  private:
    QCoro::Task<QString> scope() const;
    QCoro::Task<> migrate(QString scope) const;
    QCoro::Task<> removeLegacy() const;

    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<SecureStore> m_secrets;
};
