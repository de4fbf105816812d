// The order section of the salesperson screen: product search, order lines
// and the close. Every reply is checked against the customer it was sent for:
// what comes back for a customer no longer current changes nothing of the
// current one.
#include "backoffice/pos_vendedor_state.h"

#include "client/pos_change_uncertain_exception.h"
#include "client/vendor_reply.h"
#include "foundation/edge_runner.h"

using namespace Qt::StringLiterals;

namespace {

const QString kLineFailed = u"Não foi possível lançar a linha."_s;
const QString kCloseFailed = u"Não foi possível fechar a encomenda."_s;

// What the notice says of a change that did not end done.
QString notDone(const std::optional<PosChangeOutcome>& outcome, const QString& failed) {
    // No outcome at all, as after an exception, reads as failed. Only an outcome that says it is
    // unknown gets the uncertain text.
    return outcome && outcome->unknown() ? PosChangeUncertainException::kText : failed;
}

bool hasText(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty();
}

}  // namespace

void PosVendedorState::clearOrder() {
    // Moving the number on makes a typing pause still running out of date, so it does not search
    // for the text cleared here. The typed quantity, price, discount and unit are left as they
    // are.
    ++m_productSearchTimer;
    m_productSearchText.clear();
    m_searchingProducts = false;
    m_products = {};
    m_lines = {};
    m_orderMark.clear();
    m_closeSummary.reset();
}

void PosVendedorState::startRequest() {
    // The code "0" stands for no customer chosen, here as in the search and the sending of a line.
    if (m_entityCode == u"0") {
        return;
    }
    m_closeSummary.reset();
    m_noticeText.reset();
    m_section = VendorSection::encomenda;
    update();
}

// --- product search --------------------------------------------------------

void PosVendedorState::editProductSearch(const QString& text) {
    m_productSearchText = text;
    // Each edit takes a new number, and a pause goes on to search only if its own is still the
    // latest. Typing "ca" and then "cam" in quick succession searches once, for "cam".
    const int timer = ++m_productSearchTimer;
    EdgeRunner::start(startProductSearchPause(text, timer), {});
}

// The text is taken by value because the coroutine outlives the call that started it; a reference
// could dangle once the pause ends.
QCoro::Task<> PosVendedorState::startProductSearchPause(QString text, int timer) {
    QCoro::Task<bool> pause = typingPaused(kSearchPause, m_productSearchTimer, timer);
    if (!co_await pause) {
        co_return;
    }
    QCoro::Task<> search = searchProducts(text);
    co_await search;
}

// An explicit submit searches at once, without the typing pause.
QCoro::Task<> PosVendedorState::submitProductSearch(QString text) {
    m_productSearchText = text;
    QCoro::Task<> search = searchProducts(text);
    co_await search;
}

QCoro::Task<> PosVendedorState::searchProducts(QString text) {
    const QString term = text.trimmed();
    // The length is checked after trimming, so "a " counts as one character. Such a term empties
    // the list without asking the server.
    if (term.size() < 2 || m_entityCode == u"0") {
        m_products = {};
        update();
        co_return;
    }
    // The guard and the customer's generation are taken before the first wait, to be compared with
    // what holds when the reply comes. The guard has to be tested first, as the generation is
    // itself a member.
    const AliveGuard alive = aliveGuard();
    const int customer = m_customerGeneration;
    m_searchingProducts = true;
    update();
    std::optional<QList<ProdutoPos>> products;
    bool failed = false;
    try {
        QCoro::Task<std::optional<QList<ProdutoPos>>> reading =
            m_reads.orderProducts(m_session, m_entityCode, term);
        // A reply without a list counts as nothing found. Only an exception counts as a failure
        // and brings the notice.
        products = (co_await reading).value_or(QList<ProdutoPos>());
    } catch (...) {
        failed = true;
    }
    // Prices are the customer's own: another customer's list is never shown.
    if (!alive || customer != m_customerGeneration) {
        co_return;
    }
    m_products = products.value_or(QList<ProdutoPos>());
    m_searchingProducts = false;
    if (failed) {
        m_noticeText = u"Não foi possível pesquisar produtos."_s;
    }
    update();
}

// --- order lines -----------------------------------------------------------

void PosVendedorState::editQuantity(const QString& text) {
    m_quantityText = text;
    update();
}

void PosVendedorState::editPrice(const QString& text) {
    m_priceText = text;
    update();
}

void PosVendedorState::editDiscount(const QString& text) {
    m_discountText = text;
    update();
}

void PosVendedorState::editUnit(const QString& text) {
    m_unit = text;
    update();
}

QCoro::Task<> PosVendedorState::prepareAndSendProduct(ProdutoPos product) {
    // sendProduct() does not test m_busy itself, so the check has to come before it, and before
    // the typed price is replaced.
    if (m_busy) {
        co_return;
    }
    m_productSearchText = product.referencia;
    // The product's own price replaces whatever was typed, with a decimal point: "12,50" becomes
    // "12.50". sendProduct() then picks it up as the typed price.
    m_priceText = product.precoVenda.trimmed().replace(u',', u'.');
    update();
    QCoro::Task<> sending = sendProduct(std::move(product));
    co_await sending;
}

QCoro::Task<> PosVendedorState::sendProduct(ProdutoPos product) {
    if (m_entityCode == u"0") {
        m_noticeText = u"Escolha o cliente antes de lançar."_s;
        update();
        co_return;
    }
    // Past this check the address is known to hold a value, which the request below dereferences.
    if (!hasText(m_addressCode)) {
        m_noticeText = u"Escolha a morada do cliente."_s;
        update();
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    const int customer = m_customerGeneration;
    m_busy = true;
    // A new order has begun: what the last close gave belongs to the one before.
    m_closeSummary.reset();
    m_noticeText = u"A lançar "_s + product.descricao + u"..."_s;
    update();
    const QString typedPrice = m_priceText.trimmed();
    // The line is listed as it was sent, whatever is typed while it travels.
    const VendorLine line{.productCode = product.referencia,
                          .productName = product.descricao,
                          .quantity = m_quantityText,
                          .price = typedPrice.isEmpty() ? product.precoVenda.trimmed() : typedPrice,
                          .unit = m_unit};
    std::optional<PosChangeOutcome> outcome;
    try {
        QCoro::Task<PosChangeOutcome> sending =
            m_changes.orderLine(m_session, {.address = *m_addressCode,
                                            .discount = m_discountText,
                                            .entity = m_entityCode,
                                            .price = line.price,
                                            .product = line.productCode,
                                            .quantity = line.quantity,
                                            .unit = line.unit});
        outcome = co_await sending;
    } catch (...) {
        // An exception leaves no outcome, which notDone() words as a failed line.
        outcome.reset();
    }
    // With the object gone, not even m_busy may be reset.
    if (!alive) {
        co_return;
    }
    // Released before the customer check: a change of customer during the sending would otherwise
    // return early and leave the section busy for good.
    m_busy = false;
    if (customer != m_customerGeneration) {
        update();
        co_return;
    }
    if (outcome && outcome->done()) {
        QList<VendorLine> lines = m_lines;
        lines.append(line);
        m_lines = std::move(lines);
        // The mark from the latest accepted line is what closeRequest() sends to name the order. A
        // line that fails leaves the earlier mark in place.
        m_orderMark = outcome->comId;
        m_noticeText = u"Linha lançada."_s;
    } else {
        m_noticeText = notDone(outcome, kLineFailed);
    }
    update();
    // Emitted after a failed line as well, but not when the customer has changed meanwhile.
    emit nextLineReady();
}

// --- closing ---------------------------------------------------------------

QCoro::Task<> PosVendedorState::closeRequest() {
    // Unlike sendProduct(), a missing address ends this without a notice.
    if (m_busy || !hasText(m_addressCode)) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    const int customer = m_customerGeneration;
    m_busy = true;
    // Cleared before sending, so a close that fails shows no summary from an earlier one.
    m_closeSummary.reset();
    m_noticeText = u"A fechar encomenda..."_s;
    update();
    std::optional<PosChangeOutcome> outcome;
    try {
        QCoro::Task<PosChangeOutcome> sending =
            m_changes.closeOrder(m_session, *m_addressCode, m_entityCode, m_orderMark);
        outcome = co_await sending;
    } catch (...) {
        outcome.reset();
    }
    if (!alive) {
        co_return;
    }
    // As with a line, the busy state ends whichever customer is current, while the lines, summary
    // and notice change only for the customer the close was sent for.
    m_busy = false;
    if (customer != m_customerGeneration) {
        update();
        co_return;
    }
    if (outcome && outcome->done()) {
        m_lines = {};
        // A close can be done without reply text; the summary is then made from an empty string.
        m_closeSummary = VendorReply::closeSummary(outcome->reply.value_or(QString()));
        m_noticeText = u"Encomenda fechada."_s;
    } else {
        // Unknown, the lines stay: the same close again goes as the lost one's repeat.
        m_noticeText = notDone(outcome, kCloseFailed);
    }
    update();
}
