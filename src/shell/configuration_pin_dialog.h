#pragma once

#include "i18n/pos_text.h"
#include "shell/configuration_pin_service.h"

#include <QCoroTask>

class QWidget;

// The two modal dialogs of the settings PIN, shown over the screen that holds
// place. A tap outside does not close them; each gives true only when the
// dialog closed with true (PIN entered, or new PIN stored).
class ConfigurationPinDialog {
  public:
    static QCoro::Task<bool> verify(QWidget* place, ConfigurationPinService service, PosText text);
    static QCoro::Task<bool> create(QWidget* place, ConfigurationPinService service, PosText text);
};
