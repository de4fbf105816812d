/*
 * Reads the document history, narrows it by the search text, and turns one of its entries into an
 * invoice by way of two further reads. Results land in members that a listener reads back after a
 * change; only the finished invoice travels with a signal. The object may be gone when a read
 * returns, so both coroutines ask the alive guard after a wait before they touch a member again.
 * The filter and the positions it yields belong together and are replaced together.
 */
#include "backoffice/pos_history_state.h"

#include "client/pos_field_lookup.h"
#include "documents/pos_invoice_builder.h"
#include "foundation/pos_exception.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Each of these lists holds the names under which one value may stand in a history entry's raw
// fields. openDocument looks them up and passes on an empty text when no name gives a value.
const PosFieldNames kNetSubtotal = {u"Valor_Liquido", u"Valor_Incidencia", u"Subtotal",
                                    u"Valor_Subtotal"};
const PosFieldNames kTaxes = {u"Valor_Impostos", u"Valor_Imposto", u"IVA"};
const PosFieldNames kDiscounts = {u"Valor_Descontos", u"Valor_Desconto", u"Descontos"};
const PosFieldNames kServiceFee = {u"Taxa_Servico"};
const PosFieldNames kOrigin = {u"Documento_Origem", u"DocumentoOrigem", u"Referencia_Documento",
                               u"ReferenciaDocumento", u"uNike"};
const PosFieldNames kReason = {u"Motivo", u"Raison", u"Reason"};
const PosFieldNames kPaymentCode = {u"Payment_Type", u"Tipo_Pagamento", u"TipoPagamento",
                                    u"Forma_Pagamento", u"FormaPagamento"};
const PosFieldNames kPaidAmount = {u"Valor_Pago",     u"ValorPago",      u"Pago",         u"Amount",
                                   u"Payment_Amount", u"Valor_Recebido", u"ValorRecebido"};

}  // namespace

// The parameter has been moved from by the time m_reads is built, so m_reads takes the member.
// This relies on m_transport being declared before m_reads.
PosHistoryState::PosHistoryState(GlobalData session, std::shared_ptr<const SoapTransport> transport,
                                 QObject* parent)
    : ScreenState(parent),
      m_session(std::move(session)),
      m_transport(std::move(transport)),
      m_reads(m_transport) {}

QCoro::Task<> PosHistoryState::loadHistory() {
    QCoro::Task<> loading = loadContent(m_load, [this, alive = aliveGuard()]() -> QCoro::Task<> {
        QCoro::Task<std::optional<QList<PosHistoryDocument>>> reading = m_reads.history(m_session);
        std::optional<QList<PosHistoryDocument>> documents = co_await reading;
        // A missing list is raised as a failure, so that it is not mistaken for a history without
        // documents.
        if (!documents) {
            throw PlainException(u"Sem resposta em DazUZA 0.2"_s);
        }
        if (!alive) {
            co_return;
        }
        QCoro::Task<HistoryFilter> filtering = HistoryFilter::of(std::move(*documents));
        HistoryFilter filter = co_await filtering;
        if (!alive) {
            co_return;
        }
        // Nothing waits between these three steps: the positions in m_filtered count into
        // m_filter's documents and would point at wrong entries if one were replaced without the
        // other.
        m_filter = std::move(filter);
        m_searchText.clear();
        m_filtered = m_filter.matching(m_searchText);
    });
    co_await loading;
}

// The positions are worked out before update() so that a listener finds text and matches in step;
// an unchanged text causes no redraw.
void PosHistoryState::setSearchText(const QString& text) {
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    m_filtered = m_filter.matching(m_searchText);
    update();
}

// The entry is taken by value because it must last through the waits, during which a reload may
// replace the list it came from. A blank ticket number is reported, while a call during a running
// reopening is dropped without a message.
QCoro::Task<> PosHistoryState::openDocument(PosHistoryDocument document) {
    const QString ticket = document.ticket.trimmed();
    if (ticket.isEmpty()) {
        notify(u"O historico nao retornou o numero do talao."_s);
        co_return;
    }
    if (m_reopening) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    // Set before the first wait, so that a second call already finds it.
    m_reopening = true;
    update();
    std::optional<PosInvoice> invoice;
    QCoro::Task<Attempt> reopening = attempt([&]() -> QCoro::Task<> {
        QCoro::Task<std::optional<PosHistoryTicket>> readingTicket =
            m_reads.historyTicket(m_session, ticket);
        // Read before the second request, so that an unreadable ticket sends nothing more.
        const std::optional<PosHistoryTicket> full = co_await readingTicket;
        if (!full) {
            throw PlainException(u"Sem resposta ao buscar o talao "_s + ticket);
        }
        if (!alive) {
            co_return;
        }
        QCoro::Task<std::optional<QList<PosIvaSummary>>> readingVat =
            m_reads.vatSummary(m_session, ticket);
        // A refused summary holds no rows of its own: the ticket's are read instead.
        const QList<PosIvaSummary> vatRows = (co_await readingVat).value_or(full->vatRows);
        if (!alive) {
            co_return;
        }
        const PosFieldLookup raw(document.raw);
        const auto read = [&raw](const PosFieldNames& names) {
            return raw.first(names).value_or(QString());
        };
        // Customer, document type, table and total come from the history entry, the fiscal data
        // and lines from the ticket just read.
        invoice = PosInvoiceBuilder::fromPedido(
            document.customerVat, m_session, read(kDiscounts), document.documentType, full->fiscal,
            read(kTaxes), vatRows, full->lines, document.table, read(kPaidAmount),
            read(kPaymentCode), read(kNetSubtotal), ticket, read(kServiceFee), document.total,
            {.clienteNome = document.customerName,
             .creditReason = read(kReason),
             .creditReference = read(kOrigin)});
    });
    const Attempt reopened = co_await reopening;
    if (!alive) {
        co_return;
    }
    // On an expired session the sign-in has taken over; only the progress indicator is let go.
    m_reopening = false;
    update();
    // With neither a failure nor an invoice, nothing is shown and no preview is asked for.
    if (reopened.failure) {
        notify(u"Falha ao abrir segunda via: "_s + *reopened.failure);
    } else if (invoice) {
        emit previewRequested(*invoice);
    }
}
