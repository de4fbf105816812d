#pragma once

#include <QObject>

class QWidget;

// The mouse wheel scrolls the page, never a value. A drop-down, spin box,
// slider or tab row that the pointer passes while the page scrolls would
// otherwise take the wheel and change its value (another language, another
// server, another company); here the wheel goes on to the scroll area around
// it, and no longer gives such a control the focus. Values change by a tap,
// by the opened list, or by the keyboard once the control has the focus.
// Watches every widget of the application.
class PageScrollWheel : public QObject {
    Q_OBJECT

  public:
    // Installs the one watcher on the application; once is enough.
    static void install();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using QObject::QObject;
};
