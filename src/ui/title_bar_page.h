#pragma once

#include "ui/navigator_page.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"

class QLabel;
class QHBoxLayout;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// A page with a title bar (a back button, the title and the page's actions)
// over scrolling content at most maxContentWidth wide, centred.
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
    void setContentMargin(int margin);
    // An icon action at the bar's right end, in the order added.
    QToolButton* addBarAction(PosIcon::Kind kind, const QString& toolTip);
    // The bar in other colours than the primary ones (a camera page's black bar).
    void setBarColours(PosTheme::Colour background, PosTheme::Colour content);
    // Puts body in place of the scrolling content, filling the page under the
    // bar; contentLayout() is gone from then on.
    void setBody(QWidget* body);

  private:
    QWidget* centred(QWidget* widget);
    void styleBar();

    int m_maxContentWidth;
    QVBoxLayout* m_outer;
    QWidget* m_bar;
    QHBoxLayout* m_barLayout;
    QLabel* m_title;
    QToolButton* m_back;
    QScrollArea* m_scroll;
    QHBoxLayout* m_row;
    QVBoxLayout* m_content;
    PosTheme::Colour m_barColour = PosTheme::Colour::primary;
    PosTheme::Colour m_onBarColour = PosTheme::Colour::onPrimary;
    QList<std::pair<QToolButton*, PosIcon::Kind>> m_actions;
};
