/*
 * Holds the chosen country, activity, state and city with the lists they are picked from, and
 * keeps them consistent: a new country drops states and cities, a new state drops cities. Each
 * choice updates the screen first and then starts the read of the next list. State and city are
 * kept as a code and a text, because a customer record brings a text that gets its code only once
 * the list has arrived. Reads are coroutines, so after waiting they check that the object still
 * lives and, for states and cities, that the answer still fits the choice.
 */
#include "backoffice/salesperson_lookups_state.h"

#include "backoffice/pos_vendedor_screen_state.h"
#include "backoffice/salesperson_lookups.h"
#include "client/entity_search_rows.h"
#include "client/salesperson_reply.h"
#include "foundation/edge_runner.h"
#include "i18n/pos_locale_catalog.h"
#include "i18n/pos_text.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Names under which a reply may carry the label and, below, the code, in Portuguese and English.
// Each code list puts the list's own names before the general Codigo and Code.
const QStringList kLabelNames = {u"Descricao"_s, u"Description"_s, u"Nome"_s, u"Name"_s};
const QStringList kCountryCodes = {u"Pais"_s, u"PAIS"_s, u"Country"_s, u"Codigo"_s, u"Code"_s};
const QStringList kActivityCodes = {u"Actividade"_s, u"Atividade"_s, u"Activity"_s, u"Codigo"_s,
                                    u"Code"_s};
const QStringList kStateCodes = {u"Estado"_s, u"State"_s, u"Codigo"_s, u"Code"_s};
const QStringList kCityCodes = {u"Cidade"_s, u"City"_s, u"Municipio"_s, u"Codigo"_s, u"Code"_s};

QString ui(const QString& key) {
    return PosText::of(QLocale()).ui(key);
}

QList<SalespersonLookup> lookupsOf(const std::optional<EntitySearchRows>& rows,
                                   const QStringList& codeNames,
                                   std::optional<int> maxItems = 250) {
    return rows ? SalespersonReply::lookups(*rows, codeNames, kLabelNames, maxItems)
                : QList<SalespersonLookup>();
}

// A read whose failure counts as no reply.
QCoro::Task<std::optional<EntitySearchRows>> readOrNothing(
    QCoro::Task<std::optional<EntitySearchRows>> task) {
    // The await has to be inside the try, since that is where a failed read throws. loadLookups()
    // can therefore go on to the activities after the countries failed.
    try {
        QCoro::Task<std::optional<EntitySearchRows>> reading = std::move(task);
        std::optional<EntitySearchRows> rows = co_await reading;
        co_return rows;
    } catch (...) {
        co_return std::nullopt;
    }
}

}  // namespace

SalespersonLookupsState::SalespersonLookupsState(PosVendedorScreenState& screen)
    : m_screen(screen) {
    const QString country = m_screen.session().pais().trimmed();
    if (!country.isEmpty()) {
        m_country = country;
    }
}

// --- the values ------------------------------------------------------------

QString SalespersonLookupsState::stateValue() const {
    // The code wins when there is one; otherwise the text stands in for it.
    return m_stateCode.trimmed().isEmpty() ? m_stateText : m_stateCode.trimmed();
}

QString SalespersonLookupsState::cityValue() const {
    return m_cityCode.trimmed().isEmpty() ? m_cityText : m_cityCode.trimmed();
}

QString SalespersonLookupsState::cityStateValue() const {
    // Both sides are trimmed here because loadCities() sends this value and later compares it to
    // see whether the state has changed.
    return m_stateCode.trimmed().isEmpty() ? m_stateText.trimmed() : m_stateCode.trimmed();
}

// Everything below the country is cleared before the update and the signal, so listeners never see
// old states under a new country. The read is started without being awaited, so the call returns
// before the states arrive.
void SalespersonLookupsState::chooseCountry(const QString& code) {
    m_country = code;
    m_stateCode.clear();
    m_cityCode.clear();
    m_stateText.clear();
    m_cityText.clear();
    m_states = {};
    m_cities = {};
    update();
    emit countryChosen();
    EdgeRunner::start(loadStates(), {});
}

void SalespersonLookupsState::chooseActivity(const QString& code) {
    m_activity = code;
    update();
}

void SalespersonLookupsState::chooseState(const QString& code) {
    m_stateCode = code;
    // The text becomes the list's label, or the code itself when the list lacks it, so a chosen
    // code is not left without a text.
    const std::optional<SalespersonLookup> item = SalespersonLookups::byCode(m_states, code);
    m_stateText = item ? item->label : code;
    m_cityCode.clear();
    m_cityText.clear();
    m_cities = {};
    update();
    EdgeRunner::start(loadCities(), {});
}

void SalespersonLookupsState::chooseCity(const QString& code) {
    m_cityCode = code;
    const std::optional<SalespersonLookup> item = SalespersonLookups::byCode(m_cities, code);
    m_cityText = item ? item->label : code;
    update();
}

// Goes back to the values of a new customer. Neither this nor take() calls update() or starts a
// read; both are left to the caller.
void SalespersonLookupsState::clear() {
    m_stateText.clear();
    m_cityText.clear();
    m_stateCode.clear();
    m_cityCode.clear();
    m_states = {};
    m_cities = {};
    m_country = companyCountry();
    m_activity = u"00"_s;
}

// A blank country or activity in the record keeps the present one, while state and city are always
// replaced. They go in as texts with no code; loadStates() and loadCities() then look for them
// among codes and labels.
void SalespersonLookupsState::take(const SalespersonEntity& record) {
    if (!record.country.isEmpty()) {
        m_country = record.country;
    }
    if (!record.activity.isEmpty()) {
        m_activity = record.activity;
    }
    m_stateText = record.state;
    m_cityText = record.city;
    m_stateCode.clear();
    m_cityCode.clear();
    m_states = {};
    m_cities = {};
}

// --- the lists -------------------------------------------------------------

QString SalespersonLookupsState::companyCountry() const {
    // The session's country in capitals, or PT when the session has none.
    const QString country = m_screen.session().pais().trimmed().toUpper();
    return country.isEmpty() ? u"PT"_s : country;
}

QCoro::Task<QString> SalespersonLookupsState::lookupLanguage() const {
    std::optional<QString> code;
    try {
        QCoro::Task<std::optional<AppConfig>> loading = m_screen.dependencies().config->load();
        const std::optional<AppConfig> config = co_await loading;
        if (config) {
            code = config->speechLocale();
        }
    } catch (...) {
        code.reset();
    }
    // The configured speech locale comes first; without a readable configuration the session's
    // language code is used.
    co_return PosLocaleCatalog::normalizeLookupLanguageCode(
        code.value_or(m_screen.session().codigoLingua()));
}

QCoro::Task<> SalespersonLookupsState::loadLookups() {
    if (!m_screen.canUseVendedor()) {
        co_return;
    }
    // The object may be destroyed while a read is pending, so the guard is tested after each wait
    // before any member is touched again.
    const AliveGuard alive = aliveGuard();
    if (m_country.trimmed().isEmpty()) {
        m_country = companyCountry();
    }
    m_loadingLookups = true;
    update();
    QCoro::Task<QString> language = lookupLanguage();
    const QString lang = co_await language;
    if (!alive) {
        co_return;
    }
    const GlobalData& session = m_screen.session();
    QCoro::Task<std::optional<EntitySearchRows>> countryRead = readOrNothing(
        m_screen.reads().vendorLookup(session, u"ReadCountry"_s, lang, false, std::nullopt));
    const std::optional<EntitySearchRows> countries = co_await countryRead;
    if (!alive) {
        co_return;
    }
    QCoro::Task<std::optional<EntitySearchRows>> activityRead = readOrNothing(
        m_screen.reads().vendorLookup(session, u"ReadActivity"_s, lang, false, std::nullopt));
    const std::optional<EntitySearchRows> activities = co_await activityRead;
    if (!alive) {
        co_return;
    }
    QList<SalespersonLookup> countryList = lookupsOf(countries, kCountryCodes);
    // Until a refresh has brought a list of countries, only the current one is kept: with "pt"
    // chosen, a row "PT" stays and the rest go.
    if (!m_countriesRefreshed) {
        const QString current = m_country.trimmed().toUpper();
        countryList.removeIf([&](const SalespersonLookup& item) {
            return item.code.trimmed().toUpper() != current;
        });
    }
    // Puts the current country back if the reply lacks it or the read failed.
    m_countries = SalespersonLookups::withCurrent(countryList, m_country);
    // The current activity is added before sorting, so it takes its place by code instead of
    // leading the list.
    m_activities = SalespersonLookups::sortedByCode(
        SalespersonLookups::withCurrent(lookupsOf(activities, kActivityCodes), m_activity));
    // The flag falls before the states are read, which have a flag of their own, so countries and
    // activities are usable meanwhile.
    m_loadingLookups = false;
    update();
    QCoro::Task<> states = loadStates();
    co_await states;
}

QCoro::Task<> SalespersonLookupsState::refreshCountries() {
    if (m_loadingLookups) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    m_loadingLookups = true;
    update();
    const QString prefix = ui(u"country"_s) + u": "_s;
    QList<SalespersonLookup> list;
    bool failed = false;
    // The read is not wrapped in readOrNothing(), because a failure must be told from an empty
    // reply: a failure keeps the present list, an empty reply replaces it.
    try {
        QCoro::Task<QString> language = lookupLanguage();
        const QString lang = co_await language;
        QCoro::Task<std::optional<EntitySearchRows>> reading = m_screen.reads().vendorLookup(
            m_screen.session(), u"ReadCountry"_s, lang, false, std::nullopt);
        const std::optional<EntitySearchRows> rows = co_await reading;
        list = lookupsOf(rows, kCountryCodes);
    } catch (...) {
        failed = true;
    }
    if (!alive) {
        co_return;
    }
    m_loadingLookups = false;
    if (failed) {
        update();
        notify(prefix + ui(u"retry"_s));
        co_return;
    }
    // Only a refresh that brought entries lets later loads keep the full list.
    m_countriesRefreshed = !list.isEmpty();
    m_countries = SalespersonLookups::withCurrent(list, m_country);
    update();
    // The count is of the entries read, without the one withCurrent() may add: three entries give
    // the translated word followed by ": 3".
    notify(prefix + (list.isEmpty() ? ui(u"retry"_s) : QString::number(list.size())));
}

QCoro::Task<> SalespersonLookupsState::loadStates() {
    const AliveGuard alive = aliveGuard();
    const QString c = m_country.trimmed();
    if (c.isEmpty()) {
        m_states = {};
        m_cities = {};
        m_loadingStates = false;
        m_loadingCities = false;
        update();
        co_return;
    }
    m_loadingStates = true;
    // Both lists are emptied before waiting, so entries of another country cannot be picked
    // meanwhile. The cities flag is reset too, because a cities read made stale by the new country
    // returns without resetting it.
    m_states = {};
    m_cities = {};
    m_loadingCities = false;
    update();
    QList<SalespersonLookup> list;
    try {
        QCoro::Task<std::optional<EntitySearchRows>> reading = m_screen.reads().vendorLookup(
            m_screen.session(), u"ReadState"_s, c, true, std::nullopt);
        const std::optional<EntitySearchRows> rows = co_await reading;
        list = lookupsOf(rows, kStateCodes);
    } catch (...) {
        list = {};
    }
    // If chooseCountry() changed the country meanwhile, this answer is dropped and the flag left
    // alone, as it now belongs to the newer load.
    if (!alive || m_country.trimmed() != c) {
        co_return;
    }
    const QString current = m_stateCode.isEmpty() ? m_stateText : m_stateCode;
    // A record's text "São Paulo" finds the entry SP and sets the code to SP. Without a match the
    // code is cleared but the text stays, so the cities can still be asked for by text.
    const std::optional<SalespersonLookup> match = SalespersonLookups::byValue(list, current);
    m_states = list;
    m_stateCode = match ? match->code : QString();
    if (match) {
        m_stateText = match->label;
    }
    m_loadingStates = false;
    update();
    if (!m_stateText.trimmed().isEmpty()) {
        QCoro::Task<> cities = loadCities();
        co_await cities;
    }
}

QCoro::Task<> SalespersonLookupsState::loadCities() {
    const AliveGuard alive = aliveGuard();
    const QString c = m_country.trimmed();
    const QString s = cityStateValue();
    // Without a country or a state there is nothing to ask for. The city's text is kept, only its
    // code and the list go.
    if (c.isEmpty() || s.isEmpty()) {
        m_cities = {};
        m_cityCode.clear();
        m_loadingCities = false;
        update();
        co_return;
    }
    m_loadingCities = true;
    m_cities = {};
    update();
    QList<SalespersonLookup> list;
    try {
        QCoro::Task<std::optional<EntitySearchRows>> reading =
            m_screen.reads().vendorLookup(m_screen.session(), u"ReadCity"_s, c, false, s);
        const std::optional<EntitySearchRows> rows = co_await reading;
        // Cities pass no maximum in place of the default 250.
        list = lookupsOf(rows, kCityCodes, std::nullopt);
    } catch (...) {
        list = {};
    }
    // The state is compared as well as the country, since chooseState() starts a read of its own
    // that then owns the flag.
    if (!alive || m_country.trimmed() != c || cityStateValue() != s) {
        co_return;
    }
    const QString current = m_cityCode.isEmpty() ? m_cityText : m_cityCode;
    const std::optional<SalespersonLookup> match = SalespersonLookups::byValue(list, current);
    m_cities = list;
    m_cityCode = match ? match->code : QString();
    if (match) {
        m_cityText = match->label;
    }
    m_loadingCities = false;
    update();
}

bool SalespersonLookupsState::canRefreshStates() const {
    // With a blank country loadStates() would only empty the lists, so a refresh is not offered.
    return !m_loadingStates && !m_country.trimmed().isEmpty();
}

bool SalespersonLookupsState::canRefreshCities() const {
    // Uses the same state value as loadCities(), so a state known only by its text is enough.
    return !m_loadingCities && !m_country.trimmed().isEmpty() && !cityStateValue().isEmpty();
}
