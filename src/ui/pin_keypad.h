#pragma once

#include "ui/pin_action.h"

#include <QWidget>

class QPushButton;

// The big numeric keypad of the PIN dialogs: digits, erase and the field's
// action key. Its keys never take the focus, so typing stays in the field.
class PinKeypad : public QWidget {
    Q_OBJECT

  public:
    explicit PinKeypad(QWidget* parent = nullptr);

    void setAction(PinAction action);

  signals:
    void digitPressed(QChar digit);
    void erasePressed();
    void actionPressed();

  private:
    QPushButton* m_action;
};
