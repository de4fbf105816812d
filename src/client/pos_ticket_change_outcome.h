#pragma once

#include <QString>

#include <exception>
#include <optional>

// What became of one change the sales terminal sent to a table's open ticket
// (a line, the customer's VAT number, a payment record, its close), as the
// one reader of its answer judged it.
struct PosTicketChangeOutcome {
    enum class Status {
        // The server answered that it made the change.
        done,
        // The server answered that it did not.
        refused,
        // No answer that tells: the change may have been made.
        unknown,
    };

    Status status = Status::unknown;
    // The request went out and its answer was lost: none came, a blank one,
    // or none within its limit. Only a read of the ticket can tell whether
    // the server made the change.
    bool lost = false;
    // What the user reads of a change not done, as the error that raises it.
    std::exception_ptr failure{};
    // The ticket of the document a partial close issued, as its
    // acknowledgement names it; none for every other change.
    std::optional<QString> issuedTicket{};

    bool done() const { return status == Status::done; }
    // Raises the failure unless the change was done.
    void requireDone() const;
    // The failure as the user reads it; "" when the change was done.
    QString userText() const;
};
