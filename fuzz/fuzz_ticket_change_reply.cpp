// The judge of the answers to the sales terminal's changes on arbitrary
// replies: it never raises, an outcome is done exactly when it has no failure
// to raise, only a blank reply is lost, and what it takes as done the fault
// check finds nothing wrong with under the same rule.
#include "client/pos_reply_check.h"
#include "client/pos_ticket_change_reply.h"
#include "fuzz_reply.h"

namespace {

void requireWhole(const PosTicketChangeOutcome& outcome, bool blank) {
    require(outcome.done() == !outcome.failure);
    require(outcome.done() || !outcome.userText().isEmpty());
    require(outcome.lost == blank);
    require(!outcome.lost || outcome.status == PosTicketChangeOutcome::Status::unknown);
    require(!outcome.issuedTicket);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = fuzzReply(data, size);
    const bool blank = reply.trimmed().isEmpty();

    const PosTicketChangeOutcome changed = PosTicketChangeReply::ticketChange(reply);
    requireWhole(changed, blank);
    require(!changed.done() || !PosReplyCheck::check(reply, PosReplyCheck::ticketChange));

    const PosTicketChangeOutcome confirmed =
        PosTicketChangeReply::confirmation(reply, QStringLiteral("W: "), QStringLiteral("-"));
    requireWhole(confirmed, blank);
    require(!confirmed.done() || !PosReplyCheck::check(reply, PosReplyCheck::confirmation));

    const PosTicketChangeOutcome closed = PosTicketChangeReply::close(reply);
    requireWhole(closed, blank);
    require(!closed.done() || PosReplyCheck::acceptsWrite(reply, PosReplyCheck::closeReply));

    const PosTicketChangeOutcome acknowledged = PosTicketChangeReply::acknowledgement(reply);
    require(acknowledged.done() == !PosReplyCheck::check(reply, PosReplyCheck::closeReply));
    return 0;
}
