#pragma once

#include "platform/preference_store.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The platform's vault for secrets. A missing key reads as nothing; any other
// failure raises SecureStoreError.
class SecureStore {
  public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

class SecureStoreError : public StorageError {
  public:
    using StorageError::StorageError;
};
