/*
 * Keeps which section is shown, the current customer with the delivery addresses, and the notice
 * line. Search, lookups, card and order are states of their own that refer back to this one. A
 * move sets the fields for the new customer or section first, announces them, and then starts its
 * reads without waiting for them. Replies about addresses and unconfirmed changes are checked
 * against the customer they were asked for before they change anything.
 */
#include "backoffice/pos_vendedor_screen_state.h"

#include "client/pos_change_context.h"
#include "client/pos_pending_change.h"
#include "client/salesperson_reply.h"
#include "foundation/edge_runner.h"
#include "settings/pos_access_policy.h"

#include <algorithm>

using namespace Qt::StringLiterals;

PosVendedorScreenState::PosVendedorScreenState(GlobalData session, Dependencies dependencies,
                                               QObject* parent)
    : ScreenState(parent),
      m_session(std::move(session)),
      m_dependencies(std::move(dependencies)),
      m_reads(m_dependencies.transport),
      m_changes(m_dependencies.transport, m_dependencies.pending),
      m_search(*this),
      m_lookups(*this),
      m_card(*this),
      m_order(*this) {
    // With the signals of these four passed on, a listener needs to connect to this object only.
    for (ScreenState* section :
         std::initializer_list<ScreenState*>{&m_search, &m_lookups, &m_card, &m_order}) {
        relay(*section);
    }
}

PosVendedorScreenState::~PosVendedorScreenState() = default;

void PosVendedorScreenState::relay(ScreenState& section) {
    connect(&section, &ScreenState::changed, this, &ScreenState::changed);
    connect(&section, &ScreenState::notification, this, &ScreenState::notification);
}

void PosVendedorScreenState::open() {
    EdgeRunner::start(m_lookups.loadLookups(), {});
}

bool PosVendedorScreenState::truthy(const QString& text) {
    return PosAccessPolicy::enabled(text);
}

bool PosVendedorScreenState::canUseVendedor() const {
    return PosAccessPolicy::allows(PosTerminal::vendedor, m_session.nivel(), m_session.pos(),
                                   m_session.vendedor());
}

// --- sections --------------------------------------------------------------

void PosVendedorScreenState::showSection(SalespersonSection section) {
    // The search opens afresh: what is typed then is a new term, never more
    // of the last one.
    if (section == SalespersonSection::pesquisarEntidade && m_section != section) {
        m_search.clear();
    }
    m_section = section;
    update();
}

// An order goes back to the customer card and everything else to the menu, so two steps back lead
// from encomenda to menu. The customer stays chosen; only the notice goes.
void PosVendedorScreenState::goBack() {
    m_section = m_section == SalespersonSection::encomenda ? SalespersonSection::criarEntidade
                                                           : SalespersonSection::menu;
    m_noticeText.reset();
    update();
}

// --- the current customer --------------------------------------------------

void PosVendedorScreenState::customerSaved(const QString& code, const QString& name) {
    // An empty code leaves the current one in place. Nothing here calls update(), so the caller
    // has to announce the change.
    if (!code.isEmpty()) {
        m_entityCode = code;
    }
    if (hasCustomer()) {
        m_entityName = name;
    }
}

QCoro::Task<> PosVendedorScreenState::loadAddresses() {
    if (!hasCustomer()) {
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
        // A failed read counts as no reply: the address list becomes empty and the chosen address
        // goes with it, without a notice.
        rows.reset();
    }
    // The guard is tested first because the other tests read members. The code is compared besides
    // the generation because customerSaved can replace it without advancing that counter.
    if (!alive || customer != m_customerGeneration || code != m_entityCode) {
        co_return;
    }
    m_addresses = rows ? SalespersonReply::addresses(*rows) : QList<SalespersonAddress>();
    const bool stillListed = m_addressCode && std::any_of(m_addresses.begin(), m_addresses.end(),
                                                          [&](const SalespersonAddress& a) {
                                                              return a.code == *m_addressCode;
                                                          });
    // The choice survives a reload while it is still listed. With "2" chosen, a reply of "1" and
    // "2" keeps "2", a reply of "1" and "3" moves it to "1", and an empty one leaves none.
    if (!stillListed) {
        m_addressCode =
            m_addresses.isEmpty() ? std::nullopt : std::optional<QString>(m_addresses.first().code);
    }
    update();
}

void PosVendedorScreenState::chooseAddress(const QString& code) {
    m_addressCode = code;
    update();
}

// --- moves -----------------------------------------------------------------

void PosVendedorScreenState::newClient() {
    beginCustomer();
    // Another customer: what the others left unconfirmed is not repeated.
    // A new one's unconfirmed creation stays: the same customer typed again
    // is its repeat.
    EdgeRunner::start(
        m_changes.pending().endAllBut(m_session, PosChangeContext::salesperson(),
                                      PosChangeContext::salespersonCustomer(m_session, u"0"_s)),
        {});
    m_entityCode = u"0"_s;
    m_entityName.clear();
    m_search.clear();
    m_card.clear();
    m_lookups.clear();
    m_addressCode.reset();
    m_addresses = {};
    m_order.clear();
    m_noticeText = u"Nova entidade."_s;
    m_section = SalespersonSection::criarEntidade;
    update();
    EdgeRunner::start(m_lookups.loadStates(), {});
    // showUnconfirmed notes the customer and section as it starts, so it is called after both are
    // set; called earlier, it would take this very move for the user going elsewhere and drop its
    // notice. Anything it finds replaces the notice set above.
    EdgeRunner::start(showUnconfirmed(PosChangeContext::salespersonCard(m_session, u"0"_s)), {});
}

void PosVendedorScreenState::openCustomer(const SalespersonEntity& record) {
    EdgeRunner::start(m_changes.pending().endAllBut(
                          m_session, PosChangeContext::salesperson(),
                          PosChangeContext::salespersonCustomer(m_session, record.code)),
                      {});
    m_entityCode = record.code;
    m_entityName = record.name;
    m_card.take(record);
    m_lookups.take(record);
    m_search.customerOpened();
    // The addresses go together with the choice: startRequest builds a context from m_addressCode,
    // and an old one would pair this customer with another's address.
    m_addresses = {};
    m_addressCode.reset();
    m_order.clear();
    m_noticeText = u"Pode alterar os dados do cliente."_s;
    m_section = SalespersonSection::criarEntidade;
    update();
}

void PosVendedorScreenState::startRequest() {
    if (!hasCustomer()) {
        return;
    }
    m_order.entered();
    m_noticeText.reset();
    m_section = SalespersonSection::encomenda;
    update();
    // The context of an order includes the delivery address, so without one, as after an empty or
    // failed address read, there is nothing to look up.
    if (m_addressCode) {
        EdgeRunner::start(showUnconfirmed(PosChangeContext::salespersonOrder(
                              m_session, m_entityCode, *m_addressCode)),
                          {});
    }
}

// The context is taken by value: callers pass a temporary and do not wait, so a reference would
// dangle once the coroutine suspends.
QCoro::Task<> PosVendedorScreenState::showUnconfirmed(QString context) {
    const AliveGuard alive = aliveGuard();
    const int customer = m_customerGeneration;
    const SalespersonSection section = m_section;
    QCoro::Task<QList<PosPendingChange>> reading = m_changes.pending().within(m_session, context);
    const QList<PosPendingChange> pending = co_await reading;
    // The notice is written only if the user is still where the question was asked: same customer,
    // same section and no save in progress. With nothing pending, the present notice stays.
    if (!alive || pending.isEmpty() || customer != m_customerGeneration || section != m_section ||
        m_saving) {
        co_return;
    }
    m_noticeText = PosPendingChangeText::unconfirmed(pending);
    update();
}
