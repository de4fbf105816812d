/*
 * Keeps weak pointers to buttons and clicks the newest visible one; buttons deleted meanwhile turn
 * null and are skipped, then purged by the next add().
 */
#include "ui/back_buttons.h"

void BackButtons::add(QAbstractButton* button) {
    m_buttons.removeAll(nullptr);
    m_buttons.append(button);
}

bool BackButtons::press() {
    for (auto it = m_buttons.crbegin(); it != m_buttons.crend(); ++it) {
        QAbstractButton* button = it->data();
        if (button && button->isVisible()) {
            if (button->isEnabled()) {
                button->click();
            }
            return true;
        }
    }
    return false;
}
