/*
 * Keeps the values of one entity while it is edited, fills its choice lists and turns everything
 * into the named values a save sends. The lists form a chain: the country decides which states are
 * read, and country and state together decide the municipalities, so choose() empties the lower
 * texts before reading again. The loaders and save() are coroutines that take an alive guard and
 * check it after a wait before touching members again. A failed lookup counts as an empty list, a
 * failed save becomes a notification.
 */
#include "backoffice/entity_form_dialog_state.h"

#include "backoffice/entity_form_field.h"
#include "foundation/edge_runner.h"
#include "foundation/pos_exception.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kRequired = u"Obrigatório"_s;
// In these name lists order is priority, as first() takes the first name with a value that is not
// blank: a row with both Descricao and Name is labelled by Descricao.
const QStringList kLabelNames = {u"Descricao"_s, u"Description"_s, u"Nome"_s, u"Name"_s};
const QStringList kCountryCodes = {u"Pais"_s, u"PAIS"_s, u"Country"_s, u"Codigo"_s, u"Code"_s};
const QStringList kActivityCodes = {u"Actividade"_s, u"Atividade"_s, u"Activity"_s, u"Codigo"_s,
                                    u"Code"_s};
const QStringList kStateCodes = {u"Estado"_s, u"State"_s, u"Codigo"_s, u"Code"_s};
const QStringList kCityCodes = {u"Municipio"_s, u"Cidade"_s, u"City"_s, u"Codigo"_s, u"Code"_s};

// The names a save sends a field's text under besides its own, in the
// order they follow the 26 fields.
const QList<std::pair<QString, QString>> kCopies = {
    {u"Codigo"_s, u"Entidade"_s},
    {u"Entity"_s, u"Entidade"_s},
    {u"Name"_s, u"Nome"_s},
    {u"Alias"_s, u"Alias"_s},
    {u"Country"_s, u"Pais"_s},
    {u"Activity"_s, u"Actividade"_s},
    {u"VatNumber"_s, u"Contribuinte"_s},
    {u"Address"_s, u"Morada1"_s},
    {u"Number"_s, u"Numero"_s},
    {u"Address_"_s, u"Morada2"_s},
    {u"District"_s, u"Localidade"_s},
    {u"State"_s, u"Estado"_s},
    {u"City"_s, u"Municipio"_s},
    {u"ZipCode"_s, u"Codigo_Postal"_s},
    {u"Zip"_s, u"Descricao_Postal"_s},
    {u"Contact"_s, u"Nome_Contacto"_s},
    {u"Phone"_s, u"Telefone"_s},
    {u"Mobile"_s, u"Telemovel"_s},
    {u"Email"_s, u"E_Mail"_s},
    {u"Note"_s, u"Observacoes"_s},
};

// Sets a value; a name already there keeps its place.
void put(PosEntityValues& values, const QString& key, const QString& value) {
    // A linear search keeps the values in the order they were added, which a hash would not. The
    // copy of Alias onto itself therefore rewrites the existing entry instead of adding a second
    // one.
    for (auto& entry : values) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    values.append({key, value});
}

}  // namespace

EntityFormDialogState::EntityFormDialogState(const PosFieldMap& record, bool isNew,
                                             QString identity, LookupOperation lookup,
                                             SaveOperation save, CancelOperation cancel,
                                             QObject* parent)
    : ScreenState(parent),
      m_identity(std::move(identity)),
      m_isNew(isNew),
      m_lookup(std::move(lookup)),
      m_save(std::move(save)),
      m_cancel(std::move(cancel)) {
    // Each known field gets an entry, an empty one when the record has nothing for it.
    for (const EntityFormField& field : EntityFormField::all()) {
        m_texts.insert(field.key, value(record, field.key));
    }
    const QString type = record.value(u"Tipo_Entidade").value_or(QString());
    // A missing or empty type counts as C, and a record without the two flags opens as active and
    // not private.
    m_type = type.isEmpty() ? u"C"_s : type;
    m_active = boolValue(record, u"Activo"_s, true);
    m_private = boolValue(record, u"Privado"_s, false);
}

QString EntityFormDialogState::value(const PosFieldMap& record, const QString& key) {
    if (const std::optional<QString> own = record.value(key); own && !own->isEmpty()) {
        return *own;
    }
    const auto& fields = EntityFormField::all();
    const auto field = std::find_if(fields.begin(), fields.end(),
                                    [&key](const EntityFormField& f) { return f.key == key; });
    if (field == fields.end()) {
        return {};
    }
    // Presence decides here, not content: if the first alternative present is empty, the result is
    // empty even when a later one has text.
    for (const QString& name : field->alternatives) {
        if (const std::optional<QString> other = record.value(name)) {
            return *other;
        }
    }
    return {};
}

bool EntityFormDialogState::boolValue(const PosFieldMap& record, const QString& key,
                                      bool fallback) {
    // The fallback applies only to a missing or empty value. Other text is true for 1, true or sim
    // in either case and false for the rest, so "Sim" gives true and "0" gives false.
    const QString text = record.value(key).value_or(QString()).toLower();
    if (text.isEmpty()) {
        return fallback;
    }
    return text == u"1" || text == u"true" || text == u"sim";
}

QString EntityFormDialogState::first(const PosFieldMap& row, const QStringList& names) {
    for (const QString& name : names) {
        const QString value = row.value(name).value_or(QString()).trimmed();
        if (!value.isEmpty()) {
            return value;
        }
    }
    return {};
}

QList<LookupValue> EntityFormDialogState::parseLookup(const QList<PosFieldMap>& rows,
                                                      const QStringList& codeNames,
                                                      const QStringList& labelNames) {
    QList<LookupValue> out;
    for (const PosFieldMap& row : rows) {
        const QString code = first(row, codeNames);
        // The code is what a choice stores and a save sends, so a row without one cannot be
        // offered. A row without a label is kept and shows its code instead.
        if (code.isEmpty()) {
            continue;
        }
        const QString label = first(row, labelNames);
        out.append({code, label.isEmpty() ? code : label});
    }
    return out;
}

QList<LookupValue> EntityFormDialogState::withCurrent(const QList<LookupValue>& list,
                                                      const QString& current) {
    const QString value = current.trimmed();
    // With the codes PT and ES, a current value of "pt" leaves the list as it is, while " fr "
    // puts an entry fr, labelled fr, in front.
    if (value.isEmpty() || std::any_of(list.begin(), list.end(), [&value](const LookupValue& e) {
            return e.code.compare(value, Qt::CaseInsensitive) == 0;
        })) {
        return list;
    }
    QList<LookupValue> out{{value, value}};
    out.append(list);
    return out;
}

void EntityFormDialogState::setText(const QString& key, const QString& text) {
    m_texts.insert(key, text);
}

void EntityFormDialogState::chooseType(const QString& type) {
    m_type = type.isEmpty() ? u"C"_s : type;
    update();
}

void EntityFormDialogState::setActive(bool on) {
    m_active = on;
    update();
}

void EntityFormDialogState::setPrivate(bool on) {
    m_private = on;
    update();
}

QList<LookupValue> EntityFormDialogState::entries(const QString& key) const {
    // Any key other than the first three yields the municipalities. The stored lists were already
    // led by the current value when they were loaded, but the text may have changed since, so it
    // is done again on each call.
    const QList<LookupValue>& list = key == u"Pais"         ? m_countries
                                     : key == u"Actividade" ? m_activities
                                     : key == u"Estado"     ? m_states
                                                            : m_municipalities;
    return withCurrent(list, text(key));
}

void EntityFormDialogState::start() {
    EdgeRunner::start(loadLookups(), {});
}

// The parameters are taken by value because a coroutine keeps its own copies across a suspension,
// where references could outlive what they point to.
QCoro::Task<QList<PosFieldMap>> EntityFormDialogState::lookupRows(QString action,
                                                                  QString parameter) {
    try {
        QCoro::Task<QList<PosFieldMap>> reading = m_lookup(action, parameter);
        co_return co_await reading;
    } catch (...) {
        // A failing lookup reads as no rows, so the remaining lists still load and withCurrent()
        // still offers the field's present value.
        co_return {};
    }
}

QCoro::Task<> EntityFormDialogState::loadLookups() {
    const AliveGuard alive = aliveGuard();
    m_lookupsLoading = true;
    update();
    QCoro::Task<QList<PosFieldMap>> readingCountries = lookupRows(u"Soap_Sx.Ver_Paises"_s, u"PT"_s);
    const QList<PosFieldMap> countries = co_await readingCountries;
    if (!alive) {
        co_return;
    }
    QCoro::Task<QList<PosFieldMap>> readingActivities =
        lookupRows(u"Soap_Sx.Ver_Actividades"_s, u"PT"_s);
    const QList<PosFieldMap> activities = co_await readingActivities;
    if (!alive) {
        co_return;
    }
    // Both lists are stored after the second read, so one update shows them together. The texts
    // are read now, not before the waits, so an edit made meanwhile counts.
    m_countries = withCurrent(parseLookup(countries, kCountryCodes, kLabelNames), text(u"Pais"_s));
    m_activities =
        withCurrent(parseLookup(activities, kActivityCodes, kLabelNames), text(u"Actividade"_s));
    // The flag falls before the states are read, which frees the refresh buttons while that last
    // read is still pending.
    m_lookupsLoading = false;
    update();
    QCoro::Task<> states = loadStates();
    co_await states;
}

QCoro::Task<> EntityFormDialogState::loadStates() {
    const QString country = text(u"Pais"_s).trimmed();
    // States belong to a country; without one nothing is asked and the present list stays.
    if (country.isEmpty()) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    QCoro::Task<QList<PosFieldMap>> reading = lookupRows(u"Soap_Sx.Ver_Estados"_s, country);
    const QList<PosFieldMap> rows = co_await reading;
    if (!alive) {
        co_return;
    }
    m_states = withCurrent(parseLookup(rows, kStateCodes, kLabelNames), text(u"Estado"_s));
    update();
}

QCoro::Task<> EntityFormDialogState::loadCities() {
    const QString country = text(u"Pais"_s).trimmed();
    const QString state = text(u"Estado"_s).trimmed();
    if (country.isEmpty() || state.isEmpty()) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    // Both codes travel in one parameter joined by a bar: country PT and state X give "PT|X".
    QCoro::Task<QList<PosFieldMap>> reading =
        lookupRows(u"Soap_Sx.Ver_Municipios"_s, country + u'|' + state);
    const QList<PosFieldMap> rows = co_await reading;
    if (!alive) {
        co_return;
    }
    m_municipalities =
        withCurrent(parseLookup(rows, kCityCodes, kLabelNames), text(u"Municipio"_s));
    update();
}

void EntityFormDialogState::choose(const QString& key, const QString& code) {
    // The texts have to be set before a read starts, since loadStates() and loadCities() take the
    // country and state from them as they begin. A new country also clears the municipality, whose
    // list is read only once a state is chosen or its refresh is tapped.
    m_texts.insert(key, code);
    if (key == u"Pais") {
        m_texts.insert(u"Estado"_s, QString());
        m_texts.insert(u"Municipio"_s, QString());
        EdgeRunner::start(loadStates(), {});
    } else if (key == u"Estado") {
        m_texts.insert(u"Municipio"_s, QString());
        EdgeRunner::start(loadCities(), {});
    }
    update();
}

void EntityFormDialogState::refresh(const QString& key) {
    // Countries and activities share one load, which goes on to read the states as well.
    if (key == u"Pais" || key == u"Actividade") {
        EdgeRunner::start(loadLookups(), {});
    } else if (key == u"Estado") {
        EdgeRunner::start(loadStates(), {});
    } else {
        EdgeRunner::start(loadCities(), {});
    }
}

std::optional<QString> EntityFormDialogState::fieldError(const QString& key) const {
    // Errors change only in save(), so a message stays while the user types and goes with the next
    // attempt.
    if (const auto found = m_errors.constFind(key); found != m_errors.constEnd()) {
        return *found;
    }
    return std::nullopt;
}

QCoro::Task<> EntityFormDialogState::save() {
    // A second call during a running save does nothing.
    if (m_saving) {
        co_return;
    }
    m_errors.clear();
    for (const EntityFormField& field : EntityFormField::all()) {
        // A text of spaces alone counts as missing.
        if (field.required && text(field.key).trimmed().isEmpty()) {
            m_errors.insert(field.key, kRequired);
        }
    }
    if (!m_errors.isEmpty()) {
        // The errors are complete before either signal goes out, so a listener can already ask
        // fieldError() for them.
        update();
        emit requiredFieldsMissing();
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    // Raised before the first wait, so a second tap finds it set.
    m_saving = true;
    update();
    // The failure is carried out of the catch blocks so that the alive check comes before any
    // member is used to report it.
    std::optional<QString> failure;
    try {
        QCoro::Task<> saving = m_save(values());
        co_await saving;
    } catch (const std::exception& error) {
        failure = userTextOf(error);
    } catch (...) {
        failure = genericFailureText();
    }
    if (!alive) {
        co_return;
    }
    // The form is released on success and failure alike, and before the notification goes out.
    m_saving = false;
    update();
    if (failure) {
        notify(*failure);
    }
}

PosEntityValues EntityFormDialogState::values() const {
    // The order is the field list, then the copies, then type and switches. One text may go out
    // under several names: Codigo, Entity and Entidade carry the same value.
    PosEntityValues out;
    for (const EntityFormField& field : EntityFormField::all()) {
        put(out, field.key, text(field.key));
    }
    for (const auto& [name, from] : kCopies) {
        put(out, name, text(from));
    }
    put(out, u"Type"_s, m_type);
    put(out, u"Tipo_Entidade"_s, m_type);
    // The switches are written as 1 and 0, which boolValue() reads back as true and false.
    put(out, u"Activo"_s, m_active ? u"1"_s : u"0"_s);
    put(out, u"Privado"_s, m_private ? u"1"_s : u"0"_s);
    return out;
}

void EntityFormDialogState::cancel() {
    // Calling an empty std::function throws, so a form given no cancel operation ignores the call.
    if (m_cancel) {
        m_cancel();
    }
}
