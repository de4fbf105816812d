#include "backoffice/salesperson_order_state.h"

#include "backoffice/pos_vendedor_screen_state.h"
#include "client/pos_change_context.h"
#include "client/pos_change_uncertain_exception.h"
#include "client/pos_pending_change.h"
#include "client/salesperson_reply.h"

using namespace Qt::StringLiterals;

namespace {

const QString kLineFailed = u"Não foi possível lançar a linha."_s;
const QString kCloseFailed = u"Não foi possível fechar a encomenda."_s;

// What the notice says of a change that did not end done.
QString notDone(const std::optional<PosChangeOutcome>& outcome, const QString& failed) {
    return outcome && outcome->unknown() ? PosChangeUncertainException::kText : failed;
}

// The notice of a change's outcome, which says so when it went as a repeat.
QString told(const std::optional<PosChangeOutcome>& outcome, const QString& text) {
    return outcome && outcome->repeat() ? PosPendingChangeText::repeated(text) : text;
}

// A line as the notice of a change still unconfirmed names it.
QString lineWhat(const SalespersonLine& line) {
    return line.productName + u" ("_s + line.quantity.trimmed() + u' ' + line.unit.trimmed() + u')';
}

bool hasText(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty();
}

}  // namespace

SalespersonOrderState::SalespersonOrderState(PosVendedorScreenState& screen)
    : m_screen(screen), m_typing(PosVendedorScreenState::kSearchPause, [this](QString text) {
          return searchProducts(std::move(text));
      }) {}

void SalespersonOrderState::clear() {
    m_typing.cancel();
    m_searchText.clear();
    m_searching = false;
    m_products = {};
    m_lines = {};
    m_orderMark.clear();
    m_closeSummary.reset();
}

void SalespersonOrderState::entered() {
    m_closeSummary.reset();
}

void SalespersonOrderState::edit(QString& value, const QString& text) {
    value = text;
    update();
}

// --- product search --------------------------------------------------------

void SalespersonOrderState::editProductSearch(const QString& text) {
    m_searchText = text;
    m_typing.edit(text);
}

QCoro::Task<> SalespersonOrderState::submitProductSearch(QString text) {
    m_searchText = text;
    QCoro::Task<> search = searchProducts(text);
    co_await search;
}

QCoro::Task<> SalespersonOrderState::searchProducts(QString text) {
    const int search = m_typing.begin();
    const QString term = text.trimmed();
    if (term.size() < 2 || !m_screen.hasCustomer()) {
        // No search that runs is shown any more: none is under way.
        m_products = {};
        m_searching = false;
        update();
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    const int customer = m_screen.currentCustomer();
    m_searching = true;
    update();
    // No reply, or none the search can read, is a failed search, never "no such product".
    std::optional<QList<ProdutoPos>> products;
    try {
        QCoro::Task<std::optional<QList<ProdutoPos>>> reading =
            m_screen.reads().orderProducts(m_screen.session(), m_screen.entityCode(), term);
        products = co_await reading;
    } catch (...) {
        products.reset();
    }
    // Prices are the customer's own: another customer's list is never
    // shown; and a search overtaken by a later one shows nothing of its own.
    if (!alive || !m_screen.isCurrentCustomer(customer) || !m_typing.isNewest(search)) {
        co_return;
    }
    m_products = products.value_or(QList<ProdutoPos>());
    m_searching = false;
    if (!products) {
        m_screen.setNotice(u"Não foi possível pesquisar produtos."_s);
    }
    update();
}

// --- order lines -----------------------------------------------------------

QCoro::Task<> SalespersonOrderState::prepareAndSendProduct(ProdutoPos product) {
    if (m_screen.isSaving()) {
        co_return;
    }
    m_searchText = product.referencia;
    m_priceText = product.precoVenda.trimmed().replace(u',', u'.');
    update();
    QCoro::Task<> sending = sendProduct(std::move(product));
    co_await sending;
}

QCoro::Task<> SalespersonOrderState::sendProduct(ProdutoPos product) {
    if (!m_screen.hasCustomer()) {
        m_screen.setNotice(u"Escolha o cliente antes de lançar."_s);
        update();
        co_return;
    }
    const std::optional<QString> address = m_screen.addressCode();
    if (!hasText(address)) {
        m_screen.setNotice(u"Escolha a morada do cliente."_s);
        update();
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    const int customer = m_screen.currentCustomer();
    m_screen.setSaving(true);
    // A new order has begun: what the last close gave belongs to the one before.
    m_closeSummary.reset();
    m_screen.setNotice(u"A lançar "_s + product.descricao + u"..."_s);
    update();
    const QString typedPrice = m_priceText.trimmed();
    // The line is listed as it was sent, whatever is typed while it travels.
    const SalespersonLine line{
        .productCode = product.referencia,
        .productName = product.descricao,
        .quantity = m_quantityText,
        .price = typedPrice.isEmpty() ? product.precoVenda.trimmed() : typedPrice,
        .unit = m_unit};
    std::optional<PosChangeOutcome> outcome;
    try {
        QCoro::Task<PosChangeOutcome> sending =
            m_screen.changes().orderLine(m_screen.session(),
                                         {.address = *address,
                                          .discount = m_discountText,
                                          .entity = m_screen.entityCode(),
                                          .price = line.price,
                                          .product = line.productCode,
                                          .quantity = line.quantity,
                                          .unit = line.unit},
                                         lineWhat(line));
        outcome = co_await sending;
    } catch (...) {
        outcome.reset();
    }
    if (!alive) {
        co_return;
    }
    m_screen.setSaving(false);
    if (!m_screen.isCurrentCustomer(customer)) {
        update();
        co_return;
    }
    if (outcome && outcome->done()) {
        QList<SalespersonLine> lines = m_lines;
        lines.append(line);
        m_lines = std::move(lines);
        m_orderMark = outcome->comId;
        m_screen.setNotice(told(outcome, u"Linha lançada."_s));
    } else {
        m_screen.setNotice(told(outcome, notDone(outcome, kLineFailed)));
    }
    update();
    emit nextLineReady();
}

// --- closing ---------------------------------------------------------------

bool SalespersonOrderState::canCloseRequest() const {
    return !m_lines.isEmpty() && !m_screen.isSaving();
}

QCoro::Task<> SalespersonOrderState::closeRequest() {
    const std::optional<QString> address = m_screen.addressCode();
    if (m_screen.isSaving() || !hasText(address)) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    const int customer = m_screen.currentCustomer();
    m_screen.setSaving(true);
    m_closeSummary.reset();
    m_screen.setNotice(u"A fechar encomenda..."_s);
    update();
    std::optional<PosChangeOutcome> outcome;
    try {
        QCoro::Task<PosChangeOutcome> sending = m_screen.changes().closeOrder(
            m_screen.session(), *address, m_screen.entityCode(), m_orderMark);
        outcome = co_await sending;
    } catch (...) {
        outcome.reset();
    }
    if (!alive) {
        co_return;
    }
    m_screen.setSaving(false);
    if (!m_screen.isCurrentCustomer(customer)) {
        update();
        co_return;
    }
    if (outcome && outcome->done()) {
        // The order is closed: what of it was left unconfirmed is no longer repeated.
        const GlobalData& session = m_screen.session();
        QCoro::Task<> ending = m_screen.changes().pending().end(
            session, PosChangeContext::salespersonOrder(session, m_screen.entityCode(), *address));
        co_await ending;
        if (!alive || !m_screen.isCurrentCustomer(customer)) {
            co_return;
        }
        m_lines = {};
        m_closeSummary = SalespersonReply::closeSummary(outcome->reply.value_or(QString()));
        m_screen.setNotice(told(outcome, u"Encomenda fechada."_s));
    } else {
        // Unknown, the lines stay: the same close again goes as the lost one's repeat.
        m_screen.setNotice(told(outcome, notDone(outcome, kCloseFailed)));
    }
    update();
    emit nextLineReady();
}
