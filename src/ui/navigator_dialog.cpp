/*
 * Hands a dialog's result to the navigator that shows it, which does the closing; with no
 * navigator set, finish() does nothing.
 */
#include "ui/navigator_dialog.h"

#include "ui/navigator.h"

NavigatorDialog::NavigatorDialog(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("navigatorDialog"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
}

void NavigatorDialog::finish(const QVariant& result) {
    if (m_navigator) {
        m_navigator->closeDialog(this, result);
    }
}

void NavigatorDialog::addCancelButton(QAbstractButton* button) {
    m_cancelButtons.add(button);
}
