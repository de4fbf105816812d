/*
 * Runs a working screen where a user searches for a customer, edits and saves its card, and has
 * its VAT number checked. Choosing a search row fetches the full record, copies it onto the card,
 * then loads states, cities and delivery addresses in turn. Work happens in coroutines on shared
 * members, so each step that reads the server notes a generation number or the values it asked
 * for, and drops a reply that no longer matches. Saving waits for the VAT check first, and looks a
 * new customer up by VAT number when the answer to its creation is unknown.
 */
#include "backoffice/pos_vendedor_state.h"

#include "backoffice/vendor_lookups.h"
#include "client/entity_search_rows.h"
#include "client/entity_tax_id_service.h"
#include "client/pos_change_uncertain_exception.h"
#include "client/pos_request.h"
#include "client/pos_service.h"
#include "client/vat_number.h"
#include "client/vendor_reply.h"
#include "foundation/edge_runner.h"
#include "i18n/pos_locale_catalog.h"
#include "i18n/pos_text.h"
#include "settings/pos_access_policy.h"

#include <QCoroSignal>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

// A VAT-number check in flight, whose outcome every caller that is not
// forced awaits instead of starting another.
class PosVendedorState::PendingCheck : public QObject {
    Q_OBJECT

  public:
    bool done = false;
    bool outcome = false;

    // Stores the outcome before emitting, so a caller that arrives after the signal reads it from
    // the fields, and one already waiting gets it from the signal.
    void finish(bool value) {
        done = true;
        outcome = value;
        emit finished(value);
    }

  signals:
    void finished(bool outcome);
};

namespace {

const QStringList kLabelNames = {u"Descricao"_s, u"Description"_s, u"Nome"_s, u"Name"_s};
const QStringList kCountryCodes = {u"Pais"_s, u"PAIS"_s, u"Country"_s, u"Codigo"_s, u"Code"_s};
// Both spellings are listed, Actividade and Atividade, along with the generic code names that the
// other code lists also end with.
const QStringList kActivityCodes = {u"Actividade"_s, u"Atividade"_s, u"Activity"_s, u"Codigo"_s,
                                    u"Code"_s};
const QStringList kStateCodes = {u"Estado"_s, u"State"_s, u"Codigo"_s, u"Code"_s};
const QStringList kCityCodes = {u"Cidade"_s, u"City"_s, u"Municipio"_s, u"Codigo"_s, u"Code"_s};

const QString kSaveFailed = u"Não foi possível gravar o cliente."_s;
const QString kDetailFailed = u"Não foi possível carregar os dados completos do cliente."_s;

QString ui(const QString& key) {
    return PosText::of(QLocale()).ui(key);
}

// Turns a check whose verdict nobody needs into a plain task that EdgeRunner can start; the
// verdict itself stays in m_taxIdResult for the screen.
QCoro::Task<> ignoreOutcome(QCoro::Task<bool> task) {
    QCoro::Task<bool> running = std::move(task);
    co_await running;
}

// A missing reply and a reply without usable rows both end as an empty list, so callers that must
// tell a failure apart have to catch it themselves. Lists are limited to 250 items unless the
// caller passes another limit; loadCities passes nullopt.
QList<VendorLookup> lookupsOf(const std::optional<EntitySearchRows>& rows,
                              const QStringList& codeNames, std::optional<int> maxItems = 250) {
    return rows ? VendorReply::lookups(*rows, codeNames, kLabelNames, maxItems)
                : QList<VendorLookup>();
}

// Takes the shared pointer by value so the check outlives the wait even when onVatEdited has
// dropped m_taxIdPending. The done flag is tested first because a signal emitted before the wait
// began would never be seen.
QCoro::Task<bool> awaitOutcome(std::shared_ptr<PosVendedorState::PendingCheck> pending) {
    if (pending->done) {
        co_return pending->outcome;
    }
    auto finished = qCoro(pending.get(), &PosVendedorState::PendingCheck::finished);
    const bool outcome = co_await finished;
    co_return outcome;
}

}  // namespace

// The reads, the changes and the tax-id service are built from m_dependencies, not from the
// parameter, which has already been moved from. Without a factory the default EntityTaxIdService
// is used.
PosVendedorState::PosVendedorState(GlobalData session, Dependencies dependencies, QObject* parent)
    : ScreenState(parent),
      m_session(std::move(session)),
      m_dependencies(std::move(dependencies)),
      m_reads(m_dependencies.transport),
      m_changes(m_dependencies.transport),
      m_taxIdService(m_dependencies.taxIdService ? m_dependencies.taxIdService()
                                                 : std::make_unique<EntityTaxIdService>()) {
    // A session without a country leaves m_country as it was; loadLookups then falls back to
    // companyCountry if it is blank.
    if (!m_session.pais().trimmed().isEmpty()) {
        m_country = m_session.pais().trimmed();
    }
}

// Moves both timer counters past the numbers that pending typing pauses were given, then disposes
// of the tax-id service before the members are destroyed.
PosVendedorState::~PosVendedorState() {
    ++m_clientSearchTimer;
    ++m_productSearchTimer;
    m_taxIdService->dispose();
}

// Returns at once, with the lists arriving later. The access check sits in loadLookups, so a user
// without access causes no request.
void PosVendedorState::open() {
    EdgeRunner::start(loadLookups(), {});
}

bool PosVendedorState::truthy(const QString& text) {
    return PosAccessPolicy::enabled(text);
}

bool PosVendedorState::canUseVendedor() const {
    return PosAccessPolicy::allows(PosTerminal::vendedor, m_session.nivel(), m_session.pos(),
                                   m_session.vendedor());
}

// --- sections --------------------------------------------------------------

void PosVendedorState::showSection(VendorSection section) {
    m_section = section;
    update();
}

// Steps back one level: from encomenda to the customer card, from any other section to the menu.
// The notice is cleared because it spoke of the section being left.
void PosVendedorState::goBack() {
    m_section =
        m_section == VendorSection::encomenda ? VendorSection::criarEntidade : VendorSection::menu;
    m_noticeText.reset();
    update();
}

// --- client search ---------------------------------------------------------

void PosVendedorState::editClientSearch(const QString& text) {
    m_clientSearchText = text;
    const int timer = ++m_clientSearchTimer;
    ++m_clientSearchGeneration;
    EdgeRunner::start(startClientSearchPause(text, timer), {});
}

QCoro::Task<> PosVendedorState::startClientSearchPause(QString text, int timer) {
    QCoro::Task<bool> pause = typingPaused(kSearchPause, m_clientSearchTimer, timer);
    if (!co_await pause) {
        co_return;
    }
    QCoro::Task<> search = searchClients(text);
    co_await search;
}

// Searches without waiting for the pause. Moving the timer first voids a pause still running,
// which would otherwise repeat the search a moment later.
QCoro::Task<> PosVendedorState::submitClientSearch(QString text) {
    ++m_clientSearchTimer;
    // The query is compared trimmed and in lower case, the form searchClients stores, so " Ana "
    // counts as the running "ana" and sends nothing.
    if (m_searchingClients && m_runningClientQuery == text.trimmed().toLower()) {
        co_return;
    }
    QCoro::Task<> search = searchClients(text);
    co_await search;
}

QCoro::Task<> PosVendedorState::searchClients(QString text) {
    const AliveGuard alive = aliveGuard();
    // Taken before the length test, so that a term too short to search still supersedes a running
    // one: shortening "ana" to "a" empties the list, and the late reply for "ana" cannot fill it
    // again.
    const int generation = ++m_clientSearchGeneration;
    const QString term = text.trimmed();
    if (term.size() < 2) {
        m_runningClientQuery.reset();
        m_searchingClients = false;
        m_clients = {};
        update();
        co_return;
    }
    m_runningClientQuery = term.toLower();
    m_searchingClients = true;
    m_noticeText.reset();
    update();
    std::optional<EntitySearchRows> rows;
    bool failed = false;
    try {
        QCoro::Task<std::optional<EntitySearchRows>> reading = m_reads.entities(m_session, term);
        rows = co_await reading;
    } catch (...) {
        failed = true;
    }
    // The guard must be tested first, since the generation is a member and cannot be read once the
    // state is gone. A superseded search changes nothing, not even the busy flag, which now
    // belongs to the newer one.
    if (!alive || generation != m_clientSearchGeneration) {
        co_return;
    }
    // A missing reply shows an empty list without a message; only a read that threw sets the
    // notice below.
    m_clients = rows ? VendorReply::entities(*rows) : QList<VendorEntity>();
    m_searchingClients = false;
    m_runningClientQuery.reset();
    if (failed) {
        m_noticeText = u"Não foi possível pesquisar clientes."_s;
    }
    update();
}

// Fetches the full record of a search row and puts it on the card. Until the reply is in, the card
// keeps its previous content, and a failed read leaves it that way with only the notice changed.
QCoro::Task<> PosVendedorState::selectClient(VendorEntity row) {
    const AliveGuard alive = aliveGuard();
    // From here on, whatever was started for an earlier customer finds its number outdated and
    // stops.
    const int customer = ++m_customerGeneration;
    m_searchingClients = true;
    m_noticeText = u"A carregar os dados completos de "_s + row.name + u"..."_s;
    update();
    std::optional<VendorEntity> detail;
    bool failed = false;
    try {
        QCoro::Task<std::optional<EntitySearchRows>> reading =
            m_reads.entityDetail(m_session, row.code);
        const std::optional<EntitySearchRows> rows = co_await reading;
        // No reply at all counts as a failure, while a reply without customers leaves detail
        // empty; the two get different notices.
        if (!rows) {
            failed = true;
        } else {
            const QList<VendorEntity> found = VendorReply::entities(*rows);
            for (const VendorEntity& entity : found) {
                if (entity.code == row.code) {
                    detail = entity;
                    break;
                }
            }
            // When no returned row carries the code asked for, the first one is taken as the
            // detail.
            if (!detail && !found.isEmpty()) {
                detail = found.first();
            }
        }
    } catch (...) {
        failed = true;
    }
    if (!alive || customer != m_customerGeneration) {
        co_return;
    }
    if (failed || !detail) {
        m_searchingClients = false;
        m_noticeText =
            failed ? kDetailFailed : u"O servidor não devolveu os dados completos do cliente."_s;
        update();
        co_return;
    }
    applyEntity(row.mergedWith(*detail));
    // Forced, because two customers may share the same VAT text and an unforced call would then
    // keep the verdict reached for the previous one.
    onVatEdited(true);
    // States and addresses load one after the other, with the customer checked again in between,
    // as another may have been chosen while the states were being read.
    QCoro::Task<> states = loadStates();
    co_await states;
    if (!alive || customer != m_customerGeneration) {
        co_return;
    }
    QCoro::Task<> addresses = loadAddresses();
    co_await addresses;
}

// Copies a record onto the card and resets what hung from the previous customer: search results,
// addresses and order. A blank country or activity keeps the value already there, whereas the
// other record fields are copied even when blank.
void PosVendedorState::applyEntity(const VendorEntity& record) {
    m_entityCode = record.code;
    m_entityName = record.name;
    m_card.name = record.name;
    m_card.alias = record.alias;
    m_taxIdText = record.taxId;
    if (!record.country.isEmpty()) {
        m_country = record.country;
    }
    if (!record.activity.isEmpty()) {
        m_activity = record.activity;
    }
    m_color = record.color;
    m_card.address = record.address;
    m_card.number = record.number;
    m_card.locality = record.locality;
    // Only the texts come from the record. The codes are cleared, and loadStates and loadCities
    // find them again by looking the texts up in the fresh lists.
    m_stateText = record.state;
    m_cityText = record.city;
    m_stateCode.clear();
    m_cityCode.clear();
    m_states = {};
    m_cities = {};
    m_card.postalCode = record.postalCode;
    m_card.postalDescription = record.postalDescription;
    m_card.contact = record.contact;
    m_card.phone = record.phone;
    m_card.mobile = record.mobile;
    m_card.email = record.email;
    m_card.notes = record.notes;
    // The registrations belong to the customer: never carried over to the next one.
    m_card.stateRegistration = record.stateRegistration;
    m_card.municipalRegistration = record.municipalRegistration;
    m_clients = {};
    m_addresses = {};
    m_addressCode.reset();
    clearOrder();
    m_searchingClients = false;
    m_noticeText = u"Pode alterar os dados do cliente."_s;
    m_section = VendorSection::criarEntidade;
    update();
}

QCoro::Task<> PosVendedorState::loadAddresses() {
    // Code "0" is a customer not yet saved, which has no addresses to ask for.
    if (m_entityCode == u"0") {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    const QString code = m_entityCode;
    const int customer = m_customerGeneration;
    std::optional<EntitySearchRows> rows;
    try {
        QCoro::Task<std::optional<EntitySearchRows>> reading =
            m_reads.deliveryAddresses(m_session, code);
        rows = co_await reading;
    } catch (...) {
        rows.reset();
    }
    // The code is compared as well as the number, because saveClient can give a new customer its
    // code without taking a new customer number.
    if (!alive || customer != m_customerGeneration || code != m_entityCode) {
        co_return;
    }
    m_addresses = rows ? VendorReply::addresses(*rows) : QList<VendorAddress>();
    // Keeps the chosen address while it is still listed, otherwise takes the first. With "2"
    // chosen and a reply of "1" and "3", the choice becomes "1"; an empty or failed reply leaves
    // none.
    const bool stillListed = m_addressCode && std::any_of(m_addresses.begin(), m_addresses.end(),
                                                          [&](const VendorAddress& a) {
                                                              return a.code == *m_addressCode;
                                                          });
    if (!stillListed) {
        m_addressCode =
            m_addresses.isEmpty() ? std::nullopt : std::optional<QString>(m_addresses.first().code);
    }
    update();
}

void PosVendedorState::chooseAddress(const QString& code) {
    m_addressCode = code;
    update();
}

// --- the customer ----------------------------------------------------------

void PosVendedorState::editCard(const std::function<void(VendorCard&)>& edit) {
    edit(m_card);
    update();
}

// Ignores case and surrounding blanks, so " br " counts as Brazil just as "BRA" and "Brasil" do.
bool PosVendedorState::isBrazilCountry() const {
    const QString c = m_country.trimmed().toUpper();
    return c == u"BR" || c == u"BRA" || c == u"BRASIL";
}

void PosVendedorState::newClient() {
    // Taken before the card is emptied, so that replies still on their way for the previous
    // customer cannot land on the blank card.
    ++m_customerGeneration;
    m_entityCode = u"0"_s;
    m_entityName.clear();
    m_clientSearchText.clear();
    m_card = {};
    m_taxIdText.clear();
    m_stateText.clear();
    m_cityText.clear();
    m_stateCode.clear();
    m_cityCode.clear();
    m_states = {};
    m_cities = {};
    // A new customer starts from the company's country, not from the country of the customer shown
    // before.
    m_country = companyCountry();
    m_activity = u"00"_s;
    m_color = u"Green"_s;
    m_addressCode.reset();
    m_clients = {};
    m_addresses = {};
    clearOrder();
    m_noticeText = u"Nova entidade."_s;
    m_section = VendorSection::criarEntidade;
    update();
    // Forced for the same reason as in selectClient: the text may be unchanged, for instance blank
    // both before and after, while the old verdict must still go.
    onVatEdited(true);
    EdgeRunner::start(loadStates(), {});
}

// State and city belong to the country, so their codes, texts and lists go with the old one.
void PosVendedorState::chooseCountry(const QString& code) {
    m_country = code;
    m_stateCode.clear();
    m_cityCode.clear();
    m_stateText.clear();
    m_cityText.clear();
    m_states = {};
    m_cities = {};
    update();
    // Must come before validateVat: it drops the stored verdict and any check in flight, so the
    // check that follows asks about the new country instead of joining the old one.
    onVatEdited(true);
    EdgeRunner::start(ignoreOutcome(validateVat()), {});
    EdgeRunner::start(loadStates(), {});
}

void PosVendedorState::chooseActivity(const QString& code) {
    m_activity = code;
    update();
}

void PosVendedorState::chooseColor(const QString& value) {
    m_color = value;
    update();
}

// The label is shown when the code is in the loaded list, otherwise the code itself. The city is
// cleared before loadCities runs, as it belonged to the former state.
void PosVendedorState::chooseState(const QString& code) {
    m_stateCode = code;
    const std::optional<VendorLookup> item = VendorLookups::byCode(m_states, code);
    m_stateText = item ? item->label : code;
    m_cityCode.clear();
    m_cityText.clear();
    m_cities = {};
    update();
    EdgeRunner::start(loadCities(), {});
}

void PosVendedorState::chooseCity(const QString& code) {
    m_cityCode = code;
    const std::optional<VendorLookup> item = VendorLookups::byCode(m_cities, code);
    m_cityText = item ? item->label : code;
    update();
}

// --- reference lists -------------------------------------------------------

QString PosVendedorState::companyCountry() const {
    const QString country = m_session.pais().trimmed().toUpper();
    return country.isEmpty() ? u"PT"_s : country;
}

// The configured speech locale wins over the session's language. A configuration that cannot be
// loaded counts as absent, and either value is normalized to a lookup language code.
QCoro::Task<QString> PosVendedorState::lookupLanguage() const {
    std::optional<QString> code;
    try {
        QCoro::Task<std::optional<AppConfig>> loading = m_dependencies.config->load();
        const std::optional<AppConfig> config = co_await loading;
        if (config) {
            code = config->speechLocale();
        }
    } catch (...) {
        code.reset();
    }
    co_return PosLocaleCatalog::normalizeLookupLanguageCode(
        code.value_or(m_session.codigoLingua()));
}

namespace {

// A read whose failure counts as no reply.
QCoro::Task<std::optional<EntitySearchRows>> readOrNothing(
    QCoro::Task<std::optional<EntitySearchRows>> task) {
    try {
        QCoro::Task<std::optional<EntitySearchRows>> reading = std::move(task);
        std::optional<EntitySearchRows> rows = co_await reading;
        co_return rows;
    } catch (...) {
        co_return std::nullopt;
    }
}

}  // namespace

// Reads the countries and then the activities, where one failing does not stop the other. The
// states follow once both lists are shown.
QCoro::Task<> PosVendedorState::loadLookups() {
    if (!canUseVendedor()) {
        co_return;
    }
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
    QCoro::Task<std::optional<EntitySearchRows>> countryRead =
        readOrNothing(m_reads.vendorLookup(m_session, u"ReadCountry"_s, lang, false, std::nullopt));
    const std::optional<EntitySearchRows> countries = co_await countryRead;
    if (!alive) {
        co_return;
    }
    QCoro::Task<std::optional<EntitySearchRows>> activityRead = readOrNothing(
        m_reads.vendorLookup(m_session, u"ReadActivity"_s, lang, false, std::nullopt));
    const std::optional<EntitySearchRows> activities = co_await activityRead;
    if (!alive) {
        co_return;
    }
    QList<VendorLookup> countryList = lookupsOf(countries, kCountryCodes);
    // Until refreshCountries has brought a list, only the current country is kept from the reply:
    // with m_country "pt", a reply of PT, ES and FR is cut down to PT.
    if (!m_countriesRefreshed) {
        const QString current = m_country.trimmed().toUpper();
        countryList.removeIf(
            [&](const VendorLookup& item) { return item.code.trimmed().toUpper() != current; });
    }
    m_countries = VendorLookups::withCurrent(countryList, m_country);
    m_activities = VendorLookups::sortedByCode(
        VendorLookups::withCurrent(lookupsOf(activities, kActivityCodes), m_activity));
    m_loadingLookups = false;
    update();
    QCoro::Task<> states = loadStates();
    co_await states;
}

// Loads the full country list on request and reports the number of countries, or a retry text when
// the read failed or brought none. Does nothing while the lists are already loading, as both share
// m_loadingLookups.
QCoro::Task<> PosVendedorState::refreshCountries() {
    if (m_loadingLookups) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    m_loadingLookups = true;
    update();
    const QString prefix = ui(u"country"_s) + u": "_s;
    QList<VendorLookup> list;
    bool failed = false;
    try {
        QCoro::Task<QString> language = lookupLanguage();
        const QString lang = co_await language;
        QCoro::Task<std::optional<EntitySearchRows>> reading =
            m_reads.vendorLookup(m_session, u"ReadCountry"_s, lang, false, std::nullopt);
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
    // An empty reply does not count as refreshed, so a later loadLookups again keeps only the
    // current country.
    m_countriesRefreshed = !list.isEmpty();
    m_countries = VendorLookups::withCurrent(list, m_country);
    update();
    notify(prefix + (list.isEmpty() ? ui(u"retry"_s) : QString::number(list.size())));
}

// Loads the states of the current country, restores the chosen state from the new list, and goes
// on to its cities.
QCoro::Task<> PosVendedorState::loadStates() {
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
    m_states = {};
    m_cities = {};
    m_loadingCities = false;
    update();
    QList<VendorLookup> list;
    try {
        QCoro::Task<std::optional<EntitySearchRows>> reading =
            m_reads.vendorLookup(m_session, u"ReadState"_s, c, true, std::nullopt);
        const std::optional<EntitySearchRows> rows = co_await reading;
        list = lookupsOf(rows, kStateCodes);
    } catch (...) {
        list = {};
    }
    // The country serves as the mark of validity here. If it has changed, the flag and lists are
    // left to the load started for the new country.
    if (!alive || m_country.trimmed() != c) {
        co_return;
    }
    // The code is looked up when there is one, otherwise the text. Without a match the code is
    // emptied but the text stays, so a state the list does not know is still shown and saved.
    const QString current = m_stateCode.isEmpty() ? m_stateText : m_stateCode;
    const std::optional<VendorLookup> match = VendorLookups::byValue(list, current);
    m_states = list;
    m_stateCode = match ? match->code : QString();
    if (match) {
        m_stateText = match->label;
    }
    m_loadingStates = false;
    update();
    // Tests the text, not the code, because a state known only by its text can be used to ask for
    // cities too.
    if (!m_stateText.trimmed().isEmpty()) {
        QCoro::Task<> cities = loadCities();
        co_await cities;
    }
}

// The value sent to read cities and compared when they arrive: the trimmed code, or the trimmed
// text when there is no code.
QString PosVendedorState::cityStateValue() const {
    return m_stateCode.trimmed().isEmpty() ? m_stateText.trimmed() : m_stateCode.trimmed();
}

QCoro::Task<> PosVendedorState::loadCities() {
    const AliveGuard alive = aliveGuard();
    const QString c = m_country.trimmed();
    const QString s = cityStateValue();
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
    QList<VendorLookup> list;
    try {
        QCoro::Task<std::optional<EntitySearchRows>> reading =
            m_reads.vendorLookup(m_session, u"ReadCity"_s, c, false, s);
        const std::optional<EntitySearchRows> rows = co_await reading;
        list = lookupsOf(rows, kCityCodes, std::nullopt);
    } catch (...) {
        list = {};
    }
    // Both values sent must still be current; a changed state alone makes the reply useless, even
    // within the same country.
    if (!alive || m_country.trimmed() != c || cityStateValue() != s) {
        co_return;
    }
    // Works as for the states: a match supplies code and label, and without one the typed or
    // recorded city text is kept.
    const QString current = m_cityCode.isEmpty() ? m_cityText : m_cityCode;
    const std::optional<VendorLookup> match = VendorLookups::byValue(list, current);
    m_cities = list;
    m_cityCode = match ? match->code : QString();
    if (match) {
        m_cityText = match->label;
    }
    m_loadingCities = false;
    update();
}

bool PosVendedorState::canRefreshStates() const {
    return !m_loadingStates && !m_country.trimmed().isEmpty();
}

// Asks for a state as well as a country, since loadCities would otherwise only clear its list.
bool PosVendedorState::canRefreshCities() const {
    return !m_loadingCities && !m_country.trimmed().isEmpty() && !cityStateValue().isEmpty();
}

// --- the VAT-number check --------------------------------------------------

QString PosVendedorState::taxIdKey() const {
    return m_country + u":"_s + m_taxIdText.trimmed();
}

void PosVendedorState::editTaxId(const QString& text) {
    m_taxIdText = text;
    onVatEdited(false);
}

// Forgets the verdict when the number or country has changed; setting the same text again keeps
// it. The new generation makes a running check's result stale, and callers already waiting on that
// check still hold it and receive false.
void PosVendedorState::onVatEdited(bool countryChanged) {
    if (!countryChanged && m_taxIdText == m_lastTaxIdText) {
        return;
    }
    m_lastTaxIdText = m_taxIdText;
    ++m_taxIdGeneration;
    m_taxIdResult.reset();
    m_taxIdKey.reset();
    m_taxIdPending.reset();
    m_taxIdChecking = false;
    update();
}

// A running check takes precedence over any stored result. Only an invalid number sets the second
// field of the message; an unregistered number or an unreachable service is reported but does not
// prevent saving.
std::optional<PosVendedorState::TaxIdMessage> PosVendedorState::taxIdMessage() const {
    if (m_taxIdChecking) {
        return TaxIdMessage{ui(u"validatingTaxId"_s)};
    }
    if (!m_taxIdResult) {
        return std::nullopt;
    }
    switch (m_taxIdResult->status) {
        case EntityTaxIdStatus::checked:
            return TaxIdMessage{ui(u"taxIdValidated"_s)};
        case EntityTaxIdStatus::notRegistered:
            return TaxIdMessage{u"VIES: "_s + ui(u"noResults"_s)};
        case EntityTaxIdStatus::unavailable:
            return TaxIdMessage{u"VIES: "_s + PosText::of(QLocale()).connectionError()};
        case EntityTaxIdStatus::invalid:
            return TaxIdMessage{ui(u"taxIdInvalid"_s), true};
        default:
            return std::nullopt;
    }
}

// The texts taxIdMessage can return, in the same order; a text changed or added there has to be
// changed here too.
QStringList PosVendedorState::taxIdMessages() {
    return {ui(u"validatingTaxId"_s), ui(u"taxIdValidated"_s), u"VIES: "_s + ui(u"noResults"_s),
            u"VIES: "_s + PosText::of(QLocale()).connectionError(), ui(u"taxIdInvalid"_s)};
}

void PosVendedorState::taxIdFocusLeft() {
    if (m_section == VendorSection::criarEntidade) {
        EdgeRunner::start(ignoreOutcome(validateVat()), {});
    }
}

// Returns false for an invalid number, and also when the check was overtaken by an edit. Unless
// forced, it joins a check in flight or reuses the verdict stored for the same key.
QCoro::Task<bool> PosVendedorState::validateVat(bool force) {
    if (!force && m_taxIdPending) {
        QCoro::Task<bool> shared = awaitOutcome(m_taxIdPending);
        const bool outcome = co_await shared;
        co_return outcome;
    }
    const QString key = taxIdKey();
    if (!force && m_taxIdKey == key) {
        co_return !(m_taxIdResult && m_taxIdResult->status == EntityTaxIdStatus::invalid);
    }
    const int generation = m_taxIdGeneration;
    // A blank number still goes through the service, but without showing that a check is running.
    m_taxIdChecking = !m_taxIdText.trimmed().isEmpty();
    update();
    auto pending = std::make_shared<PendingCheck>();
    // Set before the run starts, because runVatValidation clears it on completion; set afterwards,
    // a run that ended at once would leave a finished check behind.
    m_taxIdPending = pending;
    // The check runs on its own, so its outcome reaches every waiting caller alike. After the wait
    // only the captured pending check is touched, which makes finishing it possible even when the
    // state has gone.
    EdgeRunner::start(
        [this, pending, key, generation]() -> QCoro::Task<> {
            QCoro::Task<bool> run = runVatValidation(key, generation);
            const bool outcome = co_await run;
            pending->finish(outcome);
        },
        {});
    QCoro::Task<bool> waiting = awaitOutcome(pending);
    const bool outcome = co_await waiting;
    co_return outcome;
}

QCoro::Task<bool> PosVendedorState::runVatValidation(QString key, int generation) {
    const AliveGuard alive = aliveGuard();
    QCoro::Task<EntityTaxIdResult> checking = m_taxIdService->validate(m_country, m_taxIdText);
    const EntityTaxIdResult result = co_await checking;
    // Here false means that there is no verdict for the number now on the card, not that it is
    // invalid. The stored result is left alone, which lets saveClient tell the two apart.
    if (!alive || generation != m_taxIdGeneration || taxIdKey() != key) {
        co_return false;
    }
    m_taxIdResult = result;
    m_taxIdKey = key;
    m_taxIdPending.reset();
    m_taxIdChecking = false;
    // The registered name and address only fill blanks: a name already on the card stays, while an
    // empty address beside it is still completed.
    if (result.status == EntityTaxIdStatus::checked) {
        if (m_card.name.trimmed().isEmpty() && !result.name.isEmpty()) {
            m_card.name = result.name;
        }
        if (m_card.address.trimmed().isEmpty() && !result.address.isEmpty()) {
            m_card.address = result.address;
        }
    }
    update();
    co_return result.status != EntityTaxIdStatus::invalid;
}

// --- saving ----------------------------------------------------------------

bool PosVendedorState::canSave() const {
    return !m_busy && !m_taxIdChecking &&
           !(m_taxIdResult && m_taxIdResult->status == EntityTaxIdStatus::invalid);
}

// Gathers the card and the separately held fields into the record to send. State and city go as
// codes when known, otherwise as their text, so an entry missing from the lists is not lost.
PosService::CustomerRecord PosVendedorState::customerRecord() const {
    return {
        .entity = m_entityCode,
        .country = m_country,
        .name = m_card.name,
        .alias = m_card.alias,
        .activity = m_activity,
        .vatNumber = m_taxIdText,
        .address = m_card.address,
        .number = m_card.number,
        .district = m_card.locality,
        .state = m_stateCode.trimmed().isEmpty() ? m_stateText : m_stateCode.trimmed(),
        .city = m_cityCode.trimmed().isEmpty() ? m_cityText : m_cityCode.trimmed(),
        .zipCode = m_card.postalCode,
        .zip = m_card.postalDescription,
        .contact = m_card.contact,
        .phone = m_card.phone,
        .mobile = m_card.mobile,
        .email = m_card.email,
        .note = m_card.notes,
        .stateRegistration = m_card.stateRegistration,
        .municipalRegistration = m_card.municipalRegistration,
        .color = m_color,
    };
}

// Checks the number, sends the record and settles what the answer means. After each wait it tests
// that the state is alive and, once sending has begun, that the same customer is on the card.
QCoro::Task<> PosVendedorState::saveClient() {
    if (m_busy) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    QCoro::Task<bool> validating = validateVat();
    const bool ok = co_await validating;
    if (!alive) {
        co_return;
    }
    if (!ok) {
        // Only a real invalid verdict is shown. A check overtaken by an edit ends the save
        // silently, and the user can save again.
        if (m_taxIdResult && m_taxIdResult->status == EntityTaxIdStatus::invalid) {
            showSaveOutcome(SaveOutcomePlace::taxId);
        }
        co_return;
    }
    // Tested again because two saves can wait on the same check: the first to resume sets m_busy,
    // and the second must stop here instead of sending the customer twice.
    if (m_busy) {
        co_return;
    }
    if (m_card.name.trimmed().isEmpty()) {
        m_noticeText = u"Informe o nome do cliente."_s;
        showSaveOutcome(SaveOutcomePlace::notice);
        co_return;
    }
    // Customer, mode and number are noted after the check and before sending, so later steps judge
    // the save by what it was sent for and not by what the card holds by then.
    const int customer = m_customerGeneration;
    const bool creating = m_entityCode == u"0";
    const QString vat = m_taxIdText.trimmed();
    m_busy = true;
    m_noticeText = ui(u"savingCustomer"_s);
    showSaveOutcome(SaveOutcomePlace::notice);
    if (creating && creationUnconfirmed(vat)) {
        // An earlier save of this customer may have made it: never a second one.
        QCoro::Task<std::optional<QList<VendorEntity>>> asking = customersWithVat(vat);
        const std::optional<QList<VendorEntity>> held = co_await asking;
        if (!alive) {
            co_return;
        }
        if (customer != m_customerGeneration) {
            m_busy = false;
            update();
            co_return;
        }
        // The customer is already registered, so it is opened and nothing is sent. The busy flag
        // is released first, as opening it is a selection and no longer a save.
        if (held && !held->isEmpty()) {
            m_busy = false;
            QCoro::Task<> opening = openSavedCustomer(held->first());
            co_await opening;
            co_return;
        }
    }
    std::optional<PosChangeOutcome> outcome;
    try {
        QCoro::Task<PosChangeOutcome> sending = m_changes.customer(m_session, customerRecord());
        outcome = co_await sending;
    } catch (...) {
        outcome.reset();
    }
    if (!alive) {
        co_return;
    }
    // Another customer is on the card by now: what this save brought back is not its.
    if (customer != m_customerGeneration) {
        m_busy = false;
        update();
        co_return;
    }
    if (outcome && outcome->unknown()) {
        // A lookup by number can only settle a creation. An existing customer would be found
        // whether or not its change was taken, and a blank number finds nothing, so both just
        // report the uncertainty.
        if (!creating || vat.isEmpty()) {
            m_busy = false;
            m_noticeText = PosChangeUncertainException::kText;
            showSaveOutcome(SaveOutcomePlace::notice);
            co_return;
        }
        // Noted before asking the register, so that the number is remembered even if this lookup
        // fails too; the next save of it then asks first.
        if (!creationUnconfirmed(vat)) {
            m_unconfirmedVats.append(vat);
        }
        QCoro::Task<std::optional<QList<VendorEntity>>> asking = customersWithVat(vat);
        const std::optional<QList<VendorEntity>> held = co_await asking;
        if (!alive) {
            co_return;
        }
        m_busy = false;
        if (customer != m_customerGeneration) {
            update();
            co_return;
        }
        if (held && !held->isEmpty()) {
            QCoro::Task<> opening = openSavedCustomer(held->first());
            co_await opening;
            co_return;
        }
        // The register answered without it: not made. Otherwise nobody can tell.
        m_noticeText = held ? ui(u"customerSaveFailed"_s) : PosChangeUncertainException::kText;
        showSaveOutcome(SaveOutcomePlace::notice);
        co_return;
    }
    m_busy = false;
    // A missing outcome means the sending threw; one that is present but not done means the answer
    // did not confirm the save. Each has its own text.
    if (!outcome || !outcome->done()) {
        m_noticeText = outcome ? ui(u"customerSaveFailed"_s) : kSaveFailed;
        showSaveOutcome(SaveOutcomePlace::notice);
        co_return;
    }
    // The reply may carry the customer's code. Without one, an existing customer keeps its code,
    // and a new one stays at "0" with its current name not updated.
    const QString code = VendorReply::firstResponseValue(outcome->reply.value_or(QString()));
    if (!code.isEmpty()) {
        m_entityCode = code;
    }
    if (m_entityCode != u"0") {
        m_entityName = m_card.name.trimmed();
    }
    // The save is confirmed, so its number no longer needs a lookup before a creation.
    m_unconfirmedVats.removeIf([&](const QString& pending) { return sameVatNumber(pending, vat); });
    m_noticeText = ui(u"customerSaved"_s);
    showSaveOutcome(SaveOutcomePlace::notice);
    QCoro::Task<> addresses = loadAddresses();
    co_await addresses;
    if (!alive || customer != m_customerGeneration) {
        co_return;
    }
    // Searches by VAT number, or by name when there is none, so that the result list shows the
    // customer as saved.
    const QString term = m_taxIdText.trimmed().isEmpty() ? m_card.name : m_taxIdText;
    QCoro::Task<> search = searchClients(term);
    co_await search;
    if (!alive || customer != m_customerGeneration) {
        co_return;
    }
    // The addresses and the search have moved the notice down since.
    m_noticeText = ui(u"customerSaved"_s);
    showSaveOutcome(SaveOutcomePlace::notice);
}

// Compares with sameVatNumber instead of plain text equality, the same test that customersWithVat
// and the removals use, so all of them agree on what one number is.
bool PosVendedorState::creationUnconfirmed(const QString& vat) const {
    return std::any_of(m_unconfirmedVats.cbegin(), m_unconfirmedVats.cend(),
                       [&](const QString& pending) { return sameVatNumber(pending, vat); });
}

// Distinguishes two negatives that callers depend on: nullopt when the register gave no answer,
// and an empty list when it answered without such a customer.
QCoro::Task<std::optional<QList<VendorEntity>>> PosVendedorState::customersWithVat(QString vat) {
    std::optional<EntitySearchRows> rows;
    try {
        QCoro::Task<std::optional<EntitySearchRows>> reading = m_reads.entities(m_session, vat);
        rows = co_await reading;
    } catch (...) {
        co_return std::nullopt;
    }
    if (!rows) {
        co_return std::nullopt;
    }
    QList<VendorEntity> held;
    for (const VendorEntity& entity : VendorReply::entities(*rows)) {
        // The search takes the number as a general term, so rows whose own tax id differs are left
        // out.
        if (sameVatNumber(entity.taxId, vat)) {
            held.append(entity);
        }
    }
    co_return held;
}

QCoro::Task<> PosVendedorState::openSavedCustomer(VendorEntity found) {
    const AliveGuard alive = aliveGuard();
    // Number and code are copied before the record is moved into selectClient, as both are needed
    // afterwards.
    const QString vat = found.taxId;
    const QString code = found.code;
    QCoro::Task<> selecting = selectClient(std::move(found));
    co_await selecting;
    // The code differs when the details could not be loaded or another customer was chosen
    // meanwhile. The number then stays unconfirmed, and the notice already showing is kept.
    if (!alive || m_entityCode != code) {
        co_return;
    }
    m_unconfirmedVats.removeIf([&](const QString& pending) { return sameVatNumber(pending, vat); });
    m_noticeText = ui(u"customerSaved"_s);
    showSaveOutcome(SaveOutcomePlace::notice);
}

// Asks for the redraw and then tells listeners where the outcome appears. For the notice place,
// callers set m_noticeText beforehand, so listeners find the new text in position.
void PosVendedorState::showSaveOutcome(SaveOutcomePlace place) {
    update();
    emit saveOutcomeShown(place);
}

#include "pos_vendedor_state.moc"
