/*
 * Keeps the configuration as JSON text under one key of the preference store. load turns the text
 * into an AppConfig and save writes it back whole, so selectApi is a load, a changed copy and a
 * save.
 */
#include "settings/config_service.h"

#include "platform/settings_preference_store.h"

#include <QJsonDocument>
#include <QJsonParseError>

const QString ConfigService::kStorageKey = QStringLiteral("app_config");

ConfigService::ConfigService() : ConfigService(std::make_shared<SettingsPreferenceStore>()) {}

ConfigService::ConfigService(std::shared_ptr<PreferenceStore> store) : m_store(std::move(store)) {}

QCoro::Task<std::optional<AppConfig>> ConfigService::load() const {
    const std::optional<QString> text = m_store->getString(kStorageKey);
    // A missing entry and a blank one both count as no configuration.
    if (!text || text->trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Valid JSON such as [] still fails here, because the record must be an object.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        co_return std::nullopt;
    }
    co_return AppConfig::fromJson(document.object());
}

QCoro::Task<> ConfigService::save(AppConfig config) const {
    m_store->setString(kStorageKey, QString::fromUtf8(config.toJson().toJson()));
    co_return;
}

QCoro::Task<> ConfigService::selectApi(QString id) const {
    // Copied before the first wait: the task may outlive a temporary service.
    const ConfigService service = *this;
    const std::optional<AppConfig> config = co_await service.load();
    // With nothing stored, nothing is written.
    if (config) {
        co_await service.save(config->useApi(id));
    }
}
