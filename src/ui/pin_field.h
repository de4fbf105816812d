#pragma once

#include "ui/pin_action.h"

#include <QWidget>

class QLineEdit;

// A labelled field for a four-digit PIN: digits only, at most four, each shown
// as "●", large and widely spaced. Typed on the dialog's keypad or on a
// keyboard; Return runs the field's action.
class PinField : public QWidget {
    Q_OBJECT

  public:
    PinField(const QString& label, PinAction action, QWidget* parent = nullptr);

    QString text() const;
    PinAction action() const { return m_action; }
    QLineEdit* input() const { return m_input; }

    void typeDigit(QChar digit);
    void eraseDigit();
    void clear();

  signals:
    // The keyboard's action: next field, or submit.
    void actionTriggered();
    // The field took the focus; the keypad now types into it.
    void activated();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PinAction m_action;
    QLineEdit* m_input;
};
