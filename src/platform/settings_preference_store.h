#pragma once

#include "platform/preference_store.h"

#include <QSettings>

#include <memory>

// Preferences in an INI file under the application's config location.
class SettingsPreferenceStore final : public PreferenceStore {
  public:
    // The default file of the application (organization and name set in main).
    SettingsPreferenceStore();
    // A given file, for tests and tools.
    explicit SettingsPreferenceStore(const QString& iniPath);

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

  private:
    std::optional<QVariant> read(const QString& key);
    void write(const QString& key, const QVariant& value);
    void checkStatus(const char* operation);

    std::unique_ptr<QSettings> m_settings;
};
