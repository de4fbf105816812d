#pragma once

#include "ui/navigator_dialog.h"

#include <QList>
#include <QStringList>

class QPushButton;

// A dialog with a title, a text and a row of text buttons. It answers with the
// index of the button tapped.
class MessageDialog : public NavigatorDialog {
    Q_OBJECT

  public:
    MessageDialog(const QString& title, const QString& text, const QStringList& buttons,
                  QWidget* parent = nullptr);

    // Draws the button at index as the dialog's main answer.
    void emphasise(int index);

  private:
    QList<QPushButton*> m_buttons;
};
