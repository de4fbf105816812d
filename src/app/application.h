#pragma once

#include "app/font_config_warm_up.h"
#include "app/my_app.h"
#include "i18n/pos_translation_assets.h"
#include "platform/web_engine_module.h"

#include <QApplication>
#include <QCoroTask>

#include <future>
#include <memory>
#include <optional>

// The application's process: the toolkit, the browser engine's module, the
// translation assets and the window, from the command line to the end of the
// event loop. A program makes one, may set up the process before it runs it
// (the toolkit is there by then), and runs it once.
class Application {
  public:
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Loads the texts, shows the window and runs until the application quits.
    int exec();

  private:
    // Made before the toolkit, which connects to the display meanwhile: the
    // font configuration read and the translation assets decoded.
    FontConfigWarmUp m_fonts;
    std::future<PosTranslationAssets::Decoded> m_texts;
    QApplication m_app;
    WebEngineModule m_webViews;
    std::unique_ptr<MyApp> m_window;
    std::optional<QCoro::Task<>> m_started;
};
