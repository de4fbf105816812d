#pragma once

#include "client/pos_close_attempt_store.h"
#include "client/pos_document_close.h"
#include "client/pos_invoice_payment_part.h"
#include "client/pos_line_change.h"
#include "client/pos_partial_close_contract.h"
#include "client/pos_ticket_change_outcome.h"
#include "client/soap_transport.h"
#include "settings/global_data.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

// The changes the sales terminal makes to a table's open ticket: each sends
// one action of PosService (built by its xxxRequest with a new identifier)
// once, and PosTicketChangeReply judges its answer. None is repeated here and
// none reuses an identifier: the caller reads the ticket back where an answer
// was lost. A value that cannot be sent fails before anything goes; an
// expired session passes through.
class PosTicketChanges {
  public:
    // How long the VAT check before a close waits for its answer.
    static constexpr std::chrono::seconds kVatCheckLimit{15};

    explicit PosTicketChanges(
        std::shared_ptr<const SoapTransport> transport = SoapTransport::standard());

    // insertPOS (POS.Insert), judged as a ticket change.
    QCoro::Task<PosTicketChangeOutcome> line(GlobalData session, PosLineChange change) const;
    // posVat (Pos.Vat): the customer's VAT number on the table's ticket,
    // judged as a ticket change.
    QCoro::Task<PosTicketChangeOutcome> vatNumber(GlobalData session, QString table,
                                                  QString vatNumber) const;
    // posVat (Pos.Vat) before a close, judged as a confirmation ("Pos.Vat
    // retornou erro: "). An answer later than kVatCheckLimit is dropped and
    // the check is lost with "Tempo esgotado: Pos.Vat não respondeu em 15
    // segundos.".
    QCoro::Task<PosTicketChangeOutcome> vatCheck(GlobalData session, QString table,
                                                 QString vatNumber) const;
    // clearTalaoPaymentsPOS (POS.Payment.Clear), judged as a confirmation
    // ("Não foi possível limpar os pagamentos do talão. ").
    QCoro::Task<PosTicketChangeOutcome> clearPayments(GlobalData session, QString ticket) const;
    // addTalaoPaymentPOS (POS.Payment.Add), judged as a confirmation ("Não
    // foi possível adicionar o pagamento " with the part's method label).
    QCoro::Task<PosTicketChangeOutcome> addPayment(GlobalData session, PosInvoicePaymentPart part,
                                                   QString ticket) const;
    // closePOS (POS.Close), waiting up to 120 seconds, judged as a close.
    QCoro::Task<PosTicketChangeOutcome> close(GlobalData session, PosDocumentClose close) const;
    // partialClosePOS (POS.PartialClose) through the close-attempt store: the
    // acknowledgement its contract takes, judged as an acknowledgement, names
    // the issued ticket. A request that went out and got no answer is lost
    // (its record stays, with its ComId). What the contract refuses in the
    // answer and the store's refusals of an attempt raise their own errors.
    QCoro::Task<PosTicketChangeOutcome> partialClose(
        GlobalData session, QString attemptText, PosPartialCloseContract::Document close,
        PosCloseAttemptStore store = PosCloseAttemptStore()) const;

  private:
    std::shared_ptr<const SoapTransport> m_transport;
};
