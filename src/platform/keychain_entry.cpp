// The credential vault as a module of its own, loaded by KeychainSecureStore
// the first time the application reads, writes or removes a secret.
#include "platform/qt_keychain_vault.h"

extern "C" Q_DECL_EXPORT SecureStore* posKeychainVault(const QString* service) {
    return new QtKeychainVault(*service);
}
