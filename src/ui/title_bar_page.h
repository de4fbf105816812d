#pragma once

#include "ui/navigator_page.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

// A page with a title bar (a back button and the title) over scrolling
// content at most maxContentWidth wide, centred.
class TitleBarPage : public NavigatorPage {
    Q_OBJECT

  public:
    explicit TitleBarPage(int maxContentWidth, QWidget* parent = nullptr);

  protected:
    void setTitle(const QString& title);
    QVBoxLayout* contentLayout() const { return m_content; }

  private:
    QLabel* m_title;
    QToolButton* m_back;
    QVBoxLayout* m_content;
};
