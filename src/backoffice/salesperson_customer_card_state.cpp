/*
 * Holds the customer card's texts and saves them as one record, taking care of saves whose answer
 * is lost. saveClient() has the tax number checked, sends the record and, when the outcome of a
 * creation is unknown, reads the register back through customersWithVat() and carrying().
 * m_unconfirmedVats remembers such creations, so that the next attempt under the same number looks
 * before it sends. Waits lie between these steps, and after one the code has to check that this
 * object still lives and that the same customer is on the card.
 */
#include "backoffice/salesperson_customer_card_state.h"

#include "backoffice/pos_vendedor_screen_state.h"
#include "client/entity_search_rows.h"
#include "client/entity_tax_id_service.h"
#include "client/pos_change_uncertain_exception.h"
#include "client/pos_pending_change.h"
#include "client/pos_vat_number_held_exception.h"
#include "client/salesperson_reply.h"
#include "client/vat_number.h"
#include "foundation/edge_runner.h"
#include "i18n/pos_text.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kSaveFailed = u"Não foi possível gravar o cliente."_s;

bool sameText(const QString& sent, const QString& held) {
    // "Rua  Nova 5 " and "rua nova 5" are the same text here, but accents count: "José" is not
    // "Jose".
    return sent.simplified().compare(held.simplified(), Qt::CaseInsensitive) == 0;
}

// Whether a customer the register holds is the one a save sent: its name and
// every field typed into the card, as typed (letter case and runs of blanks aside).
bool carriesWhatWasSent(const SalespersonEntity& held, const PosCustomerRecord& sent) {
    // The country, activity, state, city and colour are not compared. Neither is the tax number,
    // as customersWithVat() has already picked the customers by it.
    const QList<std::pair<QString, QString>> typed = {
        {sent.alias, held.alias},
        {sent.address, held.address},
        {sent.number, held.number},
        {sent.district, held.locality},
        {sent.zipCode, held.postalCode},
        {sent.zip, held.postalDescription},
        {sent.contact, held.contact},
        {sent.phone, held.phone},
        {sent.mobile, held.mobile},
        {sent.email, held.email},
        {sent.note, held.notes},
        {sent.stateRegistration, held.stateRegistration},
        {sent.municipalRegistration, held.municipalRegistration},
    };
    return sameText(sent.name, held.name) &&
           std::all_of(typed.cbegin(), typed.cend(), [](const auto& field) {
               // A field sent blank matches whatever is held: with no phone typed, a customer held
               // with one can still be the one sent. The name has no such allowance, and
               // saveClient() sends none that is blank.
               return field.first.trimmed().isEmpty() || sameText(field.first, field.second);
           });
}

QString ui(const QString& key) {
    return PosText::of(QLocale()).ui(key);
}

// Turns a check that answers yes or no into a task without a result, for callers that start it and
// do not wait. The task is moved into this coroutine and so lives until it has finished.
QCoro::Task<> ignoreOutcome(QCoro::Task<bool> task) {
    QCoro::Task<bool> running = std::move(task);
    co_await running;
}

std::unique_ptr<EntityTaxIdService> taxIdServiceOf(
    const SalespersonScreenDependencies& dependencies) {
    return dependencies.taxIdService ? dependencies.taxIdService()
                                     : std::make_unique<EntityTaxIdService>();
}

}  // namespace

SalespersonCustomerCardState::SalespersonCustomerCardState(PosVendedorScreenState& screen)
    : m_screen(screen),
      m_taxId(
          taxIdServiceOf(screen.dependencies()), [this] { return m_screen.lookups().country(); },
          [this](const EntityTaxIdResult& result) {
              // What the salesperson typed wins over the number's lookup: with "Silva" typed and
              // the address blank, only the address is filled in.
              if (m_fields.name.trimmed().isEmpty() && !result.name.isEmpty()) {
                  m_fields.name = result.name;
              }
              if (m_fields.address.trimmed().isEmpty() && !result.address.isEmpty()) {
                  m_fields.address = result.address;
              }
          }) {
    connect(&m_taxId, &ScreenState::changed, this, &ScreenState::changed);
    // The screen's lookups must exist before this object is built, as they are connected to here.
    connect(&m_screen.lookups(), &SalespersonLookupsState::countryChosen, this, [this] {
        // The check of a number depends on the country, so choosing another one has the number on
        // the card checked again.
        m_taxId.countryChanged();
        EdgeRunner::start(ignoreOutcome(m_taxId.validate()), {});
    });
}

void SalespersonCustomerCardState::edit(const std::function<void(SalespersonCard&)>& change) {
    change(m_fields);
    update();
}

void SalespersonCustomerCardState::chooseColor(const QString& value) {
    m_color = value;
    update();
}

bool SalespersonCustomerCardState::isBrazilCountry() const {
    // Trimmed and put in capitals first, so " br " counts as well as "Brasil".
    const QString c = m_screen.lookups().country().trimmed().toUpper();
    return c == u"BR" || c == u"BRA" || c == u"BRASIL";
}

void SalespersonCustomerCardState::taxIdFocusLeft() {
    if (m_screen.section() == SalespersonSection::criarEntidade) {
        EdgeRunner::start(ignoreOutcome(m_taxId.validate()), {});
    }
}

// m_unconfirmedVats is kept on purpose of the rule it serves: a customer typed again on an emptied
// card must still be looked for before it is created.
void SalespersonCustomerCardState::clear() {
    m_fields = {};
    m_color = u"Green"_s;
    m_taxId.restart(QString());
}

void SalespersonCustomerCardState::take(const SalespersonEntity& record) {
    // The texts are copied one by one, so a field added to SalespersonCard needs its line here
    // too, or the previous customer's text would stay on the card.
    m_fields.name = record.name;
    m_fields.alias = record.alias;
    m_fields.address = record.address;
    m_fields.number = record.number;
    m_fields.locality = record.locality;
    m_fields.postalCode = record.postalCode;
    m_fields.postalDescription = record.postalDescription;
    m_fields.contact = record.contact;
    m_fields.phone = record.phone;
    m_fields.mobile = record.mobile;
    m_fields.email = record.email;
    m_fields.notes = record.notes;
    // The registrations belong to the customer: never carried over to the next one.
    m_fields.stateRegistration = record.stateRegistration;
    m_fields.municipalRegistration = record.municipalRegistration;
    m_color = record.color;
    m_taxId.restart(record.taxId);
}

// --- saving ----------------------------------------------------------------

bool SalespersonCustomerCardState::canSave() const {
    // saveClient() does not ask this. It looks at isSaving() itself and waits for validate(), so a
    // save started in another way goes through the check as well.
    return !m_screen.isSaving() && !m_taxId.checking() && !m_taxId.refused();
}

PosCustomerRecord SalespersonCustomerCardState::customerRecord() const {
    // Gathers the card's texts, the lookups' choices and the tax number into one copy, as typed
    // and untrimmed. Some names differ between the two sides: locality goes out as district,
    // postalCode as zipCode and postalDescription as zip. carriesWhatWasSent() pairs them the same
    // way, so the two must change together.
    const SalespersonLookupsState& lookups = m_screen.lookups();
    return {
        .entity = m_screen.entityCode(),
        .country = lookups.country(),
        .name = m_fields.name,
        .alias = m_fields.alias,
        .activity = lookups.activity(),
        .vatNumber = m_taxId.text(),
        .address = m_fields.address,
        .number = m_fields.number,
        .district = m_fields.locality,
        .state = lookups.stateValue(),
        .city = lookups.cityValue(),
        .zipCode = m_fields.postalCode,
        .zip = m_fields.postalDescription,
        .contact = m_fields.contact,
        .phone = m_fields.phone,
        .mobile = m_fields.mobile,
        .email = m_fields.email,
        .note = m_fields.notes,
        .stateRegistration = m_fields.stateRegistration,
        .municipalRegistration = m_fields.municipalRegistration,
        .color = m_color,
    };
}

QCoro::Task<> SalespersonCustomerCardState::saveClient() {
    if (m_screen.isSaving()) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    QCoro::Task<bool> validating = m_taxId.validate();
    const bool ok = co_await validating;
    if (!alive) {
        co_return;
    }
    if (!ok) {
        // Only a refused number has an outcome to show at the field; a check that fails otherwise
        // ends the save without one.
        if (m_taxId.refused()) {
            showSaveOutcome(SaveOutcomePlace::taxId);
        }
        co_return;
    }
    // Asked a second time because the flag is raised only after the wait above: two saves started
    // close together can both pass the first check, and the later one stops here.
    if (m_screen.isSaving()) {
        co_return;
    }
    if (m_fields.name.trimmed().isEmpty()) {
        m_screen.setNotice(u"Informe o nome do cliente."_s);
        showSaveOutcome(SaveOutcomePlace::notice);
        co_return;
    }
    // Taken before any further wait. The card can be edited while the save runs, and what the
    // register holds has to be compared with what was sent, not with what the card says later.
    const int customer = m_screen.currentCustomer();
    const bool creating = !m_screen.hasCustomer();
    const QString vat = m_taxId.text().trimmed();
    const PosCustomerRecord sent = customerRecord();
    // From here on each return has to lower the flag first, except those taken because the object
    // is gone.
    m_screen.setSaving(true);
    m_screen.setNotice(ui(u"savingCustomer"_s));
    showSaveOutcome(SaveOutcomePlace::notice);
    if (creating && creationUnconfirmed(vat)) {
        // An earlier save of this customer may have made it: never a second
        // one. Another customer under the number is not it: the repeat goes.
        QCoro::Task<std::optional<SalespersonEntity>> asking = savedCustomer(vat, sent);
        const std::optional<SalespersonEntity> saved = co_await asking;
        if (!alive) {
            co_return;
        }
        if (!m_screen.isCurrentCustomer(customer)) {
            m_screen.setSaving(false);
            update();
            co_return;
        }
        if (saved) {
            m_screen.setSaving(false);
            QCoro::Task<> opening = openSavedCustomer(*saved);
            co_await opening;
            co_return;
        }
    }
    std::optional<PosChangeOutcome> outcome;
    try {
        QCoro::Task<PosChangeOutcome> sending =
            m_screen.changes().customer(m_screen.session(), sent);
        outcome = co_await sending;
    } catch (...) {
        // A throw leaves no outcome and is told as a plain failure below. Only an outcome that
        // calls itself unknown() leads to the register being read back.
        outcome.reset();
    }
    if (!alive) {
        co_return;
    }
    // Another customer is on the card by now: what this save brought back is not its.
    if (!m_screen.isCurrentCustomer(customer)) {
        m_screen.setSaving(false);
        update();
        co_return;
    }
    // Adds the wording for a repeated change when the outcome says it was one. It reads outcome by
    // reference, so it follows the value set above.
    const auto told = [&outcome](const QString& text) {
        return outcome && outcome->repeat() ? PosPendingChangeText::repeated(text) : text;
    };
    if (outcome && outcome->unknown()) {
        // Reading back takes a new customer and a number to find it by. Without both, the
        // salesperson is only told that the outcome is uncertain.
        if (!creating || vat.isEmpty()) {
            m_screen.setSaving(false);
            m_screen.setNotice(told(PosChangeUncertainException::kText));
            showSaveOutcome(SaveOutcomePlace::notice);
            co_return;
        }
        // Remembered before the register is asked, so the number stays pending if the card moves
        // to another customer or the reading fails. The check keeps it from being listed twice.
        if (!creationUnconfirmed(vat)) {
            m_unconfirmedVats.append(vat);
        }
        // The two steps of savedCustomer() are taken apart here because the notices below need to
        // know whether the register answered at all, which its single empty result would hide. Two
        // customers held and neither carrying the sent texts, for example, gives a filled list
        // with no match, and the notice that the number is held.
        QCoro::Task<std::optional<QList<SalespersonEntity>>> asking = customersWithVat(vat);
        const std::optional<QList<SalespersonEntity>> held = co_await asking;
        std::optional<SalespersonEntity> saved;
        if (alive && held && m_screen.isCurrentCustomer(customer)) {
            QCoro::Task<std::optional<SalespersonEntity>> matching = carrying(*held, sent);
            saved = co_await matching;
        }
        if (!alive) {
            co_return;
        }
        m_screen.setSaving(false);
        if (!m_screen.isCurrentCustomer(customer)) {
            update();
            co_return;
        }
        if (saved) {
            QCoro::Task<> opening = openSavedCustomer(*saved);
            co_await opening;
            co_return;
        }
        // Another customer holds the number: nothing of it opens or changes,
        // and a save of this one again is the repeat. The register answered
        // without any: not made. Otherwise nobody can tell.
        if (!held) {
            m_screen.setNotice(told(PosChangeUncertainException::kText));
        } else if (!held->isEmpty()) {
            m_screen.setNotice(PosVatNumberHeldException::kText);
        } else {
            m_screen.setNotice(ui(u"customerSaveFailed"_s));
        }
        showSaveOutcome(SaveOutcomePlace::notice);
        co_return;
    }
    m_screen.setSaving(false);
    // A number that was pending stays so after a failure, and the next attempt looks for the
    // customer again.
    if (!outcome || !outcome->done()) {
        m_screen.setNotice(outcome ? told(ui(u"customerSaveFailed"_s)) : kSaveFailed);
        showSaveOutcome(SaveOutcomePlace::notice);
        co_return;
    }
    m_screen.customerSaved(SalespersonReply::firstResponseValue(outcome->reply.value_or(QString())),
                           m_fields.name.trimmed());
    // The creation is now known to have succeeded, so this number no longer calls for a look at
    // the register before a save.
    creationConfirmed(vat);
    // Kept for the end: searchClients() clears the notice when it starts and may put its own in
    // its place.
    const QString saved = told(ui(u"customerSaved"_s));
    m_screen.setNotice(saved);
    showSaveOutcome(SaveOutcomePlace::notice);
    QCoro::Task<> addresses = m_screen.loadAddresses();
    co_await addresses;
    // The outcome has been shown once already, so leaving here loses only the second showing.
    if (!alive || !m_screen.isCurrentCustomer(customer)) {
        co_return;
    }
    // Searches for the customer just saved, by its tax number or, when it has none, by its name,
    // so that the list shows it as the register now holds it.
    const QString term = m_taxId.text().trimmed().isEmpty() ? m_fields.name : m_taxId.text();
    QCoro::Task<> search = m_screen.search().searchClients(term);
    co_await search;
    if (!alive || !m_screen.isCurrentCustomer(customer)) {
        co_return;
    }
    // The addresses and the search have moved the notice down since.
    m_screen.setNotice(saved);
    showSaveOutcome(SaveOutcomePlace::notice);
}

bool SalespersonCustomerCardState::creationUnconfirmed(const QString& vat) const {
    return std::any_of(m_unconfirmedVats.cbegin(), m_unconfirmedVats.cend(),
                       [&](const QString& pending) { return sameVatNumber(pending, vat); });
}

// Drops each pending number that sameVatNumber() takes for this one; when none is pending, nothing
// happens.
void SalespersonCustomerCardState::creationConfirmed(const QString& vat) {
    m_unconfirmedVats.removeIf([&](const QString& pending) { return sameVatNumber(pending, vat); });
}

// No value means that the register could not be read; an empty list means that it answered and
// nobody has the number. saveClient() words its notice by this difference.
QCoro::Task<std::optional<QList<SalespersonEntity>>> SalespersonCustomerCardState::customersWithVat(
    QString vat) {
    std::optional<EntitySearchRows> rows;
    try {
        QCoro::Task<std::optional<EntitySearchRows>> reading =
            m_screen.reads().entities(m_screen.session(), vat);
        rows = co_await reading;
    } catch (...) {
        co_return std::nullopt;
    }
    if (!rows) {
        co_return std::nullopt;
    }
    QList<SalespersonEntity> held;
    for (const SalespersonEntity& entity : SalespersonReply::entities(*rows)) {
        // The same read serves searches by name and by number, so its rows are no proof of the
        // number: those with another one are dropped.
        if (sameVatNumber(entity.taxId, vat)) {
            held.append(entity);
        }
    }
    co_return held;
}

QCoro::Task<std::optional<SalespersonEntity>> SalespersonCustomerCardState::carrying(
    QList<SalespersonEntity> held, PosCustomerRecord sent) {
    // Full records are read one at a time, and the first match ends the reading.
    for (const SalespersonEntity& row : held) {
        std::optional<SalespersonEntity> whole;
        try {
            QCoro::Task<std::optional<EntitySearchRows>> reading =
                m_screen.reads().entityDetail(m_screen.session(), row.code);
            const std::optional<EntitySearchRows> rows = co_await reading;
            const QList<SalespersonEntity> details =
                rows ? SalespersonReply::entities(*rows) : QList<SalespersonEntity>();
            for (const SalespersonEntity& detail : details) {
                // Only a record with the row's own code counts. selectClient() falls back on the
                // first record returned, but here that could judge one customer by another's
                // texts.
                if (detail.code == row.code) {
                    whole = row.mergedWith(detail);
                }
            }
        } catch (...) {
            // A failed read costs only this row its full record; the rows after it are still
            // tried.
            whole.reset();
        }
        // Without its full record the row tells what it can.
        if (carriesWhatWasSent(whole.value_or(row), sent)) {
            // The short row is enough, since openSavedCustomer() has selectClient() read the full
            // record again.
            co_return row;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<SalespersonEntity>> SalespersonCustomerCardState::savedCustomer(
    QString vat, PosCustomerRecord sent) {
    QCoro::Task<std::optional<QList<SalespersonEntity>>> asking = customersWithVat(vat);
    const std::optional<QList<SalespersonEntity>> held = co_await asking;
    if (!held) {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<SalespersonEntity>> matching = carrying(*held, std::move(sent));
    co_return co_await matching;
}

QCoro::Task<> SalespersonCustomerCardState::openSavedCustomer(SalespersonEntity found) {
    const AliveGuard alive = aliveGuard();
    // Copied first, because found is moved away below.
    const QString vat = found.taxId;
    const QString code = found.code;
    QCoro::Task<> selecting = m_screen.search().selectClient(std::move(found));
    co_await selecting;
    // selectClient() returns no result, so the code on the card tells whether the customer opened.
    // If it did not, the number stays pending and nothing is announced as saved.
    if (!alive || m_screen.entityCode() != code) {
        co_return;
    }
    creationConfirmed(vat);
    // Set after the opening, as selectClient() puts up its own loading notice.
    m_screen.setNotice(ui(u"customerSaved"_s));
    showSaveOutcome(SaveOutcomePlace::notice);
}

void SalespersonCustomerCardState::showSaveOutcome(SaveOutcomePlace place) {
    // The change is announced before the place, so that the outcome is there when the view is told
    // where to look.
    update();
    emit saveOutcomeShown(place);
}
