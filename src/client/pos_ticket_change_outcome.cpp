/*
 * Unpacks the stored exception of a change that was not done, either raising it again or turning
 * it into text.
 */
#include "client/pos_ticket_change_outcome.h"

#include "foundation/pos_exception.h"

void PosTicketChangeOutcome::requireDone() const {
    if (!done() && failure) {
        std::rethrow_exception(failure);
    }
}

QString PosTicketChangeOutcome::userText() const {
    if (done() || !failure) {
        return QString();
    }
    try {
        // Rethrowing is how the error inside an exception_ptr is reached; one not derived from
        // std::exception passes on to the caller.
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return userTextOf(error);
    }
}
