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
    // Pinned above the scrolling content, at its width; the page owns it.
    void setHeader(QWidget* header);
    // Pinned under the scrolling content across the whole page; the page owns it.
    void setFooter(QWidget* footer);

  private:
    QWidget* centred(QWidget* widget);

    int m_maxContentWidth;
    QVBoxLayout* m_outer;
    QLabel* m_title;
    QToolButton* m_back;
    QVBoxLayout* m_content;
};
