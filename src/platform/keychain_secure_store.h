#pragma once

#include "platform/secure_store.h"

#include <memory>

// Secrets in the platform's credential vault: the Secret Service on Linux,
// through QtKeychain. QtKeychain brings libsecret and GLib's object and I/O
// libraries, which the start of the application does not need, so the vault
// lives in a module (pos_keychain.so) loaded the first time a secret is read,
// written or removed. Never falls back to storing secrets in the clear:
// without the module every operation raises SecureStoreError, and the reason
// is logged.
class KeychainSecureStore final : public SecureStore {
  public:
    explicit KeychainSecureStore(QString service);
    ~KeychainSecureStore() override;
    KeychainSecureStore(const KeychainSecureStore&) = delete;
    KeychainSecureStore& operator=(const KeychainSecureStore&) = delete;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

  private:
    // The module's vault for the service, made at the first operation.
    SecureStore& vault();

    QString m_service;
    std::unique_ptr<SecureStore> m_vault;
};
