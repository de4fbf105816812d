#pragma once

#include "ui/back_buttons.h"

#include <QCoroTask>
#include <QVariant>
#include <QWidget>

#include <functional>

class Navigator;
class ScreenState;

// A screen on the navigator's stack. finish() takes it off the stack and hands
// the result to whoever pushed it. The Escape key and a device's back key go
// back as the page's own back or cancel button does.
class NavigatorPage : public QWidget {
    Q_OBJECT

  public:
    using Action = std::function<QCoro::Task<>()>;

    explicit NavigatorPage(QWidget* parent = nullptr);

    // The navigator that shows this page (also when it is shown inside another
    // page), or nullptr while it is not in a window's stack.
    Navigator* navigator() const;
    void finish(const QVariant& result = {});

    // Redraws the page's texts after the interface language changed.
    virtual void retranslate() {}

  protected:
    // A button that takes the page back (back, cancel): see BackButtons.
    void addBackButton(QAbstractButton* button);
    // What the Escape key and a device's back key do on this page: press its
    // back button. A page whose way back has no button of its own says so here.
    virtual void goBack();

    // The one way a page runs what the user asked of its state: started at
    // once, nothing waits for it. A tap while the state is busy is ignored
    // (false). A failure that escapes the action is shown: one of the system's
    // own errors by its user text, anything else by the state's generic text.
    bool runAction(ScreenState& state, Action action);
    // What the state notifies is shown in the notification bar.
    void showNotificationsOf(ScreenState& state);
    // Puts the focus in field, the one the page's first use types into, so
    // that what is typed at once is not lost; unless the person is already
    // typing in another field of the page. Nothing while field is hidden.
    void focusFirstInput(QWidget* field);
    void showNotification(const QString& text);

  private:
    friend class Navigator;
    Navigator* m_navigator = nullptr;
    BackButtons m_backButtons;
};
