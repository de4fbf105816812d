#pragma once

#include "platform/secure_store.h"

#include <QHash>

// Secrets in memory, for tests; can be told to fail like a locked vault.
class MemorySecureStore final : public SecureStore {
  public:
    bool failReads = false;
    bool failWrites = false;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    const QHash<QString, QString>& values() const { return m_values; }
    QHash<QString, QString>& values() { return m_values; }

  private:
    QHash<QString, QString> m_values;
};
