/*
 * Builds the salesperson menu once, in the constructor: a title row, three tappable cards and the
 * exit button, stacked in one card. After that only the customer's name beside the title changes,
 * and redraw() reads it afresh from the screen state. The view keeps no choice of its own: a tap
 * on a card goes straight to the screen state, which starts a new client or shows another section,
 * while the exit goes to the navigator.
 */
#include "backoffice/salesperson_menu_view.h"

#include "backoffice/pos_vendedor_screen_state.h"
#include "ui/card_button.h"
#include "ui/clamped_label.h"
#include "ui/navigator.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/routes.h"
#include "ui/titled_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SalespersonMenuView::SalespersonMenuView(PosVendedorScreenState& state, Page& page, QWidget* parent)
    : SalespersonSectionView(state, page, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* menu = new TitledCard(u"vendorMenu"_s, TitledCard::Heading::bold, this);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(uiText(u"menu"_s), menu);
    title->setStyleSheet(u"font-size: 22px; font-weight: 700;"_s);
    titleRow->addWidget(title);
    // Left without text here: redraw() decides whether a customer is named. The stretch of 1 below
    // gives the name all the width the title does not need.
    m_client = new ClampedLabel(1, menu);
    m_client->setObjectName(u"vendor-menu-selected-client"_s);
    m_client->setStyleSheet(u"font-size: 22px; font-weight: 700;"_s);
    titleRow->addWidget(m_client, 1);
    menu->body()->addLayout(titleRow);

    // Makes one card and appends it to the menu, so the order of the calls below is the order on
    // the screen. It captures locals by reference, which holds only because it is called within
    // the constructor; onTap is copied into the connection and outlives it, so a handler must
    // capture this and no local.
    const auto entry = [&](const QString& name, PosIcon::Kind icon, const QString& titleKey,
                           const QString& subtitleKey, auto onTap) {
        auto* button = new CardButton(name, CardButton::Look::plain, menu);
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(14);
        auto* glyph = new QLabel(button);
        glyph->setPixmap(PosIcon::pixmap(icon, 28, PosTheme::colour(PosTheme::Colour::primary)));
        row->addWidget(glyph);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* t = new QLabel(uiText(titleKey), button);
        t->setStyleSheet(u"font-weight: 700;"_s);
        texts->addWidget(t);
        auto* s = new QLabel(uiText(subtitleKey), button);
        s->setProperty("role", "muted");
        s->setWordWrap(true);
        texts->addWidget(s);
        row->addLayout(texts, 1);
        connect(button, &QPushButton::clicked, this, onTap);
        menu->body()->addWidget(button);
    };
    // The constructor's parameter hides the state() method, hence this->state() in the handlers,
    // which run long after the constructor has returned.
    entry(u"vendorMenuCreate"_s, PosIcon::Kind::Person, u"createEntity"_s,
          u"createEntitySubtitle"_s, [this] { this->state().newClient(); });
    entry(u"vendorMenuSearch"_s, PosIcon::Kind::Person, u"searchEntity"_s,
          u"searchEntitySubtitle"_s,
          [this] { this->state().showSection(SalespersonSection::pesquisarEntidade); });
    entry(u"vendorMenuHistory"_s, PosIcon::Kind::Book, u"history"_s, u"sellerHistorySubtitle"_s,
          [this] { this->state().showSection(SalespersonSection::historico); });

    auto* exitButton = new QPushButton(
        PosIcon::icon(PosIcon::Kind::SignIn, PosTheme::colour(PosTheme::Colour::onPrimary)),
        uiText(u"exit"_s), menu);
    exitButton->setObjectName(u"vendorExit"_s);
    exitButton->setProperty("role", "primary");
    exitButton->setFixedHeight(PosTheme::largeTouch);
    connect(exitButton, &QPushButton::clicked, this, &SalespersonMenuView::exit);
    menu->body()->addWidget(exitButton);
    column->addWidget(menu);
}

// The name is shown only when there is a customer and the name is more than blanks: "  Client A "
// becomes "- Client A", with "Client A" as the tooltip, and a customer with a blank name leaves
// the title alone. Text and tooltip are emptied along with hiding, so no earlier customer's name
// stays in the label.
void SalespersonMenuView::redraw() {
    const QString name = state().entityName().trimmed();
    const bool shown = state().hasCustomer() && !name.isEmpty();
    m_client->setVisible(shown);
    m_client->setToolTip(shown ? name : QString());
    m_client->setFullText(shown ? u"- "_s + name : QString());
}

// Without a navigator around this view the tap does nothing.
void SalespersonMenuView::exit() {
    // The sign-in takes the whole stack: nothing of this screen is reached by going back.
    if (Navigator* nav = Navigator::of(this)) {
        nav->pushNamedAndRemoveAll(Routes::login);
    }
}
