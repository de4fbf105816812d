#pragma once

#include "platform/preference_store.h"
#include "settings/app_config.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// Loads and saves the one stored configuration. Holds no copy of it: every
// caller loads afresh. A record that cannot be decoded reads as none; a
// failure of the preference store itself reaches the caller.
class ConfigService {
  public:
    // Over the application's preferences.
    ConfigService();
    explicit ConfigService(std::shared_ptr<PreferenceStore> store);

    QCoro::Task<std::optional<AppConfig>> load() const;
    // Completes once the preference store has taken the record.
    QCoro::Task<> save(AppConfig config) const;
    // Makes the entry with that id active in the stored configuration, if any.
    QCoro::Task<> selectApi(QString id) const;

    static const QString kStorageKey;

  private:
    std::shared_ptr<PreferenceStore> m_store;
};
