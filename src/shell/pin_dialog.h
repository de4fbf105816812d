#pragma once

#include "i18n/pos_text.h"
#include "ui/navigator_dialog.h"

#include <QList>
#include <QString>

#include <functional>

class PinField;
class PinKeypad;
class ProgressRing;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame both settings PIN dialogs share: a title, the PIN fields, the
// error line in red, the keypad that types into the active field, and cancel
// and confirm. While busy, cancel is off and confirm shows a progress ring.
// Cancel answers false; a dialog answers true only through accept().
class PinDialog : public NavigatorDialog {
    Q_OBJECT

  protected:
    // The buttons' texts come from text, the language the dialog speaks.
    PinDialog(const QString& title, const PosText& text, QWidget* parent);

    // Adds a field under the previous one; the first takes the focus.
    void addField(PinField* field);
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);
    void setError(const QString& text);
    void focusField(PinField* field);
    // Where a failed store call ends: busy off and errorText shown, unless the
    // dialog is gone by then.
    std::function<void(const QString&)> failureSink(const QString& errorText);

    // The confirm button.
    virtual void confirm() = 0;

  private:
    void activate(PinField* field);

    bool m_busy = false;
    QList<PinField*> m_fields;
    PinField* m_active = nullptr;
    QVBoxLayout* m_fieldLayout;
    QLabel* m_error;
    PinKeypad* m_keypad;
    QPushButton* m_cancel;
    QString m_confirmText;
    QPushButton* m_confirm;
    ProgressRing* m_ring;
};
