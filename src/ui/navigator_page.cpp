#include "ui/navigator_page.h"

#include "ui/navigator.h"

NavigatorPage::NavigatorPage(QWidget* parent) : QWidget(parent) {}

void NavigatorPage::finish(const QVariant& result) {
    if (m_navigator) {
        m_navigator->remove(this, result);
    }
}
