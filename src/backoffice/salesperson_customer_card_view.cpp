/*
 * Builds the customer form once in the constructor, then mirrors the screen's state into it with
 * redraw(). What the user types, picks or taps goes the other way, through signals that call the
 * card, lookup or screen state, so a save takes no values from the widgets. The form listens to
 * textEdited and activated, which Qt emits for the user's own input and not for programmatic
 * changes, so redraw() can fill the widgets without writing back. Coroutines, such as a save or a
 * list refresh, are handed to the page to run.
 */
#include "backoffice/salesperson_customer_card_view.h"

#include "backoffice/pos_vendedor_screen_state.h"
#include "backoffice/salesperson_lookup_field.h"
#include "shell/entity_color.h"
#include "ui/busy_strip.h"
#include "ui/field_message_line.h"
#include "ui/focus_park.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/scroll_into_view.h"
#include "ui/titled_card.h"
#include "ui/touch_combo_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Room kept in sight around a field a save brings into view: its caption
// above and its message under it.
constexpr int kFieldRevealMargin = 48;

}  // namespace

SalespersonCustomerCardView::SalespersonCustomerCardView(PosVendedorScreenState& state, Page& page,
                                                         QWidget* parent)
    : SalespersonSectionView(state, page, parent) {
    // The lambdas below hold references to these two parts of the state, so the state has to
    // outlive the view's connections.
    SalespersonCustomerCardState& card = state.card();
    SalespersonLookupsState& lookups = state.lookups();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // The header stays blank until redraw() picks the create or the edit wording.
    m_header = addHeader(column, QString());
    m_header->parentWidget()->setObjectName(u"vendor-entity-form-title"_s);

    // Rows are appended to the form's body as they are built, so the order of the statements from
    // here on is the order on the screen.
    m_form = new TitledCard(u"vendorCustomerCard"_s, TitledCard::Heading::bold, this);
    m_lookupProgress = steadyStrip(m_form);
    m_form->body()->addWidget(m_lookupProgress);

    m_countryField = lookupField(m_form, u"country"_s);
    // A choice is a plain call, and the state starts the dependent read of states itself. A
    // refresh is a coroutine, so the page runs it.
    connect(m_countryField, &SalespersonLookupField::chosen, this,
            [&lookups](const QString& code) { lookups.chooseCountry(code); });
    connect(m_countryField, &SalespersonLookupField::refreshRequested, this, [this, &lookups] {
        this->page().run([&lookups] { return lookups.refreshCountries(); });
    });

    m_taxId = new QLineEdit;
    m_taxId->setObjectName(u"vendor-tax-id"_s);
    // eventFilter() uses this to learn when the focus leaves the field.
    m_taxId->installEventFilter(this);
    connect(m_taxId, &QLineEdit::textEdited, this,
            [&card](const QString& text) { card.taxId().edit(text); });
    auto* taxRow = new QWidget;
    auto* taxLayout = new QHBoxLayout(taxRow);
    taxLayout->setContentsMargins(0, 0, 0, 0);
    taxLayout->addWidget(m_taxId, 1);
    m_taxIdRetry = new QPushButton(u"↻"_s, taxRow);
    m_taxIdRetry->setObjectName(u"vendorTaxIdRetry"_s);
    m_taxIdRetry->setToolTip(uiText(u"retry"_s));
    // The wrapper coroutine awaits the check and drops its bool, because the outcome reaches the
    // form through the tax number's message and result in redraw().
    connect(m_taxIdRetry, &QPushButton::clicked, this, [this, &card] {
        this->page().run([&card]() -> QCoro::Task<> {
            QCoro::Task<bool> check = card.taxId().validate(true);
            co_await check;
        });
    });
    taxLayout->addWidget(m_taxIdRetry);
    QWidget* taxBox = captioned(m_form, uiText(u"taxId"_s), taxRow);
    m_taxIdMessage = new FieldMessageLine(m_taxId, taxBox);
    m_taxIdMessage->setObjectName(u"vendorTaxIdMessage"_s);
    m_taxIdMessage->setMessages(SalespersonTaxIdCheck::messages());
    // The message joins the box that holds the caption and the input, so it appears right under
    // the number and not after the next field.
    taxBox->layout()->addWidget(m_taxIdMessage);
    m_form->body()->addWidget(taxBox);

    cardField(m_form->body(), u"vendorName"_s, u"name"_s, &SalespersonCard::name);

    m_activityField = lookupField(m_form, u"activity"_s);
    connect(m_activityField, &SalespersonLookupField::chosen, this,
            [&lookups](const QString& code) { lookups.chooseActivity(code); });
    connect(m_activityField, &SalespersonLookupField::refreshRequested, this,
            [this, &lookups] { this->page().run([&lookups] { return lookups.loadLookups(); }); });

    m_colorField = new TouchComboBox;
    // The item data holds the stored colour value, while the visible text is its translated label,
    // so the state gets the data and never the label.
    connect(m_colorField, qOverload<int>(&QComboBox::activated), this, [this, &card](int index) {
        card.chooseColor(m_colorField->itemData(index).toString());
    });
    m_form->body()->addWidget(captioned(m_form, uiText(u"color"_s), m_colorField));

    cardField(m_form->body(), u"vendorAlias"_s, u"alias"_s, &SalespersonCard::alias);
    auto* addressRow = new QHBoxLayout;
    cardField(addressRow, u"vendorAddress"_s, u"address"_s, &SalespersonCard::address);
    QLineEdit* number =
        cardField(addressRow, u"vendorNumber"_s, u"numberShort"_s, &SalespersonCard::number);
    // The fixed width goes on the widget around the input, so the caption is held to it too and
    // the address takes the rest of the row.
    number->parentWidget()->setFixedWidth(92);
    m_form->body()->addLayout(addressRow);
    cardField(m_form->body(), u"vendorLocality"_s, u"locality"_s, &SalespersonCard::locality);

    m_stateField = lookupField(m_form, u"state"_s);
    connect(m_stateField, &SalespersonLookupField::chosen, this,
            [&lookups](const QString& code) { lookups.chooseState(code); });
    connect(m_stateField, &SalespersonLookupField::refreshRequested, this,
            [this, &lookups] { this->page().run([&lookups] { return lookups.loadStates(); }); });
    m_cityField = lookupField(m_form, u"municipalityCity"_s);
    connect(m_cityField, &SalespersonLookupField::chosen, this,
            [&lookups](const QString& code) { lookups.chooseCity(code); });
    connect(m_cityField, &SalespersonLookupField::refreshRequested, this,
            [this, &lookups] { this->page().run([&lookups] { return lookups.loadCities(); }); });

    // Both registration numbers share one widget so that redraw() can show or hide them, captions
    // included, with a single call.
    m_registrations = new QWidget(m_form);
    auto* registrations = new QVBoxLayout(m_registrations);
    registrations->setContentsMargins(0, 0, 0, 0);
    cardField(registrations, u"vendorStateRegistration"_s, u"stateRegistration"_s,
              &SalespersonCard::stateRegistration);
    cardField(registrations, u"vendorMunicipalRegistration"_s, u"municipalRegistration"_s,
              &SalespersonCard::municipalRegistration);
    m_form->body()->addWidget(m_registrations);

    cardField(m_form->body(), u"vendorPostalCode"_s, u"postalCode"_s, &SalespersonCard::postalCode);
    cardField(m_form->body(), u"vendorPostalDescription"_s, u"postalDescription"_s,
              &SalespersonCard::postalDescription);
    cardField(m_form->body(), u"vendorContact"_s, u"contact"_s, &SalespersonCard::contact);
    auto* phones = new QHBoxLayout;
    cardField(phones, u"vendorPhone"_s, u"phone"_s, &SalespersonCard::phone);
    cardField(phones, u"vendorMobile"_s, u"mobile"_s, &SalespersonCard::mobile);
    m_form->body()->addLayout(phones);
    cardField(m_form->body(), u"vendorEmail"_s, u"email"_s, &SalespersonCard::email);
    cardField(m_form->body(), u"vendorNotes"_s, u"notes"_s, &SalespersonCard::notes, true);

    // The outcome of a save shows in the screen's notice line, out of the
    // page: the buttons stay under the finger that tapped, and the order's
    // button that a saved customer gains comes below them.
    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(uiText(u"cancel"_s), m_form);
    m_cancel->setObjectName(u"vendorCancel"_s);
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { this->state().showSection(SalespersonSection::menu); });
    buttons->addWidget(m_cancel, 1);
    // The button has no text yet: redraw() names it for creating or for editing.
    m_save = new QPushButton(m_form);
    m_save->setObjectName(u"vendorSave"_s);
    m_save->setProperty("role", "primary");
    connect(m_save, &QPushButton::clicked, this,
            [this, &card] { this->page().run([&card] { return card.saveClient(); }); });
    buttons->addWidget(m_save, 1);
    m_form->body()->addLayout(buttons);

    m_addressField = new TouchComboBox;
    m_addressField->setObjectName(u"vendorOrderAddress"_s);
    m_addressField->setPlaceholderText(uiText(u"selectAddress"_s));
    // The item data is the address code that redraw() stored beside the address text.
    connect(m_addressField, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        this->state().chooseAddress(m_addressField->itemData(index).toString());
    });
    m_addressBox = captioned(m_form, uiText(u"orderAddress"_s), m_addressField);
    m_form->body()->addWidget(m_addressBox);

    m_createOrder =
        new QPushButton(PosIcon::icon(PosIcon::Kind::Receipt), uiText(u"createOrder"_s), m_form);
    m_createOrder->setObjectName(u"vendor-create-order"_s);
    connect(m_createOrder, &QPushButton::clicked, this, [this] { this->state().startRequest(); });
    m_form->body()->addWidget(m_createOrder);

    column->addWidget(m_form);
    connect(&card, &SalespersonCustomerCardState::saveOutcomeShown, this,
            &SalespersonCustomerCardView::revealSaveOutcome);
}

// Adds a captioned reference list at the current end of the form. The caller still has to connect
// chosen and refreshRequested, since each list calls different methods of the lookup state.
SalespersonLookupField* SalespersonCustomerCardView::lookupField(TitledCard* form,
                                                                 const QString& labelKey) {
    auto* field = new SalespersonLookupField(form);
    field->setLabel(uiText(labelKey));
    field->setRefreshToolTip(uiText(u"refresh"_s));
    form->body()->addWidget(field);
    return field;
}

// Binds one input to one member of SalespersonCard in both directions. Given
// &SalespersonCard::alias, typing "Rio" stores "Rio" in the card's alias, and redraw() later fills
// the same input from that member through m_fields. A field made without this method would need
// its own line in redraw(), as the tax number has. multiLine raises the minimum height to two
// touch heights and changes nothing else.
QLineEdit* SalespersonCustomerCardView::cardField(QBoxLayout* into, const QString& name,
                                                  const QString& labelKey,
                                                  QString SalespersonCard::*field, bool multiLine) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    if (multiLine) {
        edit->setMinimumHeight(PosTheme::minimumTouch * 2);
    }
    m_fields.insert(edit, field);
    // The member pointer is captured by value because it must outlast this call. The inner lambda
    // borrows the text by reference, so edit() has to apply it before returning.
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
        state().card().edit([&](SalespersonCard& card) { card.*field = text; });
    });
    // The box needs no parent here, because a Qt layout gives its widgets to the widget it is
    // installed on. The stretch of 1 lets fields in one row, such as phone and mobile, share the
    // width.
    into->addWidget(captioned(nullptr, uiText(labelKey), edit), 1);
    return edit;
}

// Brings the whole form in line with the state and can be repeated after any change. It reads the
// state through const references, so drawing cannot alter what it draws.
void SalespersonCustomerCardView::redraw() {
    const PosVendedorScreenState& screen = state();
    const SalespersonCustomerCardState& card = screen.card();
    const SalespersonLookupsState& lookups = screen.lookups();
    const bool saved = screen.hasCustomer();
    m_header->setText(uiText(saved ? u"editEntity"_s : u"createEntity"_s));
    // A saved customer with code 12 is titled with the translated word followed by "12"; a new one
    // gets the word alone.
    m_form->setTitle(saved ? uiText(u"entity"_s) + u' ' + screen.entityCode()
                           : uiText(u"entity"_s));
    m_lookupProgress->setVisible(lookups.loadingLookups());
    const QString loading = uiText(u"loading"_s);
    const QString retry = uiText(u"retry"_s);
    // Countries and activities are loaded together and share one loading flag. States and cities
    // each have their own, because they are read again whenever the choice above them changes.
    m_countryField->show(lookups.countries(), lookups.country(), lookups.loadingLookups(), loading,
                         retry);
    m_countryField->setRefreshEnabled(!lookups.loadingLookups());
    m_activityField->show(lookups.activities(), lookups.activity(), lookups.loadingLookups(),
                          loading, retry);
    m_activityField->setRefreshEnabled(!lookups.loadingLookups());
    m_stateField->show(lookups.states(), lookups.stateCode(), lookups.loadingStates(), loading,
                       retry);
    // These two conditions cover more than loading: states need a country, and cities need a
    // country and a state.
    m_stateField->setRefreshEnabled(lookups.canRefreshStates());
    m_cityField->show(lookups.cities(), lookups.cityCode(), lookups.loadingCities(), loading,
                      retry);
    m_cityField->setRefreshEnabled(lookups.canRefreshCities());

    // The entries are built again only when the customer or the colour changes. Customer 12 with
    // colour "x" gives "vendor-color-12-x"; an equal redraw leaves the box alone. The stored
    // identity starts empty, so the first redraw always fills it.
    const QString colorIdentity = u"vendor-color-"_s + screen.entityCode() + u'-' + card.color();
    if (colorIdentity != m_colorIdentity) {
        m_colorIdentity = colorIdentity;
        m_colorField->setObjectName(colorIdentity);
        QList<std::pair<QString, QString>> entries;
        for (const EntityColor& color : EntityColor::values()) {
            entries.append({uiText(color.labelKey), color.storedValue});
        }
        m_colorField->setEntries(entries, card.color());
    }

    const SalespersonTaxIdCheck& taxId = card.taxId();
    setTextKept(m_taxId, taxId.text());
    // There are three cases: no message clears the line, and a message is shown as an error or as
    // a note according to its flag.
    const std::optional<SalespersonTaxIdCheck::Message> message = taxId.message();
    if (!message) {
        m_taxIdMessage->clearMessage();
    } else if (message->error) {
        m_taxIdMessage->showError(message->text);
    } else {
        m_taxIdMessage->showNote(message->text);
    }
    // The retry button is offered only when the last check ended as unavailable; with no result
    // yet, or any other status, it is hidden. Qt moves the focus off a widget that is hidden or
    // disabled while holding it, so such changes to the buttons go through FocusPark.
    const std::optional<EntityTaxIdResult>& result = taxId.result();
    FocusPark::setVisible(m_taxIdRetry, result && result->status == EntityTaxIdStatus::unavailable,
                          this);
    // A check that is running blocks the button, so a second tap cannot start another one.
    FocusPark::setEnabled(m_taxIdRetry, !taxId.checking(), this);

    // The hash has no fixed order, which does no harm here because each input depends on its own
    // member alone.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        setTextKept(it.key(), card.fields().*it.value());
    }
    m_registrations->setVisible(card.isBrazilCountry());
    // Cancel leaves the section, so it is blocked while a save is under way. Whether saving is
    // possible is for the card state to decide.
    FocusPark::setEnabled(m_cancel, !screen.isSaving(), this);
    FocusPark::setEnabled(m_save, card.canSave(), this);
    m_save->setText(uiText(saved ? u"editCustomer"_s : u"createCustomer"_s));

    // Without addresses the whole box goes, caption included. The entries are still set below, so
    // the box keeps none of a former customer's addresses.
    m_addressBox->setVisible(!screen.addresses().isEmpty());
    QList<std::pair<QString, QString>> addresses;
    for (const SalespersonAddress& address : screen.addresses()) {
        addresses.append({address.text, address.code});
    }
    // With no address chosen, the empty string is passed as the current value.
    m_addressField->setEntries(addresses, screen.addressCode().value_or(QString()));
    // An order needs a customer that exists, so the button is hidden for a new one and blocked
    // while a save runs.
    m_createOrder->setVisible(saved);
    FocusPark::setEnabled(m_createOrder, !screen.isSaving(), this);
}

// Moves the page only for an outcome placed at the tax number, whose message stands far above the
// save button and may be scrolled out of sight.
void SalespersonCustomerCardView::revealSaveOutcome(
    SalespersonCustomerCardState::SaveOutcomePlace place) {
    // The notice line is in sight wherever the page stands.
    if (place == SalespersonCustomerCardState::SaveOutcomePlace::taxId) {
        ScrollIntoView::reveal(m_taxId, kFieldRevealMargin);
    }
}

// Reports the tax field's loss of focus and then passes the event on, so the input still handles
// it itself. Qt also sends FocusOut when the window is deactivated, so the report does not prove
// that the user moved to another field.
bool SalespersonCustomerCardView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_taxId && event->type() == QEvent::FocusOut) {
        state().card().taxIdFocusLeft();
    }
    return SalespersonSectionView::eventFilter(watched, event);
}
