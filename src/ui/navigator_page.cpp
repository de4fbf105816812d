/*
 * Connects a screen to its navigator and to the state it works on. Leaving goes through finish(),
 * which acts only when m_navigator is set, while navigator() also looks one up from the widget
 * tree. Failures from runAction() go to the state's notify(), so they reach the bar only if the
 * page has called showNotificationsOf() for that state.
 */
#include "ui/navigator_page.h"

#include "foundation/edge_runner.h"
#include "foundation/pos_exception.h"
#include "ui/navigator.h"
#include "ui/screen_state.h"

#include <QPointer>

#include <optional>

NavigatorPage::NavigatorPage(QWidget* parent) : QWidget(parent) {}

Navigator* NavigatorPage::navigator() const {
    return m_navigator ? m_navigator : Navigator::of(this);
}

void NavigatorPage::finish(const QVariant& result) {
    if (m_navigator) {
        m_navigator->remove(this, result);
    }
}

void NavigatorPage::addBackButton(QAbstractButton* button) {
    m_backButtons.add(button);
}

void NavigatorPage::goBack() {
    m_backButtons.press();
}

bool NavigatorPage::runAction(ScreenState& state, Action action) {
    if (state.busy()) {
        return false;
    }
    // The state may be destroyed while the action is suspended; the pointer then turns null and
    // the failure is dropped.
    const QPointer<ScreenState> target(&state);
    EdgeRunner::start(
        [target, action = std::move(action)]() -> QCoro::Task<> {
            bool failed = false;
            std::optional<QString> ownText;
            try {
                QCoro::Task<> running = action();
                co_await running;
            } catch (const PosException& error) {
                failed = true;
                ownText = error.userText();
            } catch (...) {
                failed = true;
            }
            if (failed && target) {
                target->notify(ownText ? *ownText : target->genericFailureText());
            }
        },
        {});
    return true;
}

void NavigatorPage::focusFirstInput(QWidget* field) {
    const QWidget* focused = window()->focusWidget();
    // Only a visible widget that accepts text input counts as typing, so a focused button gives
    // way to the field.
    const bool typing = focused && focused != field && isAncestorOf(focused) &&
                        focused->isVisible() && focused->testAttribute(Qt::WA_InputMethodEnabled);
    if (!typing && field->isVisible()) {
        field->setFocus(Qt::OtherFocusReason);
    }
}

void NavigatorPage::showNotificationsOf(ScreenState& state) {
    connect(&state, &ScreenState::notification, this, &NavigatorPage::showNotification);
}

void NavigatorPage::showNotification(const QString& text) {
    if (Navigator* nav = navigator()) {
        nav->showNotification(text);
    }
}
