#pragma once

#include "i18n/pos_text.h"
#include "shell/configuration_pin_service.h"
#include "shell/pin_dialog.h"

#include <QCoroTask>

// The settings PIN entry: answers true once the stored PIN was entered.
class VerifyPinDialog : public PinDialog {
    Q_OBJECT

  public:
    VerifyPinDialog(ConfigurationPinService service, PosText text, QWidget* parent = nullptr);

  protected:
    void confirm() override;

  private:
    QCoro::Task<> check(QString pin);

    ConfigurationPinService m_service;
    PosText m_text;
    PinField* m_field;
};
