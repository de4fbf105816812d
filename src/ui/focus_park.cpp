/*
 * Moves the focus to the holder before the control is disabled or hidden; afterwards Qt would
 * already have passed it on.
 */
#include "ui/focus_park.h"

#include <QWidget>

namespace {

void parkFocus(QWidget* control, QWidget* holder) {
    // A focused child inside the control does not count.
    if (control->hasFocus()) {
        holder->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace

void FocusPark::setEnabled(QWidget* control, bool enabled, QWidget* holder) {
    if (!enabled) {
        parkFocus(control, holder);
    }
    control->setEnabled(enabled);
}

void FocusPark::setVisible(QWidget* control, bool visible, QWidget* holder) {
    if (!visible) {
        parkFocus(control, holder);
    }
    control->setVisible(visible);
}
