#pragma once

#include "i18n/pos_text.h"
#include "shell/configuration_pin_service.h"
#include "shell/pin_dialog.h"

#include <QCoroTask>

// The new settings PIN, typed twice: answers true once it is stored.
class CreatePinDialog : public PinDialog {
    Q_OBJECT

  public:
    CreatePinDialog(ConfigurationPinService service, PosText text, QWidget* parent = nullptr);

  protected:
    void confirm() override;

  private:
    QCoro::Task<> store(QString pin);

    ConfigurationPinService m_service;
    PosText m_text;
    PinField* m_newPin;
    PinField* m_confirmPin;
};
