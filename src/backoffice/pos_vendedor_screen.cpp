#include "backoffice/pos_vendedor_screen.h"

#include "backoffice/produto_list_tile.h"
#include "backoffice/vendor_lookup_field.h"
#include "i18n/pos_text.h"
#include "shell/entity_color.h"
#include "shell/session_company_footer.h"
#include "ui/busy_strip.h"
#include "ui/card_button.h"
#include "ui/centred_scroll_column.h"
#include "ui/clamped_label.h"
#include "ui/field_message_line.h"
#include "ui/navigator.h"
#include "ui/notice_label.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/routes.h"
#include "ui/scroll_into_view.h"
#include "ui/titled_card.h"
#include "ui/touch_combo_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxContentWidth = 760;
// Room kept in sight around what a save brings into view: the caption above
// a field and the message under it.
constexpr int kRevealMargin = 48;

QString uiText(const QWidget* place, const QString& key) {
    return PosText::of(place->locale()).ui(key);
}

// Keeps the cursor where it is unless the text really changed.
void setTextKept(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) {
        edit->setText(text);
    }
}

// A strip that comes and goes while something loads, holding its room so
// that what lies below it stays under the finger.
BusyStrip* steadyStrip(QWidget* parent) {
    auto* strip = new BusyStrip(parent);
    QSizePolicy policy = strip->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    strip->setSizePolicy(policy);
    return strip;
}

QWidget* captioned(QWidget* parent, const QString& caption, QWidget* field) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(caption, box);
    label->setProperty("role", "muted");
    column->addWidget(label);
    field->setParent(box);
    column->addWidget(field);
    return box;
}

}  // namespace

PosVendedorScreen::PosVendedorScreen(GlobalData session, QWidget* parent)
    : PosVendedorScreen(std::move(session), PosVendedorState::Dependencies{}, parent) {}

PosVendedorScreen::PosVendedorScreen(GlobalData session,
                                     PosVendedorState::Dependencies dependencies, QWidget* parent)
    : NavigatorPage(parent), m_state(std::move(session), std::move(dependencies)) {
    build();
    showNotificationsOf(m_state);
    connect(&m_state, &ScreenState::changed, this, &PosVendedorScreen::redraw);
    connect(&m_state, &PosVendedorState::saveOutcomeShown, this,
            &PosVendedorScreen::revealSaveOutcome);
    connect(&m_state, &PosVendedorState::nextLineReady, this, &PosVendedorScreen::startNextLine);
    redraw();
    m_state.open();
}

void PosVendedorScreen::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(u"vendorBar"_s);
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
    QWidget* column = scroll->column();
    QVBoxLayout* columnLayout = scroll->columnLayout();
    m_sectionHolder = new QVBoxLayout;
    columnLayout->addLayout(m_sectionHolder);
    m_notice = new NoticeLabel(NoticeLabel::Tone::accent, column);
    m_notice->setObjectName(u"vendorNotice"_s);
    columnLayout->addWidget(m_notice);
    columnLayout->addStretch(1);
    workspace->addWidget(scroll, 1);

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
    auto* lockedTitle = new QLabel(uiText(this, u"noSellerAccess"_s), m_locked);
    lockedTitle->setObjectName(u"vendorLockedTitle"_s);
    lockedTitle->setAlignment(Qt::AlignCenter);
    lockedTitle->setWordWrap(true);
    lockedTitle->setStyleSheet(u"font-size: 22px; font-weight: 700;"_s);
    locked->addWidget(lockedTitle);
    auto* rules = new QLabel(uiText(this, u"sellerAccessRules"_s), m_locked);
    rules->setProperty("role", "muted");
    rules->setAlignment(Qt::AlignCenter);
    rules->setWordWrap(true);
    locked->addWidget(rules);
    m_body->addWidget(m_locked);
}

void PosVendedorScreen::retranslate() {
    m_builtSection.reset();
    redraw();
}

void PosVendedorScreen::redraw() {
    m_barTitle->setText(uiText(this, u"seller"_s));
    if (!m_state.canUseVendedor()) {
        m_body->setCurrentWidget(m_locked);
        return;
    }
    m_body->setCurrentWidget(m_workspace);
    if (m_builtSection != m_state.section()) {
        buildSection();
    }
    switch (m_state.section()) {
        case VendorSection::menu:
            refreshMenu();
            break;
        case VendorSection::pesquisarEntidade:
            refreshSearch();
            break;
        case VendorSection::criarEntidade:
            refreshCard();
            break;
        case VendorSection::encomenda:
            refreshOrder();
            break;
        default:
            break;
    }
    const std::optional<QString>& notice = m_state.noticeText();
    m_notice->setVisible(notice.has_value());
    m_notice->setText(notice.value_or(QString()));
}

void PosVendedorScreen::buildSection() {
    if (m_sectionWidget) {
        m_sectionWidget->hide();
        m_sectionWidget->deleteLater();
    }
    m_menuClient = nullptr;
    m_search = nullptr;
    m_tiles = nullptr;
    m_shownClients.clear();
    m_cardFields.clear();
    m_colorIdentity.clear();
    m_taxId = nullptr;
    m_productTiles = nullptr;
    m_lineTiles = nullptr;
    m_shownProducts.clear();
    m_shownLines.clear();
    switch (m_state.section()) {
        case VendorSection::menu:
            m_sectionWidget = menuSection();
            break;
        case VendorSection::pesquisarEntidade:
            m_sectionWidget = searchSection();
            break;
        case VendorSection::criarEntidade:
            m_sectionWidget = cardSection();
            break;
        case VendorSection::encomenda:
            m_sectionWidget = orderSection();
            break;
        default:
            m_sectionWidget = historySection();
            break;
    }
    m_sectionHolder->addWidget(m_sectionWidget);
    m_builtSection = m_state.section();
}

QWidget* PosVendedorScreen::header(const QString& title) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* back = new QPushButton(PosIcon::icon(PosIcon::Kind::Back), uiText(this, u"back"_s), row);
    back->setObjectName(u"vendorBack"_s);
    connect(back, &QPushButton::clicked, this, [this] { m_state.goBack(); });
    addBackButton(back);
    layout->addWidget(back);
    auto* label = new QLabel(title, row);
    label->setObjectName(u"vendorSectionTitle"_s);
    label->setWordWrap(true);
    label->setStyleSheet(u"font-size: 22px; font-weight: 700;"_s);
    layout->addWidget(label, 1);
    return row;
}

QWidget* PosVendedorScreen::menuSection() {
    auto* menu = new TitledCard(u"vendorMenu"_s);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(uiText(this, u"menu"_s), menu);
    title->setStyleSheet(u"font-size: 22px; font-weight: 700;"_s);
    titleRow->addWidget(title);
    m_menuClient = new ClampedLabel(1, menu);
    m_menuClient->setObjectName(u"vendor-menu-selected-client"_s);
    m_menuClient->setStyleSheet(u"font-size: 22px; font-weight: 700;"_s);
    titleRow->addWidget(m_menuClient, 1);
    menu->body()->addLayout(titleRow);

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
        auto* t = new QLabel(uiText(this, titleKey), button);
        t->setStyleSheet(u"font-weight: 700;"_s);
        texts->addWidget(t);
        auto* s = new QLabel(uiText(this, subtitleKey), button);
        s->setProperty("role", "muted");
        s->setWordWrap(true);
        texts->addWidget(s);
        row->addLayout(texts, 1);
        connect(button, &QPushButton::clicked, this, onTap);
        menu->body()->addWidget(button);
    };
    entry(u"vendorMenuCreate"_s, PosIcon::Kind::Person, u"createEntity"_s,
          u"createEntitySubtitle"_s, [this] { m_state.newClient(); });
    entry(u"vendorMenuSearch"_s, PosIcon::Kind::Person, u"searchEntity"_s,
          u"searchEntitySubtitle"_s,
          [this] { m_state.showSection(VendorSection::pesquisarEntidade); });
    entry(u"vendorMenuHistory"_s, PosIcon::Kind::Book, u"history"_s, u"sellerHistorySubtitle"_s,
          [this] { m_state.showSection(VendorSection::historico); });

    auto* exitButton = new QPushButton(
        PosIcon::icon(PosIcon::Kind::SignIn, PosTheme::colour(PosTheme::Colour::onPrimary)),
        uiText(this, u"exit"_s), menu);
    exitButton->setObjectName(u"vendorExit"_s);
    exitButton->setProperty("role", "primary");
    exitButton->setFixedHeight(PosTheme::largeTouch);
    connect(exitButton, &QPushButton::clicked, this, &PosVendedorScreen::exit);
    menu->body()->addWidget(exitButton);
    return menu;
}

void PosVendedorScreen::refreshMenu() {
    const QString name = m_state.entityName().trimmed();
    const bool shown = m_state.entityCode() != u"0" && !name.isEmpty();
    m_menuClient->setVisible(shown);
    m_menuClient->setToolTip(shown ? name : QString());
    m_menuClient->setFullText(shown ? u"- "_s + name : QString());
}

QWidget* PosVendedorScreen::searchSection() {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(header(uiText(this, u"searchEntity"_s)));
    auto* search = new TitledCard(u"vendorSearchCard"_s, TitledCard::Heading::bold, section);
    search->setTitle(uiText(this, u"search"_s));
    search->setIcon(PosIcon::Kind::Search);
    m_search = new QLineEdit;
    m_search->setObjectName(u"vendorClientSearch"_s);
    m_search->setPlaceholderText(uiText(this, u"searchEntityHint"_s));
    m_search->setText(m_state.clientSearchText());
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.editClientSearch(text); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        runAction(m_state, [this] { return m_state.submitClientSearch(m_search->text()); });
    });
    search->body()->addWidget(captioned(search, uiText(this, u"searchEntity"_s), m_search));
    m_searchProgress = steadyStrip(search);
    search->body()->addWidget(m_searchProgress);
    m_tiles = new QVBoxLayout;
    m_tiles->setSpacing(6);
    search->body()->addLayout(m_tiles);
    m_searchCreate = new QPushButton(PosIcon::icon(PosIcon::Kind::Person),
                                     uiText(this, u"createEntity"_s), search);
    m_searchCreate->setObjectName(u"vendorSearchCreate"_s);
    connect(m_searchCreate, &QPushButton::clicked, this, [this] { m_state.newClient(); });
    search->body()->addWidget(m_searchCreate);
    column->addWidget(search);
    return section;
}

void PosVendedorScreen::refreshSearch() {
    setTextKept(m_search, m_state.clientSearchText());
    m_searchProgress->setVisible(m_state.searchingClients());
    m_searchCreate->setEnabled(!m_state.isSaving());
    if (m_state.clients() == m_shownClients && m_tiles->count() == m_shownClients.size()) {
        return;
    }
    while (QLayoutItem* item = m_tiles->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shownClients = m_state.clients();
    for (const VendorEntity& client : m_shownClients) {
        auto* tile = new CardButton(u"vendorClientTile"_s, CardButton::Look::plain);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(14, 8, 14, 8);
        auto* glyph = new QLabel(tile);
        glyph->setPixmap(
            PosIcon::pixmap(PosIcon::Kind::Person, 24, PosTheme::colour(PosTheme::Colour::ink)));
        row->addWidget(glyph);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = new QLabel(client.name, tile);
        name->setStyleSheet(u"font-weight: 700;"_s);
        texts->addWidget(name);
        auto* sub = new QLabel(client.code + u" · "_s + client.taxId, tile);
        sub->setProperty("role", "muted");
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        auto* chevron = new QLabel(layoutDirection() == Qt::RightToLeft ? u"‹"_s : u"›"_s, tile);
        chevron->setStyleSheet(u"font-size: 22px;"_s);
        row->addWidget(chevron);
        connect(tile, &QPushButton::clicked, this, [this, client] {
            runAction(m_state, [this, client] { return m_state.selectClient(client); });
        });
        m_tiles->addWidget(tile);
    }
}

QLineEdit* PosVendedorScreen::cardField(QBoxLayout* into, const QString& name,
                                        const QString& labelKey, QString VendorCard::*field,
                                        bool multiLine) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    if (multiLine) {
        edit->setMinimumHeight(PosTheme::minimumTouch * 2);
    }
    m_cardFields.insert(edit, field);
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
        m_state.editCard([&](VendorCard& card) { card.*field = text; });
    });
    into->addWidget(captioned(nullptr, uiText(this, labelKey), edit), 1);
    return edit;
}

QWidget* PosVendedorScreen::cardSection() {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    QWidget* head = header(QString());
    head->setObjectName(u"vendor-entity-form-title"_s);
    m_cardHeader = head->findChild<QLabel*>(u"vendorSectionTitle"_s);
    column->addWidget(head);

    auto* form = new TitledCard(u"vendorCustomerCard"_s, TitledCard::Heading::bold, section);
    m_cardTitle = form;
    m_lookupProgress = steadyStrip(form);
    form->body()->addWidget(m_lookupProgress);
    const QString refreshTip = uiText(this, u"refresh"_s);

    const auto lookup = [&](const QString& labelKey) {
        auto* field = new VendorLookupField(form);
        field->setLabel(uiText(this, labelKey));
        field->setRefreshToolTip(refreshTip);
        form->body()->addWidget(field);
        return field;
    };
    m_countryField = lookup(u"country"_s);
    connect(m_countryField, &VendorLookupField::chosen, this,
            [this](const QString& code) { m_state.chooseCountry(code); });
    connect(m_countryField, &VendorLookupField::refreshRequested, this,
            [this] { runAction(m_state, [this] { return m_state.refreshCountries(); }); });

    m_taxId = new QLineEdit;
    m_taxId->setObjectName(u"vendor-tax-id"_s);
    m_taxId->installEventFilter(this);
    connect(m_taxId, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.editTaxId(text); });
    auto* taxRow = new QWidget;
    auto* taxLayout = new QHBoxLayout(taxRow);
    taxLayout->setContentsMargins(0, 0, 0, 0);
    taxLayout->addWidget(m_taxId, 1);
    m_taxIdRetry = new QPushButton(u"↻"_s, taxRow);
    m_taxIdRetry->setObjectName(u"vendorTaxIdRetry"_s);
    m_taxIdRetry->setToolTip(uiText(this, u"retry"_s));
    connect(m_taxIdRetry, &QPushButton::clicked, this, [this] {
        runAction(m_state, [this]() -> QCoro::Task<> {
            QCoro::Task<bool> check = m_state.validateVat(true);
            co_await check;
        });
    });
    taxLayout->addWidget(m_taxIdRetry);
    QWidget* taxBox = captioned(form, uiText(this, u"taxId"_s), taxRow);
    m_taxIdMessage = new FieldMessageLine(m_taxId, taxBox);
    m_taxIdMessage->setObjectName(u"vendorTaxIdMessage"_s);
    m_taxIdMessage->setMessages(PosVendedorState::taxIdMessages());
    taxBox->layout()->addWidget(m_taxIdMessage);
    form->body()->addWidget(taxBox);

    cardField(form->body(), u"vendorName"_s, u"name"_s, &VendorCard::name);

    m_activityField = lookup(u"activity"_s);
    connect(m_activityField, &VendorLookupField::chosen, this,
            [this](const QString& code) { m_state.chooseActivity(code); });
    connect(m_activityField, &VendorLookupField::refreshRequested, this,
            [this] { runAction(m_state, [this] { return m_state.loadLookups(); }); });

    m_colorField = new TouchComboBox;
    connect(m_colorField, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { m_state.chooseColor(m_colorField->itemData(index).toString()); });
    form->body()->addWidget(captioned(form, uiText(this, u"color"_s), m_colorField));

    cardField(form->body(), u"vendorAlias"_s, u"alias"_s, &VendorCard::alias);
    auto* addressRow = new QHBoxLayout;
    cardField(addressRow, u"vendorAddress"_s, u"address"_s, &VendorCard::address);
    QLineEdit* number =
        cardField(addressRow, u"vendorNumber"_s, u"numberShort"_s, &VendorCard::number);
    number->parentWidget()->setFixedWidth(92);
    form->body()->addLayout(addressRow);
    cardField(form->body(), u"vendorLocality"_s, u"locality"_s, &VendorCard::locality);

    m_stateField = lookup(u"state"_s);
    connect(m_stateField, &VendorLookupField::chosen, this,
            [this](const QString& code) { m_state.chooseState(code); });
    connect(m_stateField, &VendorLookupField::refreshRequested, this,
            [this] { runAction(m_state, [this] { return m_state.loadStates(); }); });
    m_cityField = lookup(u"municipalityCity"_s);
    connect(m_cityField, &VendorLookupField::chosen, this,
            [this](const QString& code) { m_state.chooseCity(code); });
    connect(m_cityField, &VendorLookupField::refreshRequested, this,
            [this] { runAction(m_state, [this] { return m_state.loadCities(); }); });

    m_registrations = new QWidget(form);
    auto* registrations = new QVBoxLayout(m_registrations);
    registrations->setContentsMargins(0, 0, 0, 0);
    cardField(registrations, u"vendorStateRegistration"_s, u"stateRegistration"_s,
              &VendorCard::stateRegistration);
    cardField(registrations, u"vendorMunicipalRegistration"_s, u"municipalRegistration"_s,
              &VendorCard::municipalRegistration);
    form->body()->addWidget(m_registrations);

    cardField(form->body(), u"vendorPostalCode"_s, u"postalCode"_s, &VendorCard::postalCode);
    cardField(form->body(), u"vendorPostalDescription"_s, u"postalDescription"_s,
              &VendorCard::postalDescription);
    cardField(form->body(), u"vendorContact"_s, u"contact"_s, &VendorCard::contact);
    auto* phones = new QHBoxLayout;
    cardField(phones, u"vendorPhone"_s, u"phone"_s, &VendorCard::phone);
    cardField(phones, u"vendorMobile"_s, u"mobile"_s, &VendorCard::mobile);
    form->body()->addLayout(phones);
    cardField(form->body(), u"vendorEmail"_s, u"email"_s, &VendorCard::email);
    cardField(form->body(), u"vendorNotes"_s, u"notes"_s, &VendorCard::notes, true);

    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(uiText(this, u"cancel"_s), form);
    m_cancel->setObjectName(u"vendorCancel"_s);
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { m_state.showSection(VendorSection::menu); });
    buttons->addWidget(m_cancel, 1);
    m_save = new QPushButton(form);
    m_save->setObjectName(u"vendorSave"_s);
    m_save->setProperty("role", "primary");
    connect(m_save, &QPushButton::clicked, this,
            [this] { runAction(m_state, [this] { return m_state.saveClient(); }); });
    buttons->addWidget(m_save, 1);
    form->body()->addLayout(buttons);

    m_addressField = new TouchComboBox;
    m_addressField->setObjectName(u"vendorOrderAddress"_s);
    m_addressField->setPlaceholderText(uiText(this, u"selectAddress"_s));
    connect(m_addressField, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        m_state.chooseAddress(m_addressField->itemData(index).toString());
    });
    m_addressBox = captioned(form, uiText(this, u"orderAddress"_s), m_addressField);
    form->body()->addWidget(m_addressBox);

    m_createOrder = new QPushButton(PosIcon::icon(PosIcon::Kind::Receipt),
                                    uiText(this, u"createOrder"_s), form);
    m_createOrder->setObjectName(u"vendor-create-order"_s);
    connect(m_createOrder, &QPushButton::clicked, this, [this] { m_state.startRequest(); });
    form->body()->addWidget(m_createOrder);

    column->addWidget(form);
    return section;
}

void PosVendedorScreen::refreshCard() {
    const bool saved = m_state.entityCode() != u"0";
    m_cardHeader->setText(uiText(this, saved ? u"editEntity"_s : u"createEntity"_s));
    m_cardTitle->setTitle(saved ? uiText(this, u"entity"_s) + u' ' + m_state.entityCode()
                                : uiText(this, u"entity"_s));
    m_lookupProgress->setVisible(m_state.loadingLookups());
    const QString loading = uiText(this, u"loading"_s);
    const QString retry = uiText(this, u"retry"_s);
    m_countryField->show(m_state.countries(), m_state.country(), m_state.loadingLookups(), loading,
                         retry);
    m_countryField->setRefreshEnabled(!m_state.loadingLookups());
    m_activityField->show(m_state.activities(), m_state.activity(), m_state.loadingLookups(),
                          loading, retry);
    m_activityField->setRefreshEnabled(!m_state.loadingLookups());
    m_stateField->show(m_state.states(), m_state.stateCode(), m_state.loadingStates(), loading,
                       retry);
    m_stateField->setRefreshEnabled(m_state.canRefreshStates());
    m_cityField->show(m_state.cities(), m_state.cityCode(), m_state.loadingCities(), loading,
                      retry);
    m_cityField->setRefreshEnabled(m_state.canRefreshCities());

    const QString colorIdentity =
        u"vendor-color-"_s + m_state.entityCode() + u'-' + m_state.color();
    if (colorIdentity != m_colorIdentity) {
        m_colorIdentity = colorIdentity;
        m_colorField->setObjectName(colorIdentity);
        QList<std::pair<QString, QString>> entries;
        for (const EntityColor& color : EntityColor::values()) {
            entries.append({uiText(this, color.labelKey), color.storedValue});
        }
        m_colorField->setEntries(entries, m_state.color());
    }

    setTextKept(m_taxId, m_state.taxIdText());
    const std::optional<PosVendedorState::TaxIdMessage> message = m_state.taxIdMessage();
    if (!message) {
        m_taxIdMessage->clearMessage();
    } else if (message->error) {
        m_taxIdMessage->showError(message->text);
    } else {
        m_taxIdMessage->showNote(message->text);
    }
    const std::optional<EntityTaxIdResult>& result = m_state.taxIdResult();
    m_taxIdRetry->setVisible(result && result->status == EntityTaxIdStatus::unavailable);
    m_taxIdRetry->setEnabled(!m_state.taxIdChecking());

    for (auto it = m_cardFields.cbegin(); it != m_cardFields.cend(); ++it) {
        setTextKept(it.key(), m_state.card().*it.value());
    }
    m_registrations->setVisible(m_state.isBrazilCountry());
    m_cancel->setEnabled(!m_state.isSaving());
    m_save->setEnabled(m_state.canSave());
    m_save->setText(uiText(this, saved ? u"editCustomer"_s : u"createCustomer"_s));

    m_addressBox->setVisible(!m_state.addresses().isEmpty());
    QList<std::pair<QString, QString>> addresses;
    for (const VendorAddress& address : m_state.addresses()) {
        addresses.append({address.text, address.code});
    }
    m_addressField->setEntries(addresses, m_state.addressCode().value_or(QString()));
    m_createOrder->setVisible(saved);
    m_createOrder->setEnabled(!m_state.isSaving());
}

QLineEdit* PosVendedorScreen::orderField(QBoxLayout* into, const QString& name,
                                         const QString& caption,
                                         void (PosVendedorState::*edit)(const QString&)) {
    auto* field = new QLineEdit;
    field->setObjectName(name);
    connect(field, &QLineEdit::textEdited, this,
            [this, edit](const QString& text) { (m_state.*edit)(text); });
    into->addWidget(captioned(nullptr, caption, field), 1);
    return field;
}

QWidget* PosVendedorScreen::orderSection() {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(header(uiText(this, u"createOrder"_s)));

    m_orderCard = new TitledCard(u"vendor-order-client-name"_s, TitledCard::Heading::bold, section);
    m_orderNoCustomer = new NoticeLabel(NoticeLabel::Tone::accent, m_orderCard);
    m_orderNoCustomer->setObjectName(u"vendorOrderNoCustomer"_s);
    m_orderNoCustomer->setText(u"Escolha ou crie o cliente antes de lançar a encomenda."_s);
    m_orderCard->body()->addWidget(m_orderNoCustomer);

    m_orderContent = new QWidget(m_orderCard);
    auto* content = new QVBoxLayout(m_orderContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(10);
    m_productSearch = new QLineEdit(m_orderContent);
    m_productSearch->setObjectName(u"vendorProductSearch"_s);
    m_productSearch->setPlaceholderText(uiText(this, u"productSearchOrderHint"_s));
    m_productSearch->addAction(
        PosIcon::icon(PosIcon::Kind::Search, PosTheme::colour(PosTheme::Colour::mutedText)),
        QLineEdit::LeadingPosition);
    connect(m_productSearch, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.editProductSearch(text); });
    connect(m_productSearch, &QLineEdit::returnPressed, this, [this] {
        runAction(m_state, [this] { return m_state.submitProductSearch(m_productSearch->text()); });
    });
    content->addWidget(m_productSearch);
    m_productProgress = steadyStrip(m_orderContent);
    content->addWidget(m_productProgress);
    m_productTiles = new QVBoxLayout;
    m_productTiles->setSpacing(6);
    content->addLayout(m_productTiles);

    auto* values = new QHBoxLayout;
    m_quantity = orderField(values, u"vendorQuantity"_s, uiText(this, u"quantityShort"_s),
                            &PosVendedorState::editQuantity);
    m_price = orderField(values, u"vendorPrice"_s, uiText(this, u"price"_s),
                         &PosVendedorState::editPrice);
    m_discount = orderField(values, u"vendorDiscount"_s, uiText(this, u"discountShort"_s),
                            &PosVendedorState::editDiscount);
    content->addLayout(values);

    auto* closing = new QHBoxLayout;
    m_unit = orderField(closing, u"vendorUnit"_s, u"Un."_s, &PosVendedorState::editUnit);
    m_unit->parentWidget()->setFixedWidth(92);
    m_closeOrder = new QPushButton(
        PosIcon::icon(PosIcon::Kind::Check, PosTheme::colour(PosTheme::Colour::onPrimary)),
        uiText(this, u"closeOrder"_s), m_orderContent);
    m_closeOrder->setObjectName(u"vendorCloseOrder"_s);
    m_closeOrder->setProperty("role", "primary");
    connect(m_closeOrder, &QPushButton::clicked, this,
            [this] { runAction(m_state, [this] { return m_state.closeRequest(); }); });
    closing->addWidget(m_closeOrder, 1, Qt::AlignBottom);
    content->addLayout(closing);

    m_linesHeading = new QLabel(uiText(this, u"enteredLines"_s), m_orderContent);
    m_linesHeading->setStyleSheet(u"font-weight: 700; font-size: 16px;"_s);
    content->addWidget(m_linesHeading);
    m_lineTiles = new QVBoxLayout;
    m_lineTiles->setSpacing(6);
    content->addLayout(m_lineTiles);
    m_closeSummary = new NoticeLabel(NoticeLabel::Tone::accent, m_orderContent);
    m_closeSummary->setObjectName(u"vendorCloseSummary"_s);
    content->addWidget(m_closeSummary);
    m_orderCard->body()->addWidget(m_orderContent);

    column->addWidget(m_orderCard);
    return section;
}

namespace {

QWidget* lineTile(const VendorLine& line) {
    auto* tile = new QFrame;
    tile->setObjectName(u"vendor-order-line-"_s + line.productCode);
    tile->setStyleSheet(PosTheme::styleSheet(
        u"QFrame#%1 { background: @background; border: 1px solid @outlineVariant; "
        "border-radius: 10px; }"_s.arg(tile->objectName())));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 8, 14, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new QLabel(line.productName, tile);
    name->setStyleSheet(u"font-weight: 700;"_s);
    texts->addWidget(name);
    auto* code = new QLabel(line.productCode, tile);
    code->setStyleSheet(PosTheme::styleSheet(u"color: @mutedText; font-size: 12px;"_s));
    texts->addWidget(code);
    row->addLayout(texts, 1);
    auto* amount = new QLabel(line.quantity + u' ' + line.unit + u" · "_s + line.price, tile);
    amount->setObjectName(u"vendorOrderLineAmount"_s);
    amount->setStyleSheet(PosTheme::styleSheet(u"color: @success; font-weight: 700;"_s));
    row->addWidget(amount);
    return tile;
}

void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

}  // namespace

void PosVendedorScreen::refreshOrder() {
    const bool hasCustomer = m_state.entityCode() != u"0";
    const QString name = m_state.card().name.trimmed();
    m_orderCard->setTitle(hasCustomer && !name.isEmpty() ? name : uiText(this, u"customer"_s));
    m_orderNoCustomer->setVisible(!hasCustomer);
    m_orderContent->setVisible(hasCustomer);
    if (!hasCustomer) {
        return;
    }
    setTextKept(m_productSearch, m_state.productSearchText());
    m_productProgress->setVisible(m_state.searchingProducts());
    setTextKept(m_quantity, m_state.quantityText());
    setTextKept(m_price, m_state.priceText());
    setTextKept(m_discount, m_state.discountText());
    setTextKept(m_unit, m_state.unit());
    m_closeOrder->setEnabled(m_state.canCloseRequest());

    if (m_state.products() != m_shownProducts ||
        m_productTiles->count() != m_shownProducts.size()) {
        clearLayout(m_productTiles);
        m_shownProducts = m_state.products();
        for (const ProdutoPos& product : m_shownProducts) {
            m_productTiles->addWidget(new ProdutoListTile(product, [this, product] {
                runAction(m_state,
                          [this, product] { return m_state.prepareAndSendProduct(product); });
            }));
        }
    }
    if (m_state.lines() != m_shownLines || m_lineTiles->count() != m_shownLines.size()) {
        clearLayout(m_lineTiles);
        m_shownLines = m_state.lines();
        for (const VendorLine& line : m_shownLines) {
            m_lineTiles->addWidget(lineTile(line));
        }
    }
    m_linesHeading->setVisible(!m_shownLines.isEmpty());
    const std::optional<QString>& summary = m_state.closeSummary();
    m_closeSummary->setVisible(summary.has_value());
    m_closeSummary->setText(summary.value_or(QString()));
}

QWidget* PosVendedorScreen::historySection() {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(header(uiText(this, u"history"_s)));
    auto* history = new TitledCard(u"vendorHistoryCard"_s, TitledCard::Heading::bold, section);
    history->setTitle(uiText(this, u"history"_s));
    history->setIcon(PosIcon::Kind::Book);
    auto* pending = new NoticeLabel(NoticeLabel::Tone::accent, history);
    pending->setObjectName(u"vendorHistoryPending"_s);
    pending->setText(uiText(this, u"sellerHistoryPending"_s));
    history->body()->addWidget(pending);
    column->addWidget(history);
    return section;
}

void PosVendedorScreen::revealSaveOutcome(PosVendedorState::SaveOutcomePlace place) {
    QWidget* target = m_notice;
    if (place == PosVendedorState::SaveOutcomePlace::taxId) {
        target = m_taxId;
    }
    ScrollIntoView::reveal(target, kRevealMargin);
}

void PosVendedorScreen::startNextLine() {
    if (!m_productSearch || m_state.section() != VendorSection::encomenda) {
        return;
    }
    // The reference of the line just sent goes as the next product is typed.
    m_productSearch->setFocus(Qt::OtherFocusReason);
    m_productSearch->selectAll();
}

bool PosVendedorScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_taxId && event->type() == QEvent::FocusOut) {
        m_state.taxIdFocusLeft();
    }
    return NavigatorPage::eventFilter(watched, event);
}

void PosVendedorScreen::exit() {
    if (Navigator* nav = navigator()) {
        nav->pushNamedAndRemoveAll(Routes::login);
    }
}
