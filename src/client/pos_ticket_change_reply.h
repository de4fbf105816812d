#pragma once

#include "client/pos_ticket_change_outcome.h"

#include <QString>

#include <optional>

// The one reader of the answers to the sales terminal's changes of an open
// ticket, each by the rule its caller asks for. No answer and a blank one are
// lost: the server may have made the change.
class PosTicketChangeReply {
  public:
    PosTicketChangeReply() = delete;

    // A line change (POS.Insert) or the customer's VAT number on the ticket
    // (Pos.Vat): refused for a Fault or a Status of ERROR, ERRO or FAIL in
    // the reply or in a document it carries (PosReplyCheck::ticketChange),
    // each as a StateError; a reply that cannot be parsed tells nothing, and
    // fails with the parser's error.
    static PosTicketChangeOutcome ticketChange(const std::optional<QString>& reply);

    // A write the close confirms (the VAT check before it, the payment
    // records): done only when the reply holds none of
    // PosReplyCheck::confirmation's words (then refused) and says "ok" (a
    // status, a Mob response or the word); otherwise it fails as "what" and
    // the reply, or "what" and "unanswered" when there was none.
    static PosTicketChangeOutcome confirmation(const std::optional<QString>& reply,
                                               const QString& what, const QString& unanswered);

    // A whole close (POS.Close): refused when PosReplyCheck::closeReply finds
    // the reply failed, with the message of the server's words
    // ("Série/numeração deste documento não configurada no servidor." for an
    // unset series or numbering, "Erro do servidor ao fechar o documento."
    // otherwise); lost as "ClosePOS sem resposta". Any other SOAP envelope is
    // accepted; an answer that is none (a gateway's page) tells nothing, and
    // the ticket read back tells whether the close was made. A refused reply
    // goes to the debug log of pos.sales.close.
    static PosTicketChangeOutcome close(const std::optional<QString>& reply);
    // The acknowledgement of a partial close, which its contract has taken:
    // refused as a close is, and otherwise accepted.
    static PosTicketChangeOutcome acknowledgement(const QString& reply);
};
