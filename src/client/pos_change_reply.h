#pragma once

#include "client/pos_change_outcome.h"
#include "client/pos_reply_check.h"

#include <QString>

#include <optional>

// What the answer to a change says became of it. Only a SOAP envelope
// without a fault, read to its end, says the change was made; a fault, or a
// word of failure the back office writes into an answer it still sends as a
// result (found in any answer, envelope or not), says it was not. No answer,
// a blank one, one cut short, one nested too deep to read to its end or a
// gateway's error page say nothing: the server may have made the change
// before the answer was lost.
class PosChangeReply {
  public:
    PosChangeReply() = delete;

    // rule: the words of failure the kind of change looks for in its answer
    // (PosReplyCheck::salesperson, stockLine or registerSave).
    static PosChangeOutcome::Status judge(const std::optional<QString>& reply,
                                          const PosReplyCheck::Rule& rule);
};
