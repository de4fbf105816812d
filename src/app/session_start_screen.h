#pragma once

#include "app/session_start_state.h"
#include "settings/global_data.h"
#include "ui/navigator_page.h"

#include <functional>

class QStackedLayout;

// Opens the working screen of the terminal's kind in its own place once the
// configuration is read; nothing is pushed.
class SessionStartScreen : public NavigatorPage {
    Q_OBJECT

  public:
    // Builds the working screen as a child of the given parent: a screen
    // built outside and moved in would be restyled, every piece of it, on the way.
    using WorkingScreenFactory = std::function<QWidget*(PosTerminal, const GlobalData&, QWidget*)>;

    SessionStartScreen(GlobalData session, WorkingScreenFactory workingScreen,
                       std::shared_ptr<ConfigService> configService, QWidget* parent = nullptr);

    SessionStartState& state() { return m_state; }
    QWidget* workingScreen() const { return m_workingScreen; }

    void retranslate() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void redraw();
    QWidget* failurePage();

    GlobalData m_session;
    WorkingScreenFactory m_factory;
    SessionStartState m_state;
    QStackedLayout* m_stack;
    QWidget* m_loading;
    QWidget* m_failed = nullptr;
    QWidget* m_workingScreen = nullptr;
};
