#pragma once

#include "app/app_routes.h"
#include "app/my_app_state.h"
#include "ui/toolkit_translations.h"

#include <QMainWindow>

class Navigator;

// The application window for the life of the process: the navigator with the
// frame's routes, the window title, and the locale and text direction that
// follow the configured language.
class MyApp : public QMainWindow {
    Q_OBJECT

  public:
    explicit MyApp(AppRoutes routes = AppRoutes::defaults(),
                   std::shared_ptr<ConfigService> configService = nullptr,
                   MyAppState::DeviceLocales deviceLocales = &FrameLocaleResolver::deviceLocales,
                   QWidget* parent = nullptr);
    ~MyApp() override;

    Navigator* navigator() const { return m_navigator; }
    MyAppState& state() { return m_state; }

  private:
    void applyLocale(const FrameLocaleSettings& settings);
    void installSessionWarning();

    MyAppState m_state;
    Navigator* m_navigator;
    ToolkitTranslations m_toolkitTranslations;
};
