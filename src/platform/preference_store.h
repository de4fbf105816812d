#pragma once

#include "foundation/pos_exception.h"

#include <QString>
#include <QStringList>

#include <optional>

// A failure of the store itself (unreadable file, no space): reaches the caller.
class StorageError : public PlainException {
  public:
    using PlainException::PlainException;
};

// The device's key-value preferences. Reads of a missing key give nothing;
// a failing store raises StorageError.
class PreferenceStore {
  public:
    virtual ~PreferenceStore() = default;

    virtual std::optional<QString> getString(const QString& key) = 0;
    virtual std::optional<bool> getBool(const QString& key) = 0;
    virtual std::optional<qint64> getInt(const QString& key) = 0;
    virtual std::optional<QStringList> getStringList(const QString& key) = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
    virtual void setBool(const QString& key, bool value) = 0;
    virtual void setInt(const QString& key, qint64 value) = 0;
    virtual void setStringList(const QString& key, const QStringList& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual bool contains(const QString& key) = 0;
};
