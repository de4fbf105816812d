/*
 * Runs the customer search and opens a chosen customer on the card. Typed text passes through
 * m_typing, which calls searchClients() after a pause, while submit() calls it at once. Two
 * numbers decide whether a reply still counts: the search number from m_typing for the list, and
 * the screen's customer number for a chosen row. After a wait, the object's life is checked before
 * any member is touched.
 */
#include "backoffice/salesperson_client_search_state.h"

#include "backoffice/pos_vendedor_screen_state.h"
#include "client/entity_search_rows.h"
#include "client/pos_change_context.h"
#include "client/salesperson_reply.h"
#include "i18n/pos_text.h"

using namespace Qt::StringLiterals;

namespace {

const QString kDetailFailed = u"Não foi possível carregar os dados completos do cliente."_s;

}  // namespace

SalespersonClientSearchState::SalespersonClientSearchState(PosVendedorScreenState& screen)
    : m_screen(screen), m_typing(PosVendedorScreenState::kSearchPause, [this](QString text) {
          return searchClients(std::move(text));
      }) {}

void SalespersonClientSearchState::edit(const QString& text) {
    // Kept at once, so a redraw during the pause shows what was typed and not an older term.
    m_text = text;
    m_typing.edit(text);
}

QCoro::Task<> SalespersonClientSearchState::submit(QString text) {
    m_typing.cancelPause();
    // The running term is held trimmed and in lower case, so " Silva " submitted while "silva" is
    // being searched starts nothing. A finished search resets it, and the same term can then be
    // sent again.
    if (m_searching && m_runningQuery == text.trimmed().toLower()) {
        co_return;
    }
    QCoro::Task<> search = searchClients(text);
    co_await search;
}

QCoro::Task<> SalespersonClientSearchState::searchClients(QString text) {
    const AliveGuard alive = aliveGuard();
    const int search = m_typing.begin();
    const QString term = text.trimmed();
    // "a " trims to one character and asks the server nothing. begin() has already run, so a reply
    // still due for a longer term is no longer the newest and cannot refill the emptied list.
    if (term.size() < 2) {
        m_runningQuery.reset();
        m_searching = false;
        m_clients = {};
        update();
        co_return;
    }
    m_runningQuery = term.toLower();
    m_searching = true;
    m_screen.setNotice(std::nullopt);
    update();
    // No reply, or none the search can read, is a failed search: were it
    // taken for no such customer, the salesperson would make the customer twice.
    std::optional<EntitySearchRows> rows;
    try {
        QCoro::Task<std::optional<EntitySearchRows>> reading =
            m_screen.reads().entities(m_screen.session(), term);
        rows = co_await reading;
    } catch (...) {
        rows.reset();
    }
    // An overtaken search also leaves m_searching alone: the flag belongs to the newer search by
    // now.
    if (!alive || !m_typing.isNewest(search)) {
        co_return;
    }
    // A failed search empties the list too, so that an earlier term's customers do not stand under
    // the new one.
    m_clients = rows ? SalespersonReply::entities(*rows) : QList<SalespersonEntity>();
    m_searching = false;
    m_runningQuery.reset();
    if (!rows) {
        m_screen.setNotice(u"Não foi possível pesquisar clientes."_s);
    } else if (m_clients.isEmpty()) {
        m_screen.setNotice(PosText::of(QLocale()).ui(u"noResults"_s));
    }
    update();
}

QCoro::Task<> SalespersonClientSearchState::selectClient(SalespersonEntity row) {
    const AliveGuard alive = aliveGuard();
    const int customer = m_screen.beginCustomer();
    m_searching = true;
    m_screen.setNotice(u"A carregar os dados completos de "_s + row.name + u"..."_s);
    update();
    std::optional<SalespersonEntity> detail;
    bool failed = false;
    try {
        QCoro::Task<std::optional<EntitySearchRows>> reading =
            m_screen.reads().entityDetail(m_screen.session(), row.code);
        const std::optional<EntitySearchRows> rows = co_await reading;
        if (!rows) {
            failed = true;
        } else {
            const QList<SalespersonEntity> found = SalespersonReply::entities(*rows);
            for (const SalespersonEntity& entity : found) {
                if (entity.code == row.code) {
                    detail = entity;
                    break;
                }
            }
            if (!detail && !found.isEmpty()) {
                detail = found.first();
            }
        }
    } catch (...) {
        failed = true;
    }
    // The flag and the notice stay untouched here, as they may already tell of a later customer.
    if (!alive || !m_screen.isCurrentCustomer(customer)) {
        co_return;
    }
    if (failed || !detail) {
        m_searching = false;
        m_screen.setNotice(failed ? kDetailFailed
                                  : u"O servidor não devolveu os dados completos do cliente."_s);
        update();
        co_return;
    }
    m_screen.openCustomer(row.mergedWith(*detail));
    QCoro::Task<> telling = m_screen.showUnconfirmed(
        PosChangeContext::salespersonCustomer(m_screen.session(), m_screen.entityCode()));
    co_await telling;
    // Each later step works on the customer the card holds, so the number is checked again after
    // each wait.
    if (!alive || !m_screen.isCurrentCustomer(customer)) {
        co_return;
    }
    QCoro::Task<> states = m_screen.lookups().loadStates();
    co_await states;
    if (!alive || !m_screen.isCurrentCustomer(customer)) {
        co_return;
    }
    QCoro::Task<> addresses = m_screen.loadAddresses();
    co_await addresses;
}

// Like customerOpened(), this does not call update(): announcing the change is left to the caller.
void SalespersonClientSearchState::clear() {
    m_typing.cancel();
    m_text.clear();
    m_runningQuery.reset();
    m_searching = false;
    m_clients = {};
}

void SalespersonClientSearchState::customerOpened() {
    m_clients = {};
    m_searching = false;
}
