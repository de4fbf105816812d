// The close of a ticket and the commit of an entry, on the workspace's state.
#include "client/customer_document_policy.h"
#include "client/pos_close_attempt_store.h"
#include "client/pos_fiscal_parser.h"
#include "client/pos_iva_parser.h"
#include "client/pos_reply_check.h"
#include "client/pos_service.h"
#include "client/pos_session_expired_exception.h"
#include "client/pos_temporary_service.h"
#include "documents/pos_invoice_builder.h"
#include "documents/pos_invoice_preview_screen.h"
#include "foundation/clock.h"
#include "foundation/first_within.h"
#include "foundation/ordered_json.h"
#include "foundation/pos_exception.h"
#include "sales/classic_entry_review_screen.h"
#include "sales/classic_payment_screen.h"
#include "sales/classic_workspace_state.h"
#include "ui/navigator.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <exception>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Off by default: close replies are logged only when asked for.
Q_LOGGING_CATEGORY(lcClose, "pos.sales.close", QtInfoMsg)

const QString kNothingToClose = u"Selecione um talão com artigos."_s;
// Completed in _closeStep with the new total, its decimal point turned into a comma, and a full
// stop: a total of 12.5 ends the text as "12,50.".
const QString kChanged =
    u"O talão foi alterado noutro posto. As parcelas indicadas foram limpas. Novo total: "_s;
const QString kNeedsTaxId = u"O documento requer contribuinte válido."_s;
const QString kVatTimeout = u"Tempo esgotado: Pos.Vat não respondeu em 15 segundos."_s;
const QString kNoCloseReply = u"ClosePOS sem resposta"_s;
const QString kPending = u"Fecho pendente de confirmação. Consulte o histórico."_s;
const QString kFiscalPending =
    u"Documento fechado, mas os dados fiscais definitivos ainda não estão disponíveis. Consulte "
    u"o histórico antes de imprimir."_s;
const QString kNotCommitted = u"A entrada ainda não foi registada."_s;

// The text of kVatTimeout names this limit in words, so the two have to change together.
constexpr auto kVatLimit = 15s;
// The pause comes before each confirming read, the first included, so three reads that still find
// the ticket take at least 1.05 seconds.
constexpr auto kConfirmPause = 350ms;
constexpr int kConfirmReads = 3;
// Paused between reads only: six reads have five pauses, about 3.5 seconds on top of the requests
// themselves.
constexpr auto kFiscalPause = 700ms;
constexpr int kFiscalReads = 6;

// QString::number ignores the locale, so the separator is a point on each machine. The amounts
// sent and the snapshot rely on that; text for the user swaps in the comma itself.
QString twoDecimals(double value) {
    return QString::number(value, 'f', 2);
}

// No reply and a reply of mere white space count as the same thing, so callers test for a missing
// answer in one place.
bool blank(const std::optional<QString>& reply) {
    return !reply || reply->trimmed().isEmpty();
}

// The first of Pos.Vat and its time limit; a late answer is dropped.
QCoro::Task<std::optional<QString>> vatWithin(GlobalData session, QString table,
                                              QString vatNumber) {
    // The two optionals mean different things: the outer one is empty when the time ran out, the
    // inner one when the service finished without a reply. Only the first throws here; the second
    // goes back to the caller, which words its own error.
    QCoro::Task<std::optional<std::optional<QString>>> racing = firstWithin(
        PosService::posVat(std::move(session), std::move(table), std::move(vatNumber)), kVatLimit);
    std::optional<std::optional<QString>> reply = co_await racing;
    if (!reply) {
        throw PlainException(kVatTimeout);
    }
    co_return std::move(*reply);
}

}  // namespace

// --- the close --------------------------------------------------------------

QCoro::Task<> ClassicWorkspaceState::_close(QString position, bool quick) {
    // The workspace can be destroyed while this coroutine is suspended, so members may be touched
    // after a wait only once the guard has been tested.
    const AliveGuard alive = aliveGuard();
    for (;;) {
        // Queued line changes go out before the ticket is read; otherwise the total and the
        // snapshot would miss lines the user has already tapped. The drain is repeated on each
        // round of the loop.
        QCoro::Task<bool> draining = _drainServerQueueForClose();
        const bool drained = co_await draining;
        if (!alive || !drained) {
            co_return;
        }
        // Kinds that only write a temporary entry never reach the document close: the normal
        // button commits the entry, and the quick one does nothing beyond the drain.
        if (entryOnly()) {
            if (!quick) {
                QCoro::Task<> committing = _finishEntry();
                co_await committing;
            }
            co_return;
        }
        // _run never reports failure and drops a step asked for while another runs, so its
        // completion proves nothing. The flag is set only after the read went through; both a
        // dropped step and a failed read leave it false and end the close.
        bool readDone = false;
        QCoro::Task<> reading = _run([this, &readDone]() -> QCoro::Task<> {
            QCoro::Task<> ticket = _ticket();
            co_await ticket;
            readDone = true;
        });
        co_await reading;
        if (!alive || !readDone) {
            co_return;
        }
        // A total that is absent stops the close, but a total of zero does not: the test is on the
        // optional, not on its value.
        if (m_ticketNumber.isEmpty() || m_lines.isEmpty() || !m_total) {
            QCoro::Task<> telling = _notice(u"Documento"_s, kNothingToClose);
            co_await telling;
            co_return;
        }
        // The snapshot is taken before the payment screen opens and is what the user agrees to
        // pay; _closeStep compares it with a fresh read. A quick close keeps "N" as payment code,
        // having no request to replace it.
        CloseRun run{.quick = quick, .snapshot = _paymentTicketSnapshot(), .paymentCode = u"N"_s};
        if (!quick) {
            Navigator* nav = navigator();
            if (!nav) {
                co_return;
            }
            QCoro::Task<std::optional<ClassicPaymentRequest>> paying =
                nav->push<ClassicPaymentRequest>(new ClassicPaymentScreen(ClassicPaymentInputs{
                    .total = *m_total,
                    .lines = m_rawLines,
                    .positionText = position,
                    .positionLabel = positionLabel(),
                    .sellerText = m_session.vendedor(),
                    .warehouseText = m_session.stock(),
                    .defaultDocumentType = m_documentType,
                    .brand = brand(),
                    .hidePosition = mesaZero(),
                    .user = m_session.utilizador(),
                }));
            std::optional<ClassicPaymentRequest> request = co_await paying;
            if (!alive || !request) {
                co_return;
            }
            // Copied before the request is moved into the run, since the moved-from object must
            // not be read afterwards.
            run.paymentCode = request->paymentCode;
            run.request = std::move(request);
        }
        // The step works on run by reference. It lives in this frame, which stays suspended until
        // the step ends, and brings back whether the ticket had changed.
        QCoro::Task<> closing = _run([this, &run]() { return _closeStep(run); });
        co_await closing;
        // Only a changed ticket starts another round. A close that succeeded, failed or was
        // dropped leaves changed false, so a failed close is not sent again by itself.
        if (!alive || !run.changed || m_ticketNumber.isEmpty() || m_lines.isEmpty()) {
            co_return;
        }
        // The ticket differs from the one the user asked to close, so even a quick close now has
        // to show the new total on the payment screen.
        quick = false;
    }
}

QCoro::Task<> ClassicWorkspaceState::_closeStep(CloseRun& run) {
    const AliveGuard alive = aliveGuard();
    // The payment screen may have stood open for a long time, so the ticket is read once more
    // inside the same exclusive step that closes it.
    QCoro::Task<> reading = _ticket();
    co_await reading;
    if (!alive) {
        co_return;
    }
    // Nothing has been sent for this close yet, so giving up here leaves the ticket as the server
    // has it. The payment entered belonged to the old total and is dropped with the run.
    if (_paymentTicketSnapshot() != run.snapshot) {
        run.changed = true;
        notify(kChanged + twoDecimals(m_total.value_or(0)).replace(u'.', u',') + u'.');
        co_return;
    }

    // Empty on a quick close; each value below then falls back on the workspace's own state or a
    // fixed default.
    const std::optional<ClassicPaymentRequest>& request = run.request;
    const QString documentType = request ? request->documentType : m_documentType;
    const QString series =
        request && !request->series.trimmed().isEmpty() ? request->series.trimmed() : u"A"_s;
    const QString amount = request ? request->amount : twoDecimals(m_total.value_or(0));
    std::optional<QString> customerName;
    if (request && !request->name.trimmed().isEmpty()) {
        customerName = request->name.trimmed();
    } else if (m_customer) {
        customerName = m_customer->name;
    }
    const QString taxId = m_taxId;
    // Checked before the first request of the close, so a document type that needs a tax id is
    // refused with no payment recorded on the ticket.
    if (!CustomerDocumentPolicy::canIssue(documentType, taxId)) {
        throw FormatException(kNeedsTaxId);
    }
    const QList<PosPartialCloseLine> partialLines =
        request ? request->partialLines : QList<PosPartialCloseLine>();
    // Chosen lines are what make a close partial; an empty list means the whole ticket.
    const bool partial = !partialLines.isEmpty();
    QList<LinhaPos> documentLines;
    if (partial) {
        for (const PosPartialCloseLine& line : partialLines) {
            documentLines.append(line.toLinhaPos());
        }
    } else {
        documentLines = m_rawLines;
    }
    // Figures, ticket number and table are copied now because the confirming reads after the close
    // overwrite the members, normally with an empty ticket. The invoice at the end must show what
    // was closed.
    const double net = m_net.value_or(0);
    const double tax = m_tax.value_or(0);
    const double total = m_total.value_or(0);
    const GlobalData session = m_session;
    const QString table = _activeMesa();
    const QString ticket = m_ticketNumber;
    const std::optional<QString> email =
        request ? std::optional<QString>(request->email) : std::nullopt;

    if (!taxId.isEmpty()) {
        // Comes before the payments are recorded and the document is closed, so a rejected tax id
        // or a timeout leaves the ticket untouched.
        QCoro::Task<std::optional<QString>> checking = vatWithin(session, table, taxId);
        const std::optional<QString> reply = co_await checking;
        if (blank(reply) || !_soapOk(*reply)) {
            throw PlainException(u"Pos.Vat retornou erro: "_s + reply.value_or(u"sem resposta"_s));
        }
        if (!alive) {
            co_return;
        }
    }

    const QList<PosInvoicePaymentPart> parts =
        request ? request->parts : QList<PosInvoicePaymentPart>();
    QString paymentCode = run.paymentCode;
    QString sentAmount = amount;
    // A normal whole close first records its payments on the ticket, then sends "0" as amount.
    // With 12.50 in "N", 12.50 is recorded and the close carries 0; a quick close records nothing
    // and carries 12.50 itself. Partial closes and type "VM" also send the amount directly.
    if (!run.quick && !partial && documentType.trimmed().toUpper() != u"VM") {
        if (!parts.isEmpty()) {
            QCoro::Task<> recording = _prepareTicketPayments(parts, ticket);
            co_await recording;
            // The close takes a single payment code, so with several parts the first one stands
            // for all; the full list still reaches the invoice through its options.
            paymentCode = parts.first().typeCode;
        } else {
            QCoro::Task<> recording = _prepareTicketPayment(amount, paymentCode, ticket);
            co_await recording;
        }
        sentAmount = u"0"_s;
        if (!alive) {
            co_return;
        }
    }

    std::optional<QString> reply;
    std::optional<PosPartialCloseAck> ack;
    if (partial) {
        // The attempt is labelled with the snapshot, so trying again on an unchanged ticket gives
        // the same label, while any change in its lines or total gives another.
        QCoro::Task<std::optional<PosPartialCloseAck>> sending =
            PosService::partialClosePOS(session, u"classic-partial|"_s + run.snapshot,
                                        PosPartialCloseContract::Document{
                                            .ticket = ticket,
                                            .table = table,
                                            .docType = documentType,
                                            .series = series,
                                            .paymentType = paymentCode,
                                            .amount = sentAmount,
                                            .vatNumber = taxId,
                                            .name = customerName,
                                            .email = email,
                                            .lines = partialLines,
                                            .parts = parts,
                                        });
        ack = co_await sending;
        if (ack) {
            reply = ack->rawResponse;
            // The document exists: its record must not outlive this close,
            // or the rest of the ticket could never be closed in part again.
            QCoro::Task<> forgetting = forgetPartialAttempt(session, ticket);
            co_await forgetting;
        }
    } else {
        QCoro::Task<std::optional<QString>> sending =
            PosService::closePOS(session, PosService::DocumentClose{
                                              .ticket = ticket,
                                              .docType = documentType,
                                              .series = series,
                                              .paymentType = paymentCode,
                                              .amount = sentAmount,
                                              .vatNumber = taxId,
                                              .name = customerName,
                                              .email = email,
                                          });
        reply = co_await sending;
    }
    // A whole close whose reply is lost may still have been carried out: the
    // reads that confirm an accepted close tell whether it was.
    const bool lost = blank(reply);
    // The confirming reads cannot settle a partial close, since the ticket may rightly stay open
    // with its remaining lines. The attempt's record is kept, because it is forgotten only after
    // an acknowledgement.
    if (lost && partial) {
        throw PlainException(kNoCloseReply);
    }
    // The raw reply goes to the debug log only; the user gets the short text chosen by
    // _mensagemErroFecho.
    if (!lost && _temErroFecho(*reply)) {
        qCDebug(lcClose).noquote().nospace() << "Classic POS.Close erro: " << *reply;
        throw PlainException(_mensagemErroFecho(*reply));
    }
    if (!alive) {
        co_return;
    }

    if (!partial) {
        QCoro::Task<CloseConfirmation> confirming = confirmWholeClose(ticket);
        const CloseConfirmation confirmation = co_await confirming;
        if (!alive) {
            co_return;
        }
        if (lost && confirmation == CloseConfirmation::stillOpen) {
            // Nothing was done: a new close of the ticket is safe.
            throw PlainException(kNoCloseReply);
        }
        // What remains is an accepted close whose ticket still shows, or a close that no read
        // could settle. It may have been carried out, so the user is sent to the history instead
        // of being told that it failed.
        if (confirmation != CloseConfirmation::closed) {
            throw PlainException(kPending);
        }
        // A partial close of this ticket whose reply was lost left its record.
        QCoro::Task<> forgetting = forgetPartialAttempt(session, ticket);
        co_await forgetting;
        if (!alive) {
            co_return;
        }
    }

    // A partial close issues a document with a number of its own, while the ticket keeps its
    // number for the rest. A whole close turns the ticket itself into the document.
    const QString documentId = partial && ack ? ack->issuedTicket : ticket;
    QCoro::Task<PosFiscalData> fetching = _buscarDadosFiscaisAposFecho(documentId);
    const PosFiscalData fiscal = co_await fetching;
    if (!alive) {
        co_return;
    }
    if (!fiscal.hasFiscalIdentity()) {
        throw PlainException(kFiscalPending);
    }
    QList<PosIvaSummary> summary;
    // An expired session keeps its own type so that it can be told apart further up. Other
    // failures become the pending text, because the document is already closed and only its
    // printing data is lacking.
    try {
        QCoro::Task<QList<PosIvaSummary>> summing = _buscarResumoIvaAposFecho(documentId);
        summary = co_await summing;
    } catch (const PosSessionExpiredException&) {
        throw;
    } catch (const std::exception&) {
        throw PlainException(kFiscalPending);
    }
    if (!alive) {
        co_return;
    }

    QString netText = twoDecimals(net);
    QString taxText = twoDecimals(tax);
    QString totalText = twoDecimals(total);
    // The figures copied earlier cover the whole ticket, so a partial document takes net and tax
    // from its fiscal data and adds up its own lines for the total: 3.50 and 2.00 give "5.50".
    if (partial) {
        netText = fiscal.netAmount().value_or(u"0"_s);
        taxText = fiscal.taxAmount().value_or(u"0"_s);
        double sum = 0;
        for (const LinhaPos& line : documentLines) {
            sum += ClassicPosRepository::number(line.valorLinhaTotal);
        }
        totalText = twoDecimals(sum);
    }
    PosInvoiceBuilder::Options options;
    options.paymentParts = parts;
    // Receives amount, not sentAmount: the latter may be "0" because the payments were recorded
    // beforehand, and the invoice has to show what was paid.
    const PosInvoice invoice = PosInvoiceBuilder::fromPedido(
        taxId, session, u"0"_s, documentType, fiscal, taxText, summary, documentLines, table,
        amount, paymentCode, netText, documentId, u"0"_s, totalText, options);

    // After a partial close the remaining lines are read back from the server. After a whole one
    // the ticket is known to be gone, so the members are emptied without another read.
    if (partial) {
        QCoro::Task<> rest = _ticket();
        co_await rest;
        if (!alive) {
            co_return;
        }
    } else {
        m_lines.clear();
        m_rawLines.clear();
        m_ticketNumber.clear();
        m_net = 0;
        m_tax = 0;
        m_total = 0;
        update();
    }
    Navigator* nav = navigator();
    if (!nav) {
        co_return;
    }
    // Awaited inside the step, so the workspace stays busy until the preview is closed.
    QCoro::Task<QVariant> previewing = nav->push(new PosInvoicePreviewScreen(invoice, session));
    co_await previewing;
}

QCoro::Task<ClassicWorkspaceState::CloseConfirmation> ClassicWorkspaceState::confirmWholeClose(
    QString ticket) {
    const AliveGuard alive = aliveGuard();
    // Tells reads that found the ticket open from reads that all failed; without it a dead
    // connection would pass for an open ticket.
    bool seenOpen = false;
    for (int read = 0; read < kConfirmReads && alive; ++read) {
        QCoro::Task<> pause = delay(kConfirmPause);
        co_await pause;
        if (!alive) {
            break;
        }
        // A read that fails says nothing about the document: the next one may.
        try {
            QCoro::Task<> reading = _ticket();
            co_await reading;
        } catch (const PosSessionExpiredException&) {
            throw;
        } catch (const std::exception&) {
            continue;
        }
        if (!alive) {
            break;
        }
        // The ticket counts as closed when the table has another number or no lines. If ticket 81
        // was closed and the table now shows 82, 81 is done even though lines are present.
        if (m_ticketNumber != ticket || m_lines.isEmpty()) {
            co_return CloseConfirmation::closed;
        }
        seenOpen = true;
    }
    // stillOpen needs at least one successful read that showed the ticket; otherwise the answer is
    // unknown and the caller must not treat the close as undone.
    co_return seenOpen ? CloseConfirmation::stillOpen : CloseConfirmation::unknown;
}

// Runs once the document exists, so a failure is only notified: throwing would keep the caller
// from fetching the fiscal data and showing the invoice.
QCoro::Task<> ClassicWorkspaceState::forgetPartialAttempt(GlobalData session, QString ticket) {
    const AliveGuard alive = aliveGuard();
    try {
        QCoro::Task<> confirming = PosCloseAttemptStore().confirm(session, ticket);
        co_await confirming;
    } catch (const std::exception& error) {
        if (alive) {
            notify(userTextOf(error));
        }
    }
}

QString ClassicWorkspaceState::_paymentTicketSnapshot() const {
    // Every string goes through our own writer, so that a record written by
    // one build still matches the snapshot of the next whatever Qt's JSON
    // writer does.
    QStringList lines;
    // Lines are encoded one by one and then sorted, so the same lines returned in another order
    // give the same snapshot. Table 5, ticket 81 with a single line gives
    // ["5","81",6.00,["[...]"]], where the inner array is itself stored as a JSON string.
    lines.reserve(m_rawLines.size());
    for (const LinhaPos& line : m_rawLines) {
        QByteArray fields = "[";
        for (const QString* field : {&line.numeroLinha, &line.referencia, &line.quantidade,
                                     &line.valor, &line.valorLinhaTotal}) {
            // The buffer starts with the bracket alone, so a length above one means a field is
            // already there and a comma is due.
            fields += (fields.size() > 1 ? "," : "") + encodeJsonString(*field);
        }
        lines.append(QString::fromUtf8(fields + ']'));
    }
    // QString orders by UTF-16 code units.
    std::sort(lines.begin(), lines.end());
    QByteArray out =
        "[" + encodeJsonString(_activeMesa()) + "," + encodeJsonString(m_ticketNumber) + ",";
    // Two decimals, whatever the order the lines were summed in.
    out += m_total ? twoDecimals(*m_total).toUtf8() : QByteArrayLiteral("null");
    out += ",[";
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += (i ? "," : "") + encodeJsonString(lines[i]);
    }
    out += "]]";
    return QString::fromUtf8(out);
}

QCoro::Task<> ClassicWorkspaceState::_prepareTicketPayments(QList<PosInvoicePaymentPart> parts,
                                                            QString ticket) {
    // With no parts the payments already on the ticket are left alone, since the clearing below
    // would otherwise remove them and put nothing back.
    if (parts.isEmpty()) {
        co_return;
    }
    const GlobalData session = m_session;
    // Clearing first makes a retry harmless to the sum: if 5.00 was added and 7.00 then failed,
    // the next attempt starts from nothing instead of recording 5.00 twice.
    QCoro::Task<std::optional<QString>> clearing =
        PosService::clearTalaoPaymentsPOS(session, ticket);
    const std::optional<QString> cleared = co_await clearing;
    if (blank(cleared) || !_soapOk(*cleared)) {
        throw PlainException(u"Não foi possível limpar os pagamentos do talão. "_s +
                             cleared.value_or(QString()));
    }
    // Added one after another, in the order given. A refusal stops the close before it is sent and
    // leaves the earlier parts recorded until the next attempt clears them.
    for (const PosInvoicePaymentPart& part : parts) {
        QCoro::Task<std::optional<QString>> adding =
            PosService::addTalaoPaymentPOS(session, part, ticket);
        const std::optional<QString> added = co_await adding;
        if (blank(added) || !_soapOk(*added)) {
            throw PlainException(u"Não foi possível adicionar o pagamento "_s + part.methodLabel +
                                 u". "_s + added.value_or(QString()));
        }
    }
}

QCoro::Task<> ClassicWorkspaceState::_prepareTicketPayment(QString amount, QString paymentCode,
                                                           QString ticket) {
    QCoro::Task<> recording = _prepareTicketPayments(
        {PosInvoicePaymentPart{paymentCode, _paymentLabel(paymentCode), amount}}, ticket);
    co_await recording;
}

// Asks until a reply carries the fiscal identity, at most six times. Failing that, it returns the
// last reply that had any fields, or empty data, so the caller has to test hasFiscalIdentity
// itself. Errors of the request are not caught here, only those of the parser.
QCoro::Task<PosFiscalData> ClassicWorkspaceState::_buscarDadosFiscaisAposFecho(QString documentId) {
    const AliveGuard alive = aliveGuard();
    const GlobalData session = m_session;
    std::optional<PosFiscalData> remembered;
    for (int read = 0; read < kFiscalReads && alive; ++read) {
        if (read > 0) {
            QCoro::Task<> pause = delay(kFiscalPause);
            co_await pause;
        }
        QCoro::Task<std::optional<QString>> asking =
            PosService::getTalaoCompleto(session, documentId, u"2.0"_s);
        const std::optional<QString> reply = co_await asking;
        if (blank(reply)) {
            continue;
        }
        PosFiscalData parsed;
        // An unreadable reply is one more read without the data: the
        // document exists, and the next read may bring its identity.
        try {
            parsed = PosFiscalParser::parse(*reply);
        } catch (const std::exception&) {
            continue;
        }
        if (parsed.hasFiscalIdentity()) {
            co_return parsed;
        }
        // A reply without fields does not replace an earlier one that had some.
        if (!parsed.fields().isEmpty()) {
            remembered = std::move(parsed);
        }
    }
    co_return remembered.value_or(PosFiscalData());
}

QCoro::Task<QList<PosIvaSummary>> ClassicWorkspaceState::_buscarResumoIvaAposFecho(
    QString documentId) {
    QCoro::Task<std::optional<QString>> asking = PosService::getIvaResumo(m_session, documentId);
    const std::optional<QString> reply = co_await asking;
    // No reply gives an empty summary and the invoice goes on without one; an unreadable reply
    // throws, which the caller turns into the pending text.
    co_return blank(reply) ? QList<PosIvaSummary>() : PosIvaParser::parse(*reply);
}

QString ClassicWorkspaceState::_paymentLabel(const QString& code) {
    const QString key = code.trimmed().toUpper();
    if (key == u"N") {
        return u"Numerário"_s;
    }
    if (key == u"M") {
        return u"Multibanco"_s;
    }
    if (key == u"V") {
        return u"Visa"_s;
    }
    if (key == u"C") {
        return u"Cheque"_s;
    }
    // A code without a label of its own is shown as it is, trimmed and in capitals: " x " becomes
    // "X".
    return key.isEmpty() ? u"Pagamento"_s : key;
}

bool ClassicWorkspaceState::_soapOk(const QString& reply) {
    // The error check comes first, so a reply that reports an error is refused even if "ok" also
    // appears somewhere in it.
    if (PosReplyCheck::check(reply, PosReplyCheck::confirmation)) {
        return false;
    }
    const QString text = reply.toLower();
    // Each mark is looked for plain and with its brackets escaped, as when one XML text is carried
    // inside another. The patterns are in small letters because the reply was lowered first.
    for (QStringView good : {u">ok<", u"&gt;ok&lt;", u"<mobresponse", u"&lt;mobresponse"}) {
        if (text.contains(good)) {
            return true;
        }
    }
    // Last resort for plain-text replies. The word boundaries keep "token" from counting as a
    // confirmation.
    static const QRegularExpression word(u"\\bok\\b"_s);
    return word.match(text).hasMatch();
}

bool ClassicWorkspaceState::_temErroFecho(const QString& reply) {
    return PosReplyCheck::check(reply, PosReplyCheck::closeReply).has_value();
}

QString ClassicWorkspaceState::_mensagemErroFecho(const QString& reply) {
    const QString text = reply.toLower();
    if (text.contains(u"erro_alterar_documento_erro_numeracao") ||
        text.contains(u"erro_talao_serie_nula")) {
        return u"Série/numeração deste documento não configurada no servidor."_s;
    }
    return u"Erro do servidor ao fechar o documento."_s;
}

// --- the entry-only commit ----------------------------------------------------

QCoro::Task<> ClassicWorkspaceState::_finishEntry() {
    // Tested before any wait: a running step would make _run drop this one, and an entry without
    // lines or table has nothing to commit.
    if (busy() || m_lines.isEmpty() || _activeMesa().isEmpty()) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    QCoro::Task<bool> draining = _drainServerQueueForClose();
    const bool drained = co_await draining;
    if (!alive || !drained) {
        co_return;
    }
    QCoro::Task<> step = _run([this, alive]() -> QCoro::Task<> {
        QCoro::Task<QList<ClassicTicketLine>> committing = _commitTemporaryEntry();
        const QList<ClassicTicketLine> committed = co_await committing;
        if (!alive) {
            co_return;
        }
        // Read before the state is reset, because the review screen still has to name the table
        // the entry went to.
        const QString table = _activeMesa();
        // Net and tax stay empty on these kinds: the entry has only a total.
        clearTicket();
        m_total = 0;
        m_nextCommand = u"I"_s;
        update();
        Navigator* nav = navigator();
        if (!nav) {
            co_return;
        }
        // Shows the lines returned by the commit, as the workspace's own were cleared just above.
        // The table text goes only once this screen is closed.
        QCoro::Task<QVariant> reviewing = nav->push(new ClassicEntryReviewScreen(
            table, m_session.utilizador(), commandMode(), committed, brand()));
        co_await reviewing;
        if (!alive) {
            co_return;
        }
        m_tableText.clear();
        forgetReads();
        update();
    });
    co_await step;
    // A failed commit leaves the table text in place, so the selector does not open over the error
    // and the user can try again on the same table.
    if (alive && m_tableText.isEmpty() && !m_error) {
        QCoro::Task<> choosing = _choosePosition();
        co_await choosing;
    }
}

QCoro::Task<QList<ClassicTicketLine>> ClassicWorkspaceState::_commitTemporaryEntry() {
    QCoro::Task<PosTemporaryResult> committing =
        PosTemporaryService::commitTemporary(m_session, _activeMesa(), positionCode());
    const PosTemporaryResult result = co_await committing;
    // A result for any other operation counts as not registered; the exception leaves the step
    // before the ticket is cleared, so the lines stay on screen.
    if (result.operation() != u"Commit") {
        throw FormatException(kNotCommitted);
    }
    co_return ticketLinesOf(result.lines());
}
