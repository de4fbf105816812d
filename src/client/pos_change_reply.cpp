#include "client/pos_change_reply.h"

#include "foundation/xml_tree.h"

namespace {

// A whole envelope: the back office itself answered, to the end.
bool isEnvelope(const QString& reply) {
    try {
        return XmlDocument::parse(reply).root().localNameView() == "Envelope";
    } catch (const XmlParseError&) {
        return false;
    }
}

}  // namespace

PosChangeOutcome::Status PosChangeReply::judge(const std::optional<QString>& reply,
                                               const PosReplyCheck::Rule& rule) {
    using Status = PosChangeOutcome::Status;
    if (!reply || reply->trimmed().isEmpty()) {
        return Status::unknown;
    }
    try {
        // The words of failure refuse wherever they stand, also in an answer
        // that is no envelope, and so does a fault in any XML.
        if (PosReplyCheck::check(*reply, rule) || PosReplyCheck::check(*reply)) {
            return Status::refused;
        }
    } catch (const XmlTooDeepError&) {
        // Not read to its end: a fault may lie past the limit.
        return Status::unknown;
    }
    return isEnvelope(*reply) ? Status::done : Status::unknown;
}
