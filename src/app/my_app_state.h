#pragma once

#include "app/frame_locale_resolver.h"

#include <QObject>

#include <functional>
#include <memory>

class ConfigService;

// The frame's behaviour without its pixels: loads the configured language once
// at start and turns every change of it into the frame's locale settings.
class MyAppState : public QObject {
    Q_OBJECT

  public:
    using DeviceLocales = std::function<QList<PosLocaleTag>()>;

    explicit MyAppState(std::shared_ptr<ConfigService> configService,
                        DeviceLocales deviceLocales = &FrameLocaleResolver::deviceLocales,
                        QObject* parent = nullptr);

    const FrameLocaleSettings& settings() const { return m_settings; }

  signals:
    // The configured language changed: the frame rebuilds with these settings.
    void settingsChanged(const FrameLocaleSettings& settings);

  private:
    void loadConfiguredLocale();
    void update();

    std::shared_ptr<ConfigService> m_configService;
    DeviceLocales m_deviceLocales;
    FrameLocaleSettings m_settings;
};
