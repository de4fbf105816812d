/*
 * Draws the salesperson's screen from its state: a bar on top and, under it, either the workspace
 * or the locked view. build makes the fixed frame once; redraw, run on every state change, picks
 * the view and either has the section built or lets it redraw itself. m_builtSection records which
 * section m_section was made for and decides between the two. Section views get the state and this
 * screen, through which they run actions and ask for focus.
 */
#include "backoffice/pos_vendedor_screen.h"

#include "backoffice/salesperson_client_search_view.h"
#include "backoffice/salesperson_customer_card_view.h"
#include "backoffice/salesperson_history_view.h"
#include "backoffice/salesperson_menu_view.h"
#include "backoffice/salesperson_notice_bar.h"
#include "backoffice/salesperson_order_view.h"
#include "i18n/pos_text.h"
#include "shell/session_company_footer.h"
#include "ui/centred_scroll_column.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxContentWidth = 760;

}  // namespace

PosVendedorScreen::PosVendedorScreen(GlobalData session, QWidget* parent)
    : PosVendedorScreen(std::move(session), PosVendedorScreenState::Dependencies{}, parent) {}

PosVendedorScreen::PosVendedorScreen(GlobalData session,
                                     PosVendedorScreenState::Dependencies dependencies,
                                     QWidget* parent)
    : NavigatorPage(parent), m_state(std::move(session), std::move(dependencies)) {
    build();
    showNotificationsOf(m_state);
    connect(&m_state, &ScreenState::changed, this, &PosVendedorScreen::redraw);
    redraw();
    // Comes last, with redraw connected and a first view in place, so that what the loading
    // announces has widgets to reach.
    m_state.open();
}

void PosVendedorScreen::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(u"vendorBar"_s);
    // A QLabel is itself a QFrame in Qt, so the rule names the object: a plain QFrame selector
    // would give the label inside the same minimum height and background.
    bar->setStyleSheet(PosTheme::styleSheet(
        u"QFrame#vendorBar { background: @primary; min-height: @tallTouch; }"
        "QFrame#vendorBar QLabel { color: @onPrimary; font-size: @barTitleSize; font-weight: 500; }"_s));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 0, 20, 0);
    m_barTitle = new QLabel(bar);
    barRow->addWidget(m_barTitle);
    root->addWidget(bar);

    auto* body = new QWidget(this);
    m_body = new QStackedLayout(body);
    root->addWidget(body, 1);

    m_workspace = new QWidget(body);
    auto* workspace = new QVBoxLayout(m_workspace);
    workspace->setContentsMargins(0, 0, 0, 0);
    workspace->setSpacing(0);
    auto* scroll = new CentredScrollColumn(kMaxContentWidth, 14, m_workspace);
    m_page = scroll;
    QVBoxLayout* columnLayout = scroll->columnLayout();
    // Left empty for buildSection to fill. The stretch after it takes the spare height, which
    // keeps a short section at the top.
    m_sectionHolder = new QVBoxLayout;
    columnLayout->addLayout(m_sectionHolder);
    columnLayout->addStretch(1);
    workspace->addWidget(scroll, 1);
    // Out of the page that scrolls: in sight wherever the page stands.
    m_notice = new SalespersonNoticeBar(scroll, m_workspace);
    workspace->addWidget(m_notice);

    auto* footer = new QFrame(m_workspace);
    footer->setObjectName(u"vendorFooter"_s);
    footer->setStyleSheet(PosTheme::styleSheet(
        u"QFrame#vendorFooter { background: @surface; border-top: 1px solid @outlineVariant; }"_s));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 8, 12, 8);
    footerRow->addWidget(new SessionCompanyFooter(m_state.session(), footer), 1);
    workspace->addWidget(footer);
    m_body->addWidget(m_workspace);

    m_locked = new QWidget(body);
    m_locked->setObjectName(u"vendorLocked"_s);
    auto* locked = new QVBoxLayout(m_locked);
    locked->setAlignment(Qt::AlignCenter);
    auto* lock = new QLabel(m_locked);
    lock->setPixmap(
        PosIcon::pixmap(PosIcon::Kind::Lock, 56, PosTheme::colour(PosTheme::Colour::mutedText)));
    lock->setAlignment(Qt::AlignCenter);
    locked->addWidget(lock);
    const PosText text = PosText::of(locale());
    auto* lockedTitle = new QLabel(text.ui(u"noSellerAccess"_s), m_locked);
    lockedTitle->setObjectName(u"vendorLockedTitle"_s);
    lockedTitle->setAlignment(Qt::AlignCenter);
    lockedTitle->setWordWrap(true);
    lockedTitle->setStyleSheet(u"font-size: 22px; font-weight: 700;"_s);
    locked->addWidget(lockedTitle);
    auto* rules = new QLabel(text.ui(u"sellerAccessRules"_s), m_locked);
    rules->setProperty("role", "muted");
    rules->setAlignment(Qt::AlignCenter);
    rules->setWordWrap(true);
    locked->addWidget(rules);
    m_body->addWidget(m_locked);
}

void PosVendedorScreen::retranslate() {
    // Forgetting the built section makes redraw construct the view again under the new locale.
    // Whatever a view holds only in its own widgets is lost with it.
    m_builtSection.reset();
    redraw();
}

void PosVendedorScreen::redraw() {
    m_barTitle->setText(PosText::of(locale()).ui(u"seller"_s));
    // Asked again on each redraw. A refused user leaves here before a section is built, so
    // m_section stays null if none was built earlier.
    if (!m_state.canUseVendedor()) {
        m_body->setCurrentWidget(m_locked);
        return;
    }
    m_body->setCurrentWidget(m_workspace);
    m_notice->setMessage(m_state.noticeText());
    // An empty optional differs from every section, so the first redraw and the one after
    // retranslate both build. With menu built, a state now at historico builds a new view, while
    // one still at menu only redraws.
    if (m_builtSection != m_state.section()) {
        buildSection();
    } else {
        m_section->redraw();
    }
    // What came or went is laid out at once: a turn of the event loop in
    // between would show the section squeezed into its old height, every
    // control under the finger moved for a moment.
    m_page->fitColumn();
}

void PosVendedorScreen::buildSection() {
    if (m_section) {
        // A button inside the old view may be what changed the section, and its code may still be
        // running. Deletion therefore waits for the event loop, and hiding takes the view out of
        // sight until then.
        m_section->hide();
        m_section->deleteLater();
    }
    switch (m_state.section()) {
        case SalespersonSection::menu:
            m_section = new SalespersonMenuView(m_state, *this);
            break;
        case SalespersonSection::pesquisarEntidade:
            m_section = new SalespersonClientSearchView(m_state, *this);
            break;
        case SalespersonSection::criarEntidade:
            m_section = new SalespersonCustomerCardView(m_state, *this);
            break;
        case SalespersonSection::encomenda:
            m_section = new SalespersonOrderView(m_state, *this);
            break;
        case SalespersonSection::historico:
            m_section = new SalespersonHistoryView(m_state, *this);
            break;
    }
    // Recorded before the view is shown and opened: a change announced by those calls comes back
    // into redraw, which then finds the section built and does not build it a second time.
    m_builtSection = m_state.section();
    m_sectionHolder->addWidget(m_section);
    if (QAbstractButton* back = m_section->backButton()) {
        addBackButton(back);
    }
    // Shown now, not when the layout gets to it: the section's first field
    // takes the focus at once.
    m_section->show();
    m_section->redraw();
    m_section->opened();
}

bool PosVendedorScreen::run(NavigatorPage::Action action) {
    return runAction(m_state, std::move(action));
}

void PosVendedorScreen::focusFirstInput(QWidget* field) {
    // The qualified name matters: an unqualified call would find this override and call itself
    // without end.
    NavigatorPage::focusFirstInput(field);
}
