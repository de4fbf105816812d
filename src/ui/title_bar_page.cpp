#include "ui/title_bar_page.h"

#include "ui/navigator.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

TitleBarPage::TitleBarPage(int maxContentWidth, QWidget* parent) : NavigatorPage(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("titleBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(PosTheme::styleSheet(
        QStringLiteral("#titleBar { background: @primary; } #titleBar QLabel { color: @onPrimary;"
                       " font-size: @barTitleSize; font-weight: 500; }"
                       " #titleBar QToolButton { border: none; }")));
    bar->setMinimumHeight(PosTheme::tallTouch);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 16, 0);
    m_back = new QToolButton(bar);
    m_back->setIcon(
        PosIcon::icon(PosIcon::Kind::Back, PosTheme::colour(PosTheme::Colour::onPrimary)));
    m_back->setIconSize(QSize(24, 24));
    m_back->setMinimumSize(PosTheme::minimumTouch, PosTheme::minimumTouch);
    m_back->setAccessibleName(QStringLiteral("back"));
    connect(m_back, &QToolButton::clicked, this, [this] { finish(); });
    barLayout->addWidget(m_back);
    m_title = new QLabel(bar);
    barLayout->addWidget(m_title, 1);
    outer->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(16, 16, 16, 16);
    auto* column = new QWidget(holder);
    column->setMaximumWidth(maxContentWidth);
    m_content = new QVBoxLayout(column);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(12);
    row->addStretch();
    row->addWidget(column, 100);
    row->addStretch();
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);
}

void TitleBarPage::setTitle(const QString& title) {
    m_title->setText(title);
}
