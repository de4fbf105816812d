/*
 * Builds a card as a column with a title row on top and, below it, a body layout for the caller to
 * fill. The row starts hidden and follows the title alone, so an icon set on a card without a
 * title stays unseen until a title arrives. The texts with @ names go through
 * PosTheme::styleSheet() before they reach the widget.
 */
#include "ui/titled_card.h"

#include "ui/clamped_label.h"
#include "ui/pos_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 24;

}  // namespace

TitledCard::TitledCard(const QString& name, Heading heading, QWidget* parent)
    : QFrame(parent),
      m_titleRow(new QWidget(this)),
      m_icon(new QLabel(m_titleRow)),
      m_title(new ClampedLabel(2, m_titleRow)),
      m_body(new QVBoxLayout) {
    setObjectName(name);
    setProperty("role", "card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    auto* row = new QHBoxLayout(m_titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_icon->hide();
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_title->setStyleSheet(PosTheme::styleSheet(
        heading == Heading::section
            ? QStringLiteral("font-size: @sectionSize; font-weight: 500; color: @primary;")
            : QStringLiteral("font-size: 17px; font-weight: 700;")));
    row->addWidget(m_title, 1);
    m_titleRow->hide();
    column->addWidget(m_titleRow);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(10);
    // m_body was made without a parent; adding it here hands it to the card's own layout, which
    // then owns it.
    column->addLayout(m_body);
}

void TitledCard::setTitle(const QString& title) {
    m_title->setFullText(title);
    // An empty title hides the icon too, since both sit in this row.
    m_titleRow->setVisible(!title.isEmpty());
}

void TitledCard::setIcon(std::optional<PosIcon::Kind> icon) {
    m_icon->setVisible(icon.has_value());
    m_icon->setPixmap(
        icon ? PosIcon::pixmap(*icon, kIconSize, PosTheme::colour(PosTheme::Colour::primary))
             : QPixmap());
}

QLabel* TitledCard::titleLabel() const {
    return m_title;
}
