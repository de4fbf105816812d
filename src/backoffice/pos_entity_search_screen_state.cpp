/*
 * Runs the register's search, the open record and its save as coroutines over shared members, so
 * those that change members check after a wait that the object still lives, and a search also that
 * it is the newest. edit and newRecord both end in openRecord, which keeps or replaces the form by
 * its identity; the form calls back into lookup, save and cancelForm. A creation whose outcome
 * stays unknown leaves its VAT number in m_unconfirmedVats, and the next save of a new entity
 * under that number asks the register for it before sending anything.
 */
#include "backoffice/pos_entity_search_screen_state.h"

#include "backoffice/entity_form_field.h"
#include "client/entity_register_rows.h"
#include "client/pos_change_context.h"
#include "client/pos_change_uncertain_exception.h"
#include "client/pos_pending_change.h"
#include "client/pos_vat_number_held_exception.h"
#include "client/vat_number.h"
#include "foundation/edge_runner.h"
#include "foundation/pos_exception.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The order of the names is their precedence, as firstPresent takes the first one a row has. The
// last name in kCode, kName and kVat is missing from the list's own names: a row with its code
// under Entity alone can be opened and chosen, but shows no code in the list.
const QStringList kListCode = {u"Entidade"_s, u"Codigo"_s};
const QStringList kListName = {u"Nome"_s, u"Descricao"_s};
const QStringList kListVat = {u"Contribuinte"_s, u"VatNumber"_s};
const QStringList kCode = {u"Entidade"_s, u"Codigo"_s, u"Entity"_s};
const QStringList kName = {u"Nome"_s, u"Descricao"_s, u"Name"_s};
const QStringList kVat = {u"Contribuinte"_s, u"VatNumber"_s, u"NIF"_s};

const QString kNoReply = u"O Soap_Sx não respondeu."_s;
const QString kSaveRefused = u"Não foi possível gravar a entidade."_s;
const QString kSaved = u"Entidade gravada."_s;

// A key that was not sent gives an empty string, just like a field left blank, and
// carriesWhatWasSent passes over both.
QString sentValue(const PosEntityValues& values, const QString& key) {
    for (const auto& [name, value] : values) {
        if (name == key) {
            return value;
        }
    }
    return {};
}

// simplified trims the ends and turns each inner run of blanks into one space, so " Casa   Azul"
// and "CASA AZUL" are the same text.
bool sameText(const QString& sent, const QString& held) {
    return sent.simplified().compare(held.simplified(), Qt::CaseInsensitive) == 0;
}

// Whether an entity the register holds is the one a save sent: every field
// typed into the form, as typed (letter case and runs of blanks aside); the
// lists and switches are no typing.
bool carriesWhatWasSent(const PosFieldMap& held, const PosEntityValues& sent) {
    for (const EntityFormField& field : EntityFormField::all()) {
        if (field.input == EntityFormField::Input::choice || field.key == u"Entidade") {
            continue;
        }
        const QString typed = sentValue(sent, field.key);
        // A field sent blank proves nothing and is passed over, so the held record may contain
        // more than was sent. One typed field that differs is enough to say no, and if nothing was
        // typed the answer is yes.
        if (!typed.trimmed().isEmpty() &&
            !sameText(typed, EntityFormDialogState::value(held, field.key))) {
            return false;
        }
    }
    return true;
}

// The form's lookup actions and the register's lookup kinds.
const QList<std::pair<QString, QString>> kLookupKinds = {
    {u"Soap_Sx.Ver_Paises"_s, u"ReadCountry"_s},
    {u"Soap_Sx.Ver_Actividades"_s, u"ReadActivity"_s},
    {u"Soap_Sx.Ver_Estados"_s, u"ReadState"_s},
    {u"Soap_Sx.Ver_Municipios"_s, u"ReadCity"_s},
};

}  // namespace

// m_reads and m_changes are built from the member m_transport, since the parameter has been moved
// away by then; m_transport must therefore stay declared before both.
PosEntitySearchScreenState::PosEntitySearchScreenState(
    GlobalData session, std::shared_ptr<const SoapTransport> transport,
    std::shared_ptr<PosPendingChanges> pending, QObject* parent)
    : ScreenState(parent),
      m_session(std::move(session)),
      m_transport(std::move(transport)),
      m_reads(m_transport),
      m_changes(m_transport, std::move(pending)),
      m_typing(kSearchPause, [this](const QString&) { return load(); }) {}

// A row with an empty Entidade and a Codigo of 12 gives the empty string, not 12: being present
// decides, not having content.
QString PosEntitySearchScreenState::firstPresent(const PosFieldMap& row, const QStringList& names) {
    for (const QString& name : names) {
        if (std::optional<QString> value = row.value(name)) {
            return *value;
        }
    }
    return {};
}

QString PosEntitySearchScreenState::listCode(const PosFieldMap& row) {
    return firstPresent(row, kListCode);
}

QString PosEntitySearchScreenState::listName(const PosFieldMap& row) {
    return firstPresent(row, kListName);
}

QString PosEntitySearchScreenState::listVatNumber(const PosFieldMap& row) {
    return firstPresent(row, kListVat);
}

QString PosEntitySearchScreenState::codeOf(const PosFieldMap& row) {
    return firstPresent(row, kCode);
}

PosEntitySearchResult PosEntitySearchScreenState::resultOf(const PosFieldMap& row) {
    return {codeOf(row), firstPresent(row, kName), firstPresent(row, kVat)};
}

QList<PosFieldMap> PosEntitySearchScreenState::maps(const QString& reply, bool entity) {
    return entityRegisterRows(reply, entity);
}

void PosEntitySearchScreenState::editSearch(const QString& text) {
    // Stored before the pause starts, because the search that follows ignores the text it is
    // handed and reads this member.
    m_searchText = text;
    m_typing.edit(text);
}

void PosEntitySearchScreenState::submitSearch() {
    EdgeRunner::start(load(), {});
}

// A failed search ends in m_errorText instead of an exception, so save and openSaved can wait for
// a reload without a failed one turning their success into an error.
QCoro::Task<> PosEntitySearchScreenState::load() {
    const QString text = m_searchText.trimmed();
    // The pause's search of the text that Enter has already sent leaves the first standing.
    const int search = m_typing.begin(text);
    // Counted after trimming: "a " is one character, so nothing is sent and the list empties. The
    // search number was taken before this test, which is what overtakes a search still running.
    if (text.size() < 2) {
        // A search still waiting for its reply is overtaken and shows nothing.
        m_rows.clear();
        m_loading = false;
        update();
        co_return;
    }
    // Taken before the first wait, while the object surely exists. After a wait it must be tested
    // before a member is touched, which is why it comes first in the conditions below.
    const AliveGuard alive = aliveGuard();
    m_loading = true;
    m_errorText.reset();
    update();
    std::optional<QString> failure;
    try {
        QCoro::Task<std::optional<QList<PosFieldMap>>> reading =
            m_reads.registerEntities(m_session, text);
        std::optional<QList<PosFieldMap>> rows = co_await reading;
        // A missing list means no reply, while an empty one is an answer without hits. Throwing
        // sends the missing reply down the same path as a failed read.
        if (!rows) {
            throw StateError(kNoReply);
        }
        if (alive && m_typing.isNewest(search)) {
            m_rows = std::move(*rows);
        }
    } catch (const std::exception& error) {
        failure = userTextOf(error);
    }
    // An overtaken search leaves the error and the loading flag alone too, as by now they belong
    // to the newer search.
    if (!alive || !m_typing.isNewest(search)) {
        co_return;
    }
    // The earlier rows stay beside the error, since a failed search does not touch them.
    if (failure) {
        m_errorText = failure;
    }
    m_loading = false;
    update();
}

void PosEntitySearchScreenState::use(const PosFieldMap& row) {
    // The register is left with a choice: what it left unconfirmed is not repeated.
    EdgeRunner::start(m_changes.pending().end(m_session, PosChangeContext::entityRegister()), {});
    // row is a reference and must stay valid up to here; the screen passes a copy of its own, not
    // the model's record.
    emit chosen(resultOf(row));
}

// Reads the full record and puts its fields into a copy of the row, then opens the result. The row
// is taken by value because it is needed again after the wait.
QCoro::Task<> PosEntitySearchScreenState::edit(PosFieldMap row) {
    const AliveGuard alive = aliveGuard();
    m_loading = true;
    update();
    std::optional<PosFieldMap> record;
    try {
        QCoro::Task<std::optional<QList<PosFieldMap>>> reading =
            m_reads.registerEntity(m_session, codeOf(row));
        const std::optional<QList<PosFieldMap>> detail = co_await reading;
        // Set only once the reading has returned, so an exception leaves it empty and opens
        // nothing. A reply without a record still opens the row as the list had it.
        record = row;
        if (detail && !detail->isEmpty()) {
            for (const PosFieldMap::Field& field : detail->first()) {
                record->insert(field.name, field.value);
            }
        }
    } catch (...) {
        // A record that cannot be read opens nothing; the open form stays.
        record.reset();
    }
    if (!alive) {
        co_return;
    }
    if (record) {
        openRecord(std::move(*record), false);
    }
    m_loading = false;
    update();
}

void PosEntitySearchScreenState::newRecord() {
    // A session without a country falls back to PT, so the field does not start empty.
    const QString country = m_session.pais();
    openRecord(PosFieldMap{{u"Tipo_Entidade"_s, u"C"_s},
                           {u"Activo"_s, u"1"_s},
                           {u"Privado"_s, u"0"_s},
                           {u"Pais"_s, country.isEmpty() ? u"PT"_s : country},
                           {u"Actividade"_s, u"00"_s}},
               true);
}

// Code 42 gives entity-form-42 and every new record gives entity-form-new. Asking for a new record
// while one is being filled in therefore keeps its form and the typing in it.
QString PosEntitySearchScreenState::formIdentity() const {
    return u"entity-form-"_s + (m_isNew ? u"new"_s : codeOf(m_record.value_or(PosFieldMap())));
}

// Uses the same key as the form's identity. It reads the open record, so it is right only after
// openRecord has set m_isNew and m_record, and before cancelForm resets the record.
QString PosEntitySearchScreenState::recordContext() const {
    return PosChangeContext::entityRecord(
        m_session, m_isNew ? u"new"_s : codeOf(m_record.value_or(PosFieldMap())));
}

void PosEntitySearchScreenState::openRecord(PosFieldMap record, bool isNew) {
    // Both members are set first because formIdentity and recordContext below are worked out from
    // them.
    m_isNew = isNew;
    m_record = std::move(record);
    const QString identity = formIdentity();
    // A form with the same identity stays as it is. After a creation is found in the register the
    // identity goes from entity-form-new to, say, entity-form-42, so the saved entity gets a form
    // of its own.
    if (!m_form || m_form->identity() != identity) {
        // Another record: what the others left unconfirmed is not repeated.
        const QString context = recordContext();
        EdgeRunner::start(
            m_changes.pending().endAllBut(m_session, PosChangeContext::entityRegister(), context),
            {});
        EdgeRunner::start(showUnconfirmed(context), {});
        if (m_form) {
            // Not deleted at once, as the old form may still be waiting for its own save, which
            // leads here through openSaved.
            m_form->deleteLater();
        }
        // The callbacks capture this object, which is also the form's parent, so the form is
        // deleted with it.
        m_form = new EntityFormDialogState(
            *m_record, m_isNew, identity,
            [this](QString action, QString parameter) {
                return lookup(std::move(action), std::move(parameter));
            },
            [this](PosEntityValues values) { return save(std::move(values)); },
            [this] { cancelForm(); }, this);
        // Connected before start, so that a notice sent while the form starts is passed on as
        // well.
        connect(m_form, &ScreenState::notification, this, &ScreenState::notify);
        m_form->start();
    }
    update();
}

QCoro::Task<> PosEntitySearchScreenState::showUnconfirmed(QString context) {
    const AliveGuard alive = aliveGuard();
    QCoro::Task<QList<PosPendingChange>> reading = m_changes.pending().within(m_session, context);
    const QList<PosPendingChange> pending = co_await reading;
    // The record may have been closed or exchanged during the reading, and the notice would then
    // speak of the wrong one; comparing the contexts tells.
    if (alive && !pending.isEmpty() && m_record && recordContext() == context) {
        notify(PosPendingChangeText::unconfirmed(pending));
    }
}

// Serves the form's cancel and the end of a successful save. It may be called with no record or
// form open and then just signals a change.
void PosEntitySearchScreenState::cancelForm() {
    if (m_record) {
        // The form is closed: what its record left unconfirmed is not repeated.
        EdgeRunner::start(m_changes.pending().end(m_session, recordContext()), {});
    }
    m_record.reset();
    if (m_form) {
        m_form->deleteLater();
        // deleteLater keeps the object until the event loop runs, and the QPointer with it.
        // Without this line the redraw that follows would still find the form and leave it on the
        // page.
        m_form = nullptr;
    }
    update();
}

QCoro::Task<QList<PosFieldMap>> PosEntitySearchScreenState::lookup(QString action,
                                                                   QString parameter) {
    QString kind;
    for (const auto& [name, lookupKind] : kLookupKinds) {
        if (name == action) {
            kind = lookupKind;
        }
    }
    // An action outside the table gives an empty list without asking the register.
    if (kind.isEmpty()) {
        co_return {};
    }
    QString query = parameter;
    std::optional<QString> second;
    // Split at the first bar only: "12|Lis" asks for 12 with Lis as the second value, and further
    // bars stay in the second value. The other kinds pass a bar on as part of the query.
    if (kind == u"ReadCity" && parameter.contains(u'|')) {
        const qsizetype bar = parameter.indexOf(u'|');
        query = parameter.left(bar);
        second = parameter.mid(bar + 1);
    }
    QCoro::Task<std::optional<QList<PosFieldMap>>> reading =
        m_reads.registerLookup(m_session, kind, query, second);
    std::optional<QList<PosFieldMap>> rows = co_await reading;
    // No reply and no rows look the same to the form, whereas an exception of the read passes
    // through to it.
    co_return rows ? std::move(*rows) : QList<PosFieldMap>();
}

// A normal return tells the form that the entity is saved or was found saved, or that this object
// is gone. A refusal, an unknown outcome and a number held by another entity are each thrown as an
// exception of their own.
QCoro::Task<> PosEntitySearchScreenState::save(PosEntityValues values) {
    const AliveGuard alive = aliveGuard();
    // Copied, because opening another record during one of the waits changes m_isNew.
    const bool isNew = m_isNew;
    const QString vat = vatNumberOf(values);
    if (isNew && creationUnconfirmed(vat)) {
        // An earlier save of this entity may have made it: never a second
        // one. Another entity under the number is not it: the repeat goes.
        QCoro::Task<std::optional<QList<PosFieldMap>>> asking = entitiesWithVat(vat);
        const std::optional<QList<PosFieldMap>> held = co_await asking;
        std::optional<PosFieldMap> saved;
        if (alive && held) {
            QCoro::Task<std::optional<PosFieldMap>> matching = carrying(*held, values);
            saved = co_await matching;
        }
        if (!alive) {
            co_return;
        }
        if (saved) {
            QCoro::Task<> opening = openSaved(*saved, vat);
            co_await opening;
            co_return;
        }
    }
    QCoro::Task<PosChangeOutcome> saving = m_changes.registerEntity(m_session, isNew, values);
    const PosChangeOutcome outcome = co_await saving;
    // Tested before alive because throwing touches no member, so the refusal is reported in either
    // case.
    if (outcome.status == PosChangeOutcome::Status::refused) {
        throw StateError(kSaveRefused);
    }
    if (!alive) {
        co_return;
    }
    const QString uncertain =
        outcome.repeat() ? PosPendingChangeText::repeated(PosChangeUncertainException::kText)
                         : PosChangeUncertainException::kText;
    // The form closes before the list is read again, so the user sees the save end even if the
    // search takes long. With fewer than two characters in the search the reload just empties the
    // list.
    if (outcome.done()) {
        forgetUnconfirmed(vat);
        cancelForm();
        if (outcome.repeat()) {
            notify(PosPendingChangeText::repeated(kSaved));
        }
        QCoro::Task<> searching = load();
        co_await searching;
        co_return;
    }
    // Only a new entity with a VAT number can be looked for: an existing one is in the register
    // whether or not the change arrived, and without a number there is nothing to search by.
    if (!isNew || vat.isEmpty()) {
        throw PosChangeUncertainException(uncertain);
    }
    // Noted before the register is asked, and kept through the exceptions below, so the next save
    // of this number asks first. Only a confirmed save or finding the entity takes it out.
    if (!creationUnconfirmed(vat)) {
        m_unconfirmedVats.append(vat);
    }
    QCoro::Task<std::optional<QList<PosFieldMap>>> asking = entitiesWithVat(vat);
    const std::optional<QList<PosFieldMap>> held = co_await asking;
    // Three answers are told apart: no list leaves the outcome open, an empty list means the
    // entity was not made, and a filled one has to be compared with what was sent.
    if (!held) {
        throw PosChangeUncertainException(uncertain);
    }
    QCoro::Task<std::optional<PosFieldMap>> matching = carrying(*held, values);
    const std::optional<PosFieldMap> saved = co_await matching;
    if (saved) {
        if (alive) {
            QCoro::Task<> opening = openSaved(*saved, vat);
            co_await opening;
        }
        co_return;
    }
    // Another entity holds the number: nothing of it opens or changes, and
    // saving this one again is the repeat.
    if (!held->isEmpty()) {
        throw PosVatNumberHeldException();
    }
    // The register answered without it: not made.
    throw StateError(kSaveRefused);
}

// The outer loop goes by name, so Contribuinte wins over VatNumber wherever the two stand. A blank
// one is passed over, unlike in firstPresent: a Contribuinte of blanks and a VatNumber of " 123 "
// give 123.
QString PosEntitySearchScreenState::vatNumberOf(const PosEntityValues& values) {
    for (const QString& name : {u"Contribuinte"_s, u"VatNumber"_s}) {
        for (const auto& [key, value] : values) {
            if (key == name && !value.trimmed().isEmpty()) {
                return value.trimmed();
            }
        }
    }
    return {};
}

// sameVatNumber decides here, in forgetUnconfirmed and in entitiesWithVat alike, so all three
// agree on which spellings are one number.
bool PosEntitySearchScreenState::creationUnconfirmed(const QString& vat) const {
    return std::any_of(m_unconfirmedVats.cbegin(), m_unconfirmedVats.cend(),
                       [&](const QString& pending) { return sameVatNumber(pending, vat); });
}

void PosEntitySearchScreenState::forgetUnconfirmed(const QString& vat) {
    m_unconfirmedVats.removeIf([&](const QString& pending) { return sameVatNumber(pending, vat); });
}

QCoro::Task<std::optional<QList<PosFieldMap>>> PosEntitySearchScreenState::entitiesWithVat(
    QString vat) {
    std::optional<QList<PosFieldMap>> rows;
    try {
        QCoro::Task<std::optional<QList<PosFieldMap>>> reading =
            m_reads.registerEntities(m_session, vat);
        rows = co_await reading;
    } catch (...) {
        // A failed question gives no list, not an empty one, because save takes an empty list as
        // proof that nothing was made.
        co_return std::nullopt;
    }
    if (!rows) {
        co_return std::nullopt;
    }
    QList<PosFieldMap> held;
    for (const PosFieldMap& row : *rows) {
        // This is the search the screen uses for names and codes too, so the rows are narrowed to
        // those really under the number.
        if (sameVatNumber(resultOf(row).vatNumber, vat)) {
            held.append(row);
        }
    }
    co_return held;
}

QCoro::Task<std::optional<PosFieldMap>> PosEntitySearchScreenState::carrying(
    QList<PosFieldMap> held, PosEntityValues sent) {
    // The rows are read one after another and the first match ends the loop, so each row before it
    // costs one request.
    for (const PosFieldMap& row : held) {
        // The full record is laid over the row as in edit, since the row alone may lack fields
        // that were typed into the form.
        PosFieldMap whole = row;
        try {
            QCoro::Task<std::optional<QList<PosFieldMap>>> reading =
                m_reads.registerEntity(m_session, codeOf(row));
            const std::optional<QList<PosFieldMap>> detail = co_await reading;
            if (detail && !detail->isEmpty()) {
                for (const PosFieldMap::Field& field : detail->first()) {
                    whole.insert(field.name, field.value);
                }
            }
        } catch (...) {
            // Without its full record the row tells what it can.
            whole = row;
        }
        if (carriesWhatWasSent(whole, sent)) {
            // The bare row is enough, as openSaved hands it to edit, which reads the full record
            // again.
            co_return row;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<> PosEntitySearchScreenState::openSaved(PosFieldMap row, QString vat) {
    const AliveGuard alive = aliveGuard();
    // Forgotten before the record is read: the entity is known to exist, even if the reading fails
    // and no form opens.
    forgetUnconfirmed(vat);
    QCoro::Task<> opening = edit(std::move(row));
    co_await opening;
    if (!alive) {
        co_return;
    }
    // Waits for edit to end first, since both set and clear the same loading flag. edit swallows a
    // failed read, so the list is refreshed either way.
    QCoro::Task<> searching = load();
    co_await searching;
}
