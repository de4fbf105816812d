#include "ui/page_scroll_wheel.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QTabBar>

namespace {

// A control whose value the toolkit steps with the wheel. A scroll bar is
// left alone: scrolling is what its wheel is for.
bool stepsValueWithWheel(const QObject& object) {
    return qobject_cast<const QComboBox*>(&object) ||
           qobject_cast<const QAbstractSpinBox*>(&object) ||
           qobject_cast<const QTabBar*>(&object) ||
           (qobject_cast<const QAbstractSlider*>(&object) &&
            !qobject_cast<const QScrollBar*>(&object));
}

}  // namespace

void PageScrollWheel::install() {
    static PageScrollWheel* watcher = nullptr;
    if (!watcher) {
        watcher = new PageScrollWheel(qApp);
        qApp->installEventFilter(watcher);
    }
}

bool PageScrollWheel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Polish || type == QEvent::Wheel) && stepsValueWithWheel(*watched)) {
        if (type == QEvent::Wheel) {
            // Handled here and left unaccepted: the toolkit hands the wheel
            // on to the parents, up to the scroll area's viewport.
            event->ignore();
            return true;
        }
        auto* control = static_cast<QWidget*>(watched);
        if (control->focusPolicy() == Qt::WheelFocus) {
            control->setFocusPolicy(Qt::StrongFocus);
        }
    }
    return QObject::eventFilter(watched, event);
}
