#pragma once

#include "ui/title_bar_page.h"

class QPushButton;

// The quick manual: six numbered steps from the first settings to a test sale,
// and a button that opens the settings. Its texts follow the locale of its
// place in the window, not the configured language.
class ManualScreen : public TitleBarPage {
    Q_OBJECT

  public:
    explicit ManualScreen(QWidget* parent = nullptr);

    void retranslate() override;

  private:
    void openSettings();
    void rebuild();

    QWidget* m_body = nullptr;
};
