#include "app/my_app_state.h"

#include "foundation/edge_runner.h"
#include "i18n/pos_locale_controller.h"
#include "settings/config_service.h"

MyAppState::MyAppState(std::shared_ptr<ConfigService> configService, DeviceLocales deviceLocales,
                       QObject* parent)
    : QObject(parent),
      m_configService(std::move(configService)),
      m_deviceLocales(std::move(deviceLocales)) {
    m_settings =
        FrameLocaleResolver::resolve(PosLocaleController::configuredCode(), m_deviceLocales());
    connect(&PosLocaleController::instance(), &PosLocaleController::configuredCodeChanged, this,
            &MyAppState::update);
    loadConfiguredLocale();
}

void MyAppState::update() {
    m_settings =
        FrameLocaleResolver::resolve(PosLocaleController::configuredCode(), m_deviceLocales());
    emit settingsChanged(m_settings);
}

void MyAppState::loadConfiguredLocale() {
    auto configService = m_configService;
    // Not awaited by anyone: until it is done the first frames follow the device.
    EdgeRunner::start(
        [configService]() -> QCoro::Task<> {
            const auto config = co_await configService->load();
            if (config) {
                PosLocaleController::useConfiguredCode(config->speechLocale());
            } else {
                PosLocaleController::followDevice();
            }
        },
        // A configuration that cannot be read leaves the interface on the device's language.
        [](const QString&) { PosLocaleController::followDevice(); });
}
