#pragma once

#include "shell/config_state.h"
#include "ui/navigator_page.h"

class FieldErrorLabel;
class LabelledChoice;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class SegmentedChoice;
class ServerListView;
class TitledCard;
class ToggleSwitch;

// The settings of this terminal: servers, printer, voice and assistant,
// terminal kind, security and updates, saved together; a save leads to a new
// sign-in. While a PIN guards the settings, a locked view stands in front of
// the form until the PIN is entered, and again after the application has left
// the foreground.
class ConfigScreen : public NavigatorPage {
    Q_OBJECT

  public:
    explicit ConfigScreen(
        ConfigState::Dependencies dependencies = ConfigState::Dependencies::defaults(),
        QWidget* parent = nullptr);

    ConfigState& state() { return *m_state; }

    void retranslate() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void goBack() override;

  private:
    QWidget* buildLoading();
    QWidget* buildLocked();
    QWidget* buildForm();
    // A section of the form, its title retitled with the language.
    TitledCard* sectionCard(QWidget* parent, const QString& name, const QString& titleKey);
    QWidget* buildServerSection(QWidget* parent);
    QWidget* buildPrinterSection(QWidget* parent);
    QWidget* buildVoiceSection(QWidget* parent);
    QWidget* buildTerminalSection(QWidget* parent);
    QWidget* buildSecuritySection(QWidget* parent);
    QWidget* buildUpdatesSection(QWidget* parent);
    ConfigState::PinPrompts pinPrompts();
    void redraw();
    void redrawVoice(const PosText& text);
    void leave();
    void leaveToSignIn();
    // Brings the first field a save refused into view, with the focus.
    void showFirstError();

    ConfigState* m_state;
    bool m_windowWatched = false;

    QStackedWidget* m_pages = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_lockedPage = nullptr;
    QWidget* m_formPage = nullptr;

    QLabel* m_lockedTitle = nullptr;
    QLabel* m_lockedHelp = nullptr;
    QPushButton* m_unlock = nullptr;
    QPushButton* m_back = nullptr;

    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QList<std::pair<TitledCard*, QString>> m_sectionTitles;

    ServerListView* m_serverList = nullptr;
    LabelledChoice* m_testCountry = nullptr;
    QLabel* m_testCountryHelp = nullptr;

    SegmentedChoice* m_printerType = nullptr;
    SegmentedChoice* m_paperSize = nullptr;
    QWidget* m_bluetoothBox = nullptr;
    LabelledChoice* m_pairedPrinter = nullptr;
    FieldErrorLabel* m_bluetoothError = nullptr;
    QPushButton* m_refreshPrinters = nullptr;
    QWidget* m_ipBox = nullptr;
    QLabel* m_printerIpLabel = nullptr;
    QLineEdit* m_printerIp = nullptr;
    FieldErrorLabel* m_printerIpError = nullptr;

    SegmentedChoice* m_aiResource = nullptr;
    SegmentedChoice* m_inputMode = nullptr;
    SegmentedChoice* m_responseMode = nullptr;
    LabelledChoice* m_language = nullptr;
    LabelledChoice* m_voice = nullptr;
    QProgressBar* m_voicesLoading = nullptr;
    QPushButton* m_preview = nullptr;
    SegmentedChoice* m_modelProfile = nullptr;

    LabelledChoice* m_terminal = nullptr;

    QLabel* m_biometricLabel = nullptr;
    QLabel* m_biometricHelp = nullptr;
    ToggleSwitch* m_biometric = nullptr;
    LabelledChoice* m_biometricMode = nullptr;
    QLabel* m_protectLabel = nullptr;
    QLabel* m_protectHelp = nullptr;
    ToggleSwitch* m_protect = nullptr;
    QPushButton* m_changePin = nullptr;

    QLabel* m_showUpdatesLabel = nullptr;
    QLabel* m_showUpdatesHelp = nullptr;
    ToggleSwitch* m_showUpdates = nullptr;

    QPushButton* m_save = nullptr;
};
