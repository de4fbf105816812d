#include "platform/keychain_secure_store.h"

#include "platform/program_module.h"

namespace {

using VaultFunction = SecureStore* (*)(const QString* service);

VaultFunction vaultFunction() {
    static const auto loaded = reinterpret_cast<VaultFunction>(
        ProgramModule(QStringLiteral(POS_KEYCHAIN_MODULE_NAME), QStringLiteral(POS_KEYCHAIN_MODULE))
            .function("posKeychainVault", QStringLiteral("No secret can be kept:")));
    return loaded;
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

KeychainSecureStore::~KeychainSecureStore() = default;

SecureStore& KeychainSecureStore::vault() {
    if (!m_vault) {
        const VaultFunction make = vaultFunction();
        if (!make) {
            throw SecureStoreError(
                QStringLiteral("O cofre de credenciais não está disponível nesta instalação."));
        }
        m_vault.reset(make(&m_service));
    }
    return *m_vault;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    co_return co_await vault().read(std::move(key));
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
    co_await vault().write(std::move(key), std::move(value));
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
    co_await vault().remove(std::move(key));
}
