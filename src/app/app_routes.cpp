/*
 * Builds the default table of screen factories; a screen is made only when its factory is called,
 * as a child of the parent passed in. The login factory hands the working-screen factory on to the
 * session start it builds from a session, so the terminal kind picks the working screen only
 * there. Home is the same factory as login.
 */
#include "app/app_routes.h"

#include "app/session_start_screen.h"
#include "backoffice/pos_stock_screen.h"
#include "backoffice/pos_vendedor_screen.h"
#include "platform/media_module.h"
#include "sales/classic_workspace.h"
#include "sales/pos_barcode_scanner_screen.h"
#include "settings/config_service.h"
#include "settings/enum_names.h"
#include "shell/config_screen.h"
#include "shell/login_screen.h"
#include "shell/manual_screen.h"

AppRoutes AppRoutes::defaults() {
    AppRoutes routes;
    routes.config = [](QWidget* parent) {
        return new ConfigScreen(ConfigState::Dependencies::defaults(), parent);
    };
    routes.manual = [](QWidget* parent) { return new ManualScreen(parent); };
    routes.barcodeScanner = [](QWidget* parent) {
        return new PosBarcodeScannerScreen(MediaModule::cameraScanners(), parent);
    };
    routes.workingScreen = [](PosTerminal kind, const GlobalData& session,
                              QWidget* parent) -> QWidget* {
        // The kinds that break out share the classic workspace, which is told which kind it
        // serves; the switch has no default, so a compiler can warn when a new kind is not listed.
        switch (kind) {
            case PosTerminal::vendedor:
                return new PosVendedorScreen(session, parent);
            case PosTerminal::stock:
                return new PosStockScreen(session, parent);
            case PosTerminal::mesaZero:
            case PosTerminal::restaurante:
            case PosTerminal::restaurante2:
            case PosTerminal::balcao:
            case PosTerminal::varejo:
                break;
        }
        return new ClassicWorkspace(session, kind, parent);
    };
    // Captures a copy, so workingScreen must be set before this line; replacing it later in the
    // returned table leaves login with the factory copied here.
    routes.login = [workingScreen = routes.workingScreen](QWidget* parent) {
        return new LoginScreen(
            [workingScreen](const GlobalData& session) {
                return new SessionStartScreen(session, workingScreen,
                                              std::make_shared<ConfigService>());
            },
            LoginState::Dependencies::defaults(), parent);
    };
    routes.home = routes.login;
    return routes;
}
