/*
 * Builds the page as one vertical layout: a title bar and, below it, a scroll area that takes the
 * remaining height. The setters work around these two: a header goes between them, a footer after
 * them, and a body takes the scroll area's place. styleBar() paints the bar and its icons from two
 * stored colours and runs again when setBarColours() changes them.
 */
#include "ui/title_bar_page.h"

#include "ui/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

TitleBarPage::TitleBarPage(int maxContentWidth, QWidget* parent)
    : NavigatorPage(parent), m_maxContentWidth(maxContentWidth) {
    auto* outer = new QVBoxLayout(this);
    m_outer = outer;
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("titleBar"));
    m_bar->setAttribute(Qt::WA_StyledBackground);
    m_bar->setMinimumHeight(PosTheme::tallTouch);
    m_barLayout = new QHBoxLayout(m_bar);
    m_barLayout->setContentsMargins(8, 0, 8, 0);
    m_back = new QToolButton(m_bar);
    m_back->setIconSize(QSize(24, 24));
    m_back->setMinimumSize(PosTheme::minimumTouch, PosTheme::minimumTouch);
    m_back->setAccessibleName(QStringLiteral("back"));
    connect(m_back, &QToolButton::clicked, this, [this] { finish(); });
    addBackButton(m_back);
    m_barLayout->addWidget(m_back);
    m_title = new QLabel(m_bar);
    m_barLayout->addWidget(m_title, 1);
    outer->addWidget(m_bar);
    // Comes after m_bar and m_back are created, since it styles both.
    styleBar();

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(m_scroll);
    m_row = new QHBoxLayout(holder);
    m_row->setContentsMargins(16, 16, 16, 16);
    auto* column = new QWidget(holder);
    column->setMaximumWidth(maxContentWidth);
    m_content = new QVBoxLayout(column);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(12);
    m_row->addStretch();
    // The stretch of 100 gives the column all the width up to its maximum; only then do the side
    // stretches, at 0, share the rest. With 968 pixels between the margins and a maximum of 600,
    // each side gets 184.
    m_row->addWidget(column, 100);
    m_row->addStretch();
    m_scroll->setWidget(holder);
    outer->addWidget(m_scroll, 1);
}

void TitleBarPage::setTitle(const QString& title) {
    m_title->setText(title);
}

QWidget* TitleBarPage::centred(QWidget* widget) {
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    // No bottom margin here, as the scrolling content below brings its own top margin.
    row->setContentsMargins(16, 16, 16, 0);
    widget->setMaximumWidth(m_maxContentWidth);
    row->addStretch();
    row->addWidget(widget, 100);
    row->addStretch();
    return holder;
}

void TitleBarPage::setHeader(QWidget* header) {
    // Index 1 is the place right under the bar, so a header set later would stand above an earlier
    // one.
    m_outer->insertWidget(1, centred(header));
}

void TitleBarPage::setFooter(QWidget* footer) {
    footer->setParent(this);
    m_outer->addWidget(footer);
}

void TitleBarPage::setContentMargin(int margin) {
    m_row->setContentsMargins(margin, margin, margin, margin);
}

QToolButton* TitleBarPage::addBarAction(PosIcon::Kind kind, const QString& toolTip) {
    auto* button = new QToolButton(m_bar);
    button->setIcon(PosIcon::icon(kind, PosTheme::colour(m_onBarColour)));
    button->setIconSize(QSize(24, 24));
    button->setMinimumSize(PosTheme::minimumTouch, PosTheme::minimumTouch);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    m_barLayout->addWidget(button);
    // The kind is kept because an icon is drawn in one colour: styleBar() needs it to draw the
    // icon again in another.
    m_actions.append({button, kind});
    return button;
}

void TitleBarPage::setBarColours(PosTheme::Colour background, PosTheme::Colour content) {
    m_barColour = background;
    m_onBarColour = content;
    styleBar();
}

void TitleBarPage::setBody(QWidget* body) {
    // replaceWidget() hands back the old layout item, which the caller must delete; the scroll
    // area itself goes separately on the next line. The holder, the column and their layouts die
    // with it, so setContentMargin() has to be called before this, and setBody() only once.
    delete m_outer->replaceWidget(m_scroll, body);
    delete m_scroll;
    m_scroll = nullptr;
}

void TitleBarPage::styleBar() {
    m_bar->setStyleSheet(PosTheme::styleSheet(
        QStringLiteral("#titleBar { background: %1; } #titleBar QLabel { color: %2;"
                       " font-size: @barTitleSize; font-weight: 500; }"
                       " #titleBar QToolButton { border: none; }")
            .arg(PosTheme::css(m_barColour), PosTheme::css(m_onBarColour))));
    const QColor content = PosTheme::colour(m_onBarColour);
    m_back->setIcon(PosIcon::icon(PosIcon::Kind::Back, content));
    for (const auto& [button, kind] : m_actions) {
        button->setIcon(PosIcon::icon(kind, content));
    }
}
