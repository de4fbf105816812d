#pragma once

#include "ui/back_buttons.h"

#include <QFrame>
#include <QVariant>

class Navigator;

// The card of a modal dialog, shown by Navigator::showDialog over a dimmed page.
class NavigatorDialog : public QFrame {
    Q_OBJECT

  public:
    explicit NavigatorDialog(QWidget* parent = nullptr);

    void finish(const QVariant& result = {});

  protected:
    // A button that cancels the dialog: the Escape key and a device's back
    // key press it (see BackButtons). Without one that shows, the keys close
    // a dismissible dialog with no answer.
    void addCancelButton(QAbstractButton* button);

  private:
    friend class Navigator;
    Navigator* m_navigator = nullptr;
    BackButtons m_cancelButtons;
};
