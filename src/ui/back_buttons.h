#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>

// The back and cancel buttons of a page or dialog, for the Escape key and a
// device's back key: the key does what the button that shows does. With
// several, the one added last that shows decides (a panel's cancel before
// the page's own back); while that one is disabled, the key does nothing.
class BackButtons {
  public:
    void add(QAbstractButton* button);
    // False when no button shows: the key is left to the one who asked.
    bool press();

  private:
    QList<QPointer<QAbstractButton>> m_buttons;
};
