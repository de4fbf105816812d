#pragma once

#include "settings/global_data.h"
#include "settings/pos_terminal.h"
#include "ui/navigator.h"

#include <functional>

class NavigatorPage;
class QWidget;

// Every screen the frame and the session start can open, so that tests can
// put their own in place. The defaults are the application's screens.
struct AppRoutes {
    Navigator::PageFactory home;
    Navigator::PageFactory login;
    Navigator::PageFactory config;
    Navigator::PageFactory manual;
    // The camera page that reads one product barcode.
    Navigator::PageFactory barcodeScanner;
    // The working screen of a terminal kind, shown inside the session start
    // and built there, as a child of `parent`.
    std::function<QWidget*(PosTerminal kind, const GlobalData& session, QWidget* parent)>
        workingScreen;

    static AppRoutes defaults();
};
