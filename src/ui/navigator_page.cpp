#include "ui/navigator_page.h"

#include "ui/navigator.h"

NavigatorPage::NavigatorPage(QWidget* parent) : QWidget(parent) {}

Navigator* NavigatorPage::navigator() const {
    return m_navigator ? m_navigator : Navigator::of(this);
}

void NavigatorPage::finish(const QVariant& result) {
    if (m_navigator) {
        m_navigator->remove(this, result);
    }
}
