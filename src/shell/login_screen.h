#pragma once

#include "settings/global_data.h"
#include "shell/login_state.h"
#include "ui/navigator_page.h"

#include <functional>

class CardButton;
class ClampedLabel;
class DataPrivacyFooter;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class ServerPicker;

// The first screen: the form filled for the active server, the server picker,
// the demo access, the quick manual and the settings. A successful sign-in
// puts the settings or the session start in its place.
class LoginScreen : public NavigatorPage {
    Q_OBJECT

  public:
    // Builds the session start for a signed-in session.
    using SessionStartFactory = std::function<NavigatorPage*(const GlobalData& session)>;

    explicit LoginScreen(
        SessionStartFactory sessionStart,
        LoginState::Dependencies dependencies = LoginState::Dependencies::defaults(),
        QWidget* parent = nullptr);

    LoginState& state() { return *m_state; }

    void retranslate() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // Each built inside its final parent: a widget moved into another takes
    // its style sheets anew, children and all.
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildManualCard(QWidget* parent);
    QWidget* buildFormCard(QWidget* parent);
    void redraw();
    void redrawServers();
    void placeFirstFocus();
    void openNext(LoginState::Destination destination);
    void openRoute(const QString& route);

    SessionStartFactory m_sessionStart;
    LoginState* m_state;
    bool m_shownOnce = false;
    bool m_focusPlaced = false;

    CardButton* m_manualCard = nullptr;
    QLabel* m_manualTitle = nullptr;
    ClampedLabel* m_manualIntro = nullptr;
    QWidget* m_serverRow = nullptr;
    QLabel* m_serverLabel = nullptr;
    ServerPicker* m_serverPicker = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_form = nullptr;
    CardButton* m_demoCard = nullptr;
    QLabel* m_demoTitle = nullptr;
    QLabel* m_demoHint = nullptr;
    QLabel* m_usernameLabel = nullptr;
    QLineEdit* m_usernameField = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_passwordField = nullptr;
    QToolButton* m_reveal = nullptr;
    QStackedWidget* m_signInSlot = nullptr;
    QPushButton* m_signIn = nullptr;
    QPushButton* m_finger = nullptr;
    QPushButton* m_settings = nullptr;
    DataPrivacyFooter* m_footer = nullptr;
};
