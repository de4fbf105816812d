/*
 * Keeps the secrets in one hash shared by read, write and remove. The failure flags are checked
 * before the hash is touched, so a refused call leaves it unchanged.
 */
#include "platform/memory_secure_store.h"

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
    if (failReads) {
        throw SecureStoreError(QStringLiteral("O cofre de credenciais está bloqueado."));
    }
    const auto it = m_values.constFind(key);
    // A missing key gives nullopt; a stored empty string still counts as a value.
    co_return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value) {
    if (failWrites) {
        throw SecureStoreError(QStringLiteral("O cofre de credenciais está bloqueado."));
    }
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key) {
    if (failWrites) {
        throw SecureStoreError(QStringLiteral("O cofre de credenciais está bloqueado."));
    }
    m_values.remove(key);
    co_return;
}
