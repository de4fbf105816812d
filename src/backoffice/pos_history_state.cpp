#include "backoffice/pos_history_state.h"

#include "client/pos_field_lookup.h"
#include "client/pos_fiscal_parser.h"
#include "client/pos_history_reply.h"
#include "client/pos_iva_parser.h"
#include "client/pos_reply_check.h"
#include "client/pos_request.h"
#include "client/pos_service.h"
#include "client/pos_session_expired_exception.h"
#include "documents/pos_invoice_builder.h"
#include "foundation/pos_exception.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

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

bool isBlank(const std::optional<QString>& reply) {
    return !reply || QStringView(*reply).trimmed().isEmpty();
}

}  // namespace

PosHistoryState::PosHistoryState(GlobalData session, std::shared_ptr<const SoapTransport> transport,
                                 QObject* parent)
    : ScreenState(parent),
      m_session(std::move(session)),
      m_transport(std::move(transport)),
      m_reads(m_transport) {}

QList<PosHistoryDocument> PosHistoryState::filteredDocuments() const {
    QList<PosHistoryDocument> passing;
    passing.reserve(m_filtered.size());
    for (const qsizetype index : m_filtered) {
        passing.append(documents().at(index));
    }
    return passing;
}

QCoro::Task<> PosHistoryState::loadHistory() {
    if (m_loadRunning) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    m_loadRunning = true;
    m_loading = true;
    m_errorText.reset();
    update();
    try {
        QCoro::Task<std::optional<QList<PosFieldMap>>> reading = m_reads.history(m_session);
        const std::optional<QList<PosFieldMap>> rows = co_await reading;
        if (!rows) {
            throw PlainException(u"Sem resposta em DazUZA 0.2"_s);
        }
        HistoryFilter filter(PosHistoryReply::documents(*rows));
        if (!alive) {
            co_return;
        }
        m_filter = std::move(filter);
        m_searchText.clear();
        m_filtered = m_filter.matching(m_searchText);
    } catch (const PosSessionExpiredException&) {
        // The sign-in has taken over and closed this screen.
        if (alive) {
            m_loadRunning = false;
        }
        co_return;
    } catch (const std::exception& error) {
        if (!alive) {
            co_return;
        }
        m_errorText = userTextOf(error);
    }
    m_loading = false;
    m_loadRunning = false;
    update();
}

void PosHistoryState::setSearchText(const QString& text) {
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    m_filtered = m_filter.matching(m_searchText);
    update();
}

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
    m_reopening = true;
    update();
    try {
        QCoro::Task<std::optional<QString>> readingTicket =
            PosRequest::send(PosService::getTalaoCompletoRequest(
                                 m_session, PosService::newComId(m_session), ticket, u"2.0"_s),
                             *m_transport);
        const std::optional<QString> ticketReply = co_await readingTicket;
        if (isBlank(ticketReply)) {
            throw PlainException(u"Sem resposta ao buscar o talao "_s + ticket);
        }
        // Read before the second request, so that an unreadable ticket sends nothing more.
        const QList<LinhaPos> lines = PosHistoryReply::lines(*ticketReply);
        const PosFiscalData fiscal = PosFiscalParser::parse(*ticketReply);
        QCoro::Task<std::optional<QString>> readingVat = PosRequest::send(
            PosService::getIvaResumoRequest(m_session, PosService::newComId(m_session), ticket),
            *m_transport);
        const std::optional<QString> vatReply = co_await readingVat;
        // A refused summary holds no rows of its own: the ticket's are read instead.
        const bool vatUsable = !isBlank(vatReply) && !PosReplyCheck::fault(*vatReply);
        const QList<PosIvaSummary> vatRows =
            PosIvaParser::parse(vatUsable ? *vatReply : *ticketReply);
        const PosFieldLookup raw(document.raw);
        const auto read = [&raw](const PosFieldNames& names) {
            return raw.first(names).value_or(QString());
        };
        const QString origin = read(kOrigin);
        const QString reason = read(kReason);
        PosInvoice invoice = PosInvoiceBuilder::fromPedido(
            document.customerVat, m_session, read(kDiscounts), document.documentType, fiscal,
            read(kTaxes), vatRows, lines, document.table, read(kPaidAmount), read(kPaymentCode),
            read(kNetSubtotal), ticket, read(kServiceFee), document.total,
            {.clienteNome = document.customerName,
             .creditReason = reason,
             .creditReference = origin});
        if (!alive) {
            co_return;
        }
        m_reopening = false;
        update();
        emit previewRequested(invoice);
    } catch (const PosSessionExpiredException&) {
        // The sign-in has taken over; only the progress indicator is let go.
        if (alive) {
            m_reopening = false;
            update();
        }
        co_return;
    } catch (const std::exception& error) {
        if (!alive) {
            co_return;
        }
        m_reopening = false;
        update();
        notify(u"Falha ao abrir segunda via: "_s + userTextOf(error));
    }
}
