#pragma once

#include <QString>

// The server's acknowledgement of a partial close.
struct PosPartialCloseAck {
    // The ticket of the document issued for the chosen lines.
    QString issuedTicket{};
    // The whole reply as received, untrimmed.
    QString rawResponse{};

    friend bool operator==(const PosPartialCloseAck&, const PosPartialCloseAck&) = default;
};
