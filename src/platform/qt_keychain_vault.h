#pragma once

#include "platform/secure_store.h"

// Secrets in the platform's credential vault through QtKeychain: the Secret
// Service on Linux. Never falls back to storing secrets in the clear. Lives in
// the vault's module (pos_keychain.so); the application reaches it through
// KeychainSecureStore.
class QtKeychainVault final : public SecureStore {
  public:
    explicit QtKeychainVault(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

  private:
    QString m_service;
};
