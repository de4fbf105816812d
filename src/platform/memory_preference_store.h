#pragma once

#include "platform/preference_store.h"

#include <QHash>
#include <QVariant>

// Preferences in memory, for tests. failReads/failWrites make the store fail
// as a broken device would.
class MemoryPreferenceStore final : public PreferenceStore {
  public:
    bool failReads = false;
    bool failWrites = false;

    std::optional<QString> getString(const QString& key) override;
    std::optional<bool> getBool(const QString& key) override;
    std::optional<qint64> getInt(const QString& key) override;
    std::optional<QStringList> getStringList(const QString& key) override;
    void setString(const QString& key, const QString& value) override;
    void setBool(const QString& key, bool value) override;
    void setInt(const QString& key, qint64 value) override;
    void setStringList(const QString& key, const QStringList& value) override;
    void remove(const QString& key) override;
    bool contains(const QString& key) override;

    // Every stored value, as tests inspect it.
    const QHash<QString, QVariant>& values() const { return m_values; }

  private:
    void checkRead() const;
    void checkWrite() const;

    QHash<QString, QVariant> m_values;
};
