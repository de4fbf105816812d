/*
 * Turns the current ticket into an issued document and shows its preview. _close() waits for
 * queued changes, reads the ticket, takes a snapshot and, unless the close is quick, asks for the
 * payment. _closeStep() then rereads, compares, records payments, sends the close, confirms it and
 * builds the invoice. CloseRun links the two: if the ticket no longer matches the snapshot,
 * changedUnder() marks the run as changed and _close() starts again. AliveGuards on the workspace
 * let a resumed coroutine stop when the workspace is gone.
 */
#include "sales/classic_close_flow.h"

#include "client/classic_pos_repository.h"
#include "client/customer_document_policy.h"
#include "client/pos_document_close.h"
#include "client/pos_money.h"
#include "client/pos_session_expired_exception.h"
#include "client/pos_ticket_change_outcome.h"
#include "documents/pos_invoice_builder.h"
#include "documents/pos_invoice_preview_screen.h"
#include "foundation/clock.h"
#include "foundation/ordered_json.h"
#include "foundation/pos_exception.h"
#include "sales/classic_close_payments.h"
#include "sales/classic_payment_screen.h"
#include "sales/classic_workspace_state.h"
#include "ui/alive_guard.h"
#include "ui/navigator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kNothingToClose = u"Selecione um talão com artigos."_s;
const QString kChanged =
    u"O talão foi alterado noutro posto. As parcelas indicadas foram limpas. Novo total: "_s;
const QString kChangedNotCleared =
    u"O talão foi alterado noutro posto. Não foi possível limpar as parcelas indicadas no "
    u"servidor; são limpas antes do próximo fecho. Novo total: "_s;
const QString kNeedsTaxId = u"O documento requer contribuinte válido."_s;
const QString kPending = u"Fecho pendente de confirmação. Consulte o histórico."_s;
const QString kFiscalPending =
    u"Documento fechado, mas os dados fiscais definitivos ainda não estão disponíveis. Consulte "
    u"o histórico antes de imprimir."_s;

// QString::number() writes a dot whatever the system's locale, so 3 becomes "3.00" everywhere. The
// snapshot and the amounts sent rely on that fixed form.
QString twoDecimals(double value) {
    return QString::number(value, 'f', 2);
}

// What is left to settle of a document issued for another total than the
// amount recorded, in money and its direction; none when the two agree.
std::optional<QString> toSettle(const QString& issuedTotal, const QString& recordedAmount) {
    const double recorded = PosMoney::parseMoney(recordedAmount);
    // Compares in whole cents, so that floating-point noise is not taken for a debt. Issued 12.50
    // against 10.00 recorded gives 250, so 2.50 is still to be collected; issued 9.00 gives -100,
    // so 1.00 goes back.
    const double difference = std::round((PosMoney::parseMoney(issuedTotal) - recorded) * 100);
    if (difference == 0) {
        return std::nullopt;
    }
    const QString settle = difference > 0 ? u"Falta cobrar %1 €."_s : u"A devolver %1 €."_s;
    return u"O documento emitido tem o total %1, diferente do valor registado (%2). "_s.arg(
               issuedTotal, PosMoney::formatMoney(recorded)) +
           settle.arg(PosMoney::formatMoney(std::abs(difference) / 100));
}

}  // namespace

// Each pass of the loop is a complete attempt, and another one follows just when the ticket
// changed during the close and still has lines. Both arguments are taken by value because they are
// used after suspensions, and quick is rewritten between passes.
QCoro::Task<> ClassicCloseFlow::_close(QString position, bool quick) {
    const AliveGuard alive(&m_workspace);
    for (;;) {
        // The queue goes first, so that the snapshot is not taken while changes made here are
        // still waiting to be sent. A false answer ends the close before anything else happens.
        QCoro::Task<bool> draining = m_workspace._drainServerQueueForClose();
        const bool drained = co_await draining;
        if (!alive || !drained) {
            co_return;
        }
        // An entry-only workspace issues no document here: the normal close finishes the entry
        // instead, and the quick one does nothing.
        if (m_workspace.entryOnly()) {
            if (!quick) {
                QCoro::Task<> committing = m_workspace.entryCommit()._finishEntry();
                co_await committing;
            }
            co_return;
        }
        // _run() hands back no result, so this flag is the proof of a good read. It is set after
        // the await, and stays false when _ticket() throws. Capturing it by reference works
        // because this frame stays suspended until _run() is done.
        bool readDone = false;
        QCoro::Task<> reading = m_workspace._run([this, &readDone]() -> QCoro::Task<> {
            QCoro::Task<> ticket = m_workspace._ticket();
            co_await ticket;
            readDone = true;
        });
        co_await reading;
        if (!alive || !readDone) {
            co_return;
        }
        if (m_workspace.ticketNumber().isEmpty() || m_workspace.lines().isEmpty() ||
            !m_workspace.total()) {
            QCoro::Task<> telling = m_workspace._notice(u"Documento"_s, kNothingToClose);
            co_await telling;
            co_return;
        }
        // The snapshot is taken before the payment screen opens, so whatever changes while the
        // user is paying shows up in the later comparison. A quick close keeps the payment code
        // set here; otherwise the screen's choice replaces it.
        CloseRun run{.quick = quick,
                     .ticket = m_workspace.ticketNumber(),
                     .snapshot = _paymentTicketSnapshot(),
                     .paymentCode = u"N"_s};
        if (!quick) {
            Navigator* nav = m_workspace.navigator();
            if (!nav) {
                co_return;
            }
            // The total can be dereferenced because a ticket without one was turned away above.
            QCoro::Task<std::optional<ClassicPaymentRequest>> paying =
                nav->push<ClassicPaymentRequest>(new ClassicPaymentScreen(ClassicPaymentInputs{
                    .total = *m_workspace.total(),
                    .lines = m_workspace.rawLines(),
                    .positionText = position,
                    .positionLabel = m_workspace.positionLabel(),
                    .sellerText = m_workspace.session().vendedor(),
                    .warehouseText = m_workspace.session().stock(),
                    .defaultDocumentType = m_workspace.documentType(),
                    .brand = m_workspace.brand(),
                    .hidePosition = m_workspace.mesaZero(),
                    .user = m_workspace.session().utilizador(),
                }));
            // Leaving the screen without a request abandons the close; this pass has sent no
            // payment or close yet.
            std::optional<ClassicPaymentRequest> request = co_await paying;
            if (!alive || !request) {
                co_return;
            }
            run.paymentCode = request->paymentCode;
            run.request = std::move(request);
        }
        // run belongs to this frame, which outlives the awaited step, so _closeStep() can report a
        // changed ticket through the reference.
        QCoro::Task<> closing = m_workspace._run([this, &run]() { return _closeStep(run); });
        co_await closing;
        // Without run.changed the attempt is over, whether it issued a document or failed. A
        // changed ticket that has lost its number or its lines leaves nothing to try again.
        if (!alive || !run.changed || m_workspace.ticketNumber().isEmpty() ||
            m_workspace.lines().isEmpty()) {
            co_return;
        }
        // The next pass asks for the payment even if this one was quick, because the total the
        // user meant to close has been replaced by another.
        quick = false;
    }
}

// Carries out one attempt on the ticket that run describes. Nothing is sent for the close until
// the first comparison and the tax number test have passed. Failures leave as exceptions, while a
// changed ticket leaves through run.changed, with no document issued.
QCoro::Task<> ClassicCloseFlow::_closeStep(CloseRun& run) {
    const AliveGuard alive(&m_workspace);
    QCoro::Task<> reading = m_workspace._ticket();
    co_await reading;
    if (!alive) {
        co_return;
    }
    QCoro::Task<bool> comparing = changedUnder(run);
    if (co_await comparing) {
        co_return;
    }

    const std::optional<ClassicPaymentRequest>& request = run.request;
    // A quick close has no request, so its document type, amount and customer come from the
    // workspace. A blank series falls back to "A" in both cases.
    const QString documentType = request ? request->documentType : m_workspace.documentType();
    const QString series =
        request && !request->series.trimmed().isEmpty() ? request->series.trimmed() : u"A"_s;
    const QString amount = request ? request->amount : twoDecimals(m_workspace.total().value_or(0));
    std::optional<QString> customerName;
    if (request && !request->name.trimmed().isEmpty()) {
        customerName = request->name.trimmed();
    } else if (m_workspace.customer()) {
        customerName = m_workspace.customer()->name;
    }
    const QString taxId = m_workspace.taxId();
    // Tested before anything is sent, so a document that cannot be issued leaves neither a payment
    // nor a close behind on the server.
    if (!CustomerDocumentPolicy::canIssue(documentType, taxId)) {
        throw FormatException(kNeedsTaxId);
    }
    // The presence of chosen lines is what makes a close partial. A request without any closes the
    // whole ticket.
    const QList<PosPartialCloseLine> partialLines =
        request ? request->partialLines : QList<PosPartialCloseLine>();
    const bool partial = !partialLines.isEmpty();
    QList<LinhaPos> documentLines;
    if (partial) {
        for (const PosPartialCloseLine& line : partialLines) {
            documentLines.append(line.toLinhaPos());
        }
    } else {
        documentLines = m_workspace.rawLines();
    }
    // These values are copied before the next wait, so the later steps keep working with the same
    // ticket, table and session even when the workspace is reread in between.
    const double net = m_workspace.net().value_or(0);
    const double tax = m_workspace.tax().value_or(0);
    const double total = m_workspace.total().value_or(0);
    const GlobalData session = m_workspace.session();
    const QString table = m_workspace._activeMesa();
    const QString ticket = m_workspace.ticketNumber();
    const std::optional<QString> email =
        request ? std::optional<QString>(request->email) : std::nullopt;

    // Whether anything went out since the ticket was compared: another
    // terminal may have changed it meanwhile, so it is compared once more.
    bool sentSinceTheCheck = false;
    if (!taxId.isEmpty()) {
        sentSinceTheCheck = true;
        QCoro::Task<PosTicketChangeOutcome> checking =
            m_workspace.changes().vatCheck(session, table, taxId);
        const PosTicketChangeOutcome checked = co_await checking;
        checked.requireDone();
        if (!alive) {
            co_return;
        }
    }

    const QList<PosInvoicePaymentPart> parts =
        request ? request->parts : QList<PosInvoicePaymentPart>();
    // amount stays what the user indicated and is used again for the invoice and the final
    // comparison; sentAmount is what the close itself carries, and may become 0.
    QString paymentCode = run.paymentCode;
    QString sentAmount = amount;
    // Here the money is recorded on the ticket first, and the close then follows with the amount
    // 0. With parts of 10 and 5, both are recorded, the close sends "0" and carries the type code
    // of the first part. The document type is trimmed and upper-cased for the test, so " vm "
    // counts as VM and skips the recording.
    if (!run.quick && !partial && documentType.trimmed().toUpper() != u"VM") {
        sentSinceTheCheck = true;
        if (!parts.isEmpty()) {
            QCoro::Task<> recording =
                m_payments._prepareTicketPayments(m_workspace.changes(), session, parts, ticket);
            co_await recording;
            paymentCode = parts.first().typeCode;
        } else {
            QCoro::Task<> recording = m_payments._prepareTicketPayment(
                m_workspace.changes(), session, amount, paymentCode, ticket);
            co_await recording;
        }
        sentAmount = u"0"_s;
        if (!alive) {
            co_return;
        }
    } else if (m_payments.mayHold(ticket)) {
        // Parts an earlier close recorded would be issued beside this amount.
        sentSinceTheCheck = true;
        QCoro::Task<> clearing = m_payments.clearHeld(m_workspace.changes(), session, ticket);
        co_await clearing;
        if (!alive) {
            co_return;
        }
    }
    // If nothing was sent, there has been no wait since the first comparison, so a second read can
    // be spared. Otherwise the ticket must be read before changedUnder(), which looks at the
    // workspace and not at the server.
    if (sentSinceTheCheck) {
        QCoro::Task<> rereading = m_workspace._ticket();
        co_await rereading;
        if (!alive) {
            co_return;
        }
        QCoro::Task<bool> recomparing = changedUnder(run);
        if (co_await recomparing) {
            co_return;
        }
    }

    PosTicketChangeOutcome closed;
    if (partial) {
        // Kept from before the send, so that a close whose reply is lost can be judged by how the
        // ticket's lines differ afterwards.
        const QList<LinhaPos> before = m_workspace.rawLines();
        // The snapshot is part of the text that goes with the attempt: repeating the close on an
        // unchanged ticket gives the same text, while a changed line, table or total gives
        // another.
        QCoro::Task<PosTicketChangeOutcome> sending =
            m_workspace.changes().partialClose(session, u"classic-partial|"_s + run.snapshot,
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
        closed = co_await sending;
        // Without a reply there is no document number to continue with, so the read-back takes
        // over and this attempt ends without an invoice.
        if (closed.lost) {
            QCoro::Task<> telling =
                m_readBack.readBackLostPartialClose(session, ticket, before, partialLines);
            co_await telling;
            co_return;
        }
        if (closed.issuedTicket) {
            // The document exists: its record must not outlive this close,
            // or the rest of the ticket could never be closed in part again.
            QCoro::Task<> forgetting = m_readBack.forgetPartialAttempt(session, ticket);
            co_await forgetting;
        }
    } else {
        QCoro::Task<PosTicketChangeOutcome> sending =
            m_workspace.changes().close(session, PosDocumentClose{
                                                     .ticket = ticket,
                                                     .docType = documentType,
                                                     .series = series,
                                                     .paymentType = paymentCode,
                                                     .amount = sentAmount,
                                                     .vatNumber = taxId,
                                                     .name = customerName,
                                                     .email = email,
                                                 });
        closed = co_await sending;
    }
    // A whole close whose answer is lost or tells nothing may still have been
    // carried out: the reads that confirm an accepted close tell whether it was.
    if (partial || closed.status == PosTicketChangeOutcome::Status::refused) {
        closed.requireDone();
    }
    if (!alive) {
        co_return;
    }

    if (!partial) {
        QCoro::Task<ClassicCloseReadBack::Confirmation> confirming =
            m_readBack.confirmWholeClose(ticket);
        // A close that was sent can end three ways here. Lost and still open counts as not done;
        // closed goes on to the invoice; anything else is reported as pending, because repeating
        // it might issue a second document.
        const ClassicCloseReadBack::Confirmation confirmation = co_await confirming;
        if (!alive) {
            co_return;
        }
        if (closed.lost && confirmation == ClassicCloseReadBack::Confirmation::stillOpen) {
            // Nothing was done: a new close of the ticket is safe.
            closed.requireDone();
        }
        if (confirmation != ClassicCloseReadBack::Confirmation::closed) {
            throw PlainException(kPending);
        }
        // Reported after the confirmation and not before: on the errors above, the payments
        // recorded for the ticket may still be waiting on it and must stay known.
        m_payments.issued(ticket);
        // A partial close of this ticket whose reply was lost left its record.
        QCoro::Task<> forgetting = m_readBack.forgetPartialAttempt(session, ticket);
        co_await forgetting;
        if (!alive) {
            co_return;
        }
    }

    // A partial close issues its document under a number of its own, while a whole close keeps the
    // ticket's number. All the reads below go by this identifier.
    const QString documentId = partial ? closed.issuedTicket.value_or(ticket) : ticket;
    QCoro::Task<PosIssuedDocument> fetching = m_readBack._buscarDadosFiscaisAposFecho(documentId);
    const PosIssuedDocument issued = co_await fetching;
    if (!alive) {
        co_return;
    }
    const PosFiscalData& fiscal = issued.fiscal;
    // The document exists from here on, so missing fiscal data is reported as a closed document
    // that cannot be printed yet, and not as a failed close that invites a retry.
    if (!fiscal.hasFiscalIdentity()) {
        throw PlainException(kFiscalPending);
    }
    QList<PosIvaSummary> summary;
    try {
        QCoro::Task<QList<PosIvaSummary>> summing =
            m_readBack._buscarResumoIvaAposFecho(documentId);
        summary = co_await summing;
    } catch (const PosSessionExpiredException&) {
        // An expired session passes through unchanged so that it can be handled as such; the other
        // failures of the summary become the fiscal message.
        throw;
    } catch (const std::exception&) {
        throw PlainException(kFiscalPending);
    }
    if (!alive) {
        co_return;
    }

    // The document lists what the server issued: a line another terminal
    // added after the last read is on it, and the total is its lines'.
    const bool issuedLines = !issued.lines.isEmpty();
    if (issuedLines) {
        documentLines = issued.lines;
    }
    // Adds up whichever lines the document ended up with: totals of 4.00 and 2.50 give "6.50". The
    // lambda refers to documentLines, so the replacement above has to come first.
    const auto linesTotal = [&documentLines] {
        double sum = 0;
        for (const LinhaPos& line : documentLines) {
            sum += ClassicPosRepository::number(line.valorLinhaTotal);
        }
        return twoDecimals(sum);
    };
    QString netText = twoDecimals(net);
    QString taxText = twoDecimals(tax);
    QString totalText = issuedLines ? linesTotal() : twoDecimals(total);
    // The ticket's net and tax also cover lines that stay open, so a partial document takes both
    // from the fiscal data, or "0" when they are absent, and its total from its own lines.
    if (partial) {
        netText = fiscal.netAmount().value_or(u"0"_s);
        taxText = fiscal.taxAmount().value_or(u"0"_s);
        totalText = linesTotal();
    }
    PosInvoiceBuilder::Options options;
    options.paymentParts = parts;
    // The invoice gets amount and not sentAmount, so it shows what was paid even where the close
    // carried 0.
    const PosInvoice invoice = PosInvoiceBuilder::fromPedido(
        taxId, session, u"0"_s, documentType, fiscal, taxText, summary, documentLines, table,
        amount, paymentCode, netText, documentId, u"0"_s, totalText, options);

    // A partial close leaves a remainder, which is read back for the user to go on with; a whole
    // close empties the ticket locally. Both replace the workspace's ticket, so the invoice is
    // built before this point.
    if (partial) {
        QCoro::Task<> rest = m_workspace._ticket();
        co_await rest;
        if (!alive) {
            co_return;
        }
    } else {
        m_workspace.ticket().clear(ClassicTicketReader::Totals::zero);
    }
    // The document stands as issued; the difference is for the user to settle.
    const std::optional<QString> unsettled = toSettle(invoice.total, amount);
    if (unsettled) {
        m_workspace.showError(*unsettled);
    }
    Navigator* nav = m_workspace.navigator();
    if (!nav) {
        co_return;
    }
    auto* preview = new PosInvoicePreviewScreen(invoice, session);
    preview->state().setWarning(unsettled.value_or(QString()));
    QCoro::Task<QVariant> previewing = nav->push(preview);
    co_await previewing;
}

// Tells whether the workspace's ticket differs from the one the run began with; callers have to
// reread the ticket first. On a difference it also clears the recorded parts and informs the user,
// so the caller just has to stop. run.changed is set before the clearing, so it holds even if that
// fails.
QCoro::Task<bool> ClassicCloseFlow::changedUnder(CloseRun& run) {
    if (_paymentTicketSnapshot() == run.snapshot) {
        co_return false;
    }
    run.changed = true;
    const AliveGuard alive(&m_workspace);
    // The parts indicated are gone only once the server took their clearing.
    bool cleared = true;
    try {
        QCoro::Task<> clearing =
            m_payments.clearHeld(m_workspace.changes(), m_workspace.session(), run.ticket);
        co_await clearing;
    } catch (const PosSessionExpiredException&) {
        throw;
    } catch (const std::exception&) {
        cleared = false;
    }
    if (alive) {
        // The comma replaces the dot in the number alone, as replace() is applied before the texts
        // are joined: a total of 12.5 ends the notice as "12,50.".
        m_workspace.notify((cleared ? kChanged : kChangedNotCleared) +
                           twoDecimals(m_workspace.total().value_or(0)).replace(u'.', u',') + u'.');
    }
    co_return true;
}

// Writes the ticket as one JSON text that can be compared as a string. Table 5, ticket 77, total 6
// and one line (1, A1, 2, 3, 6) give ["5","77",6.00,["[\"1\",\"A1\",\"2\",\"3\",\"6\"]"]].
// Changing the layout, the field order or the escaping would make earlier records stop matching.
QString ClassicCloseFlow::_paymentTicketSnapshot() const {
    // Every string goes through our own writer, so that a record written by
    // one build still matches the snapshot of the next whatever Qt's JSON
    // writer does.
    QStringList lines;
    lines.reserve(m_workspace.rawLines().size());
    for (const LinhaPos& line : m_workspace.rawLines()) {
        QByteArray fields = "[";
        // These five fields decide whether a line has changed; a difference in another field does
        // not make it a different ticket.
        for (const QString* field : {&line.numeroLinha, &line.referencia, &line.quantidade,
                                     &line.valor, &line.valorLinhaTotal}) {
            // The opening bracket already counts as one byte, so a size above 1 means a field came
            // before and a comma is due.
            fields += (fields.size() > 1 ? "," : "") + encodeJsonString(*field);
        }
        lines.append(QString::fromUtf8(fields + ']'));
    }
    // QString orders by UTF-16 code units.
    std::sort(lines.begin(), lines.end());
    QByteArray out = "[" + encodeJsonString(m_workspace._activeMesa()) + "," +
                     encodeJsonString(m_workspace.ticketNumber()) + ",";
    // Two decimals, whatever the order the lines were summed in.
    out += m_workspace.total() ? twoDecimals(*m_workspace.total()).toUtf8()
                               : QByteArrayLiteral("null");
    out += ",[";
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += (i ? "," : "") + encodeJsonString(lines[i]);
    }
    out += "]]";
    return QString::fromUtf8(out);
}
