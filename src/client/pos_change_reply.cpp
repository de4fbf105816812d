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
    if (PosReplyCheck::check(*reply)) {
        return Status::refused;
    }
    if (!isEnvelope(*reply)) {
        return Status::unknown;
    }
    return PosReplyCheck::check(*reply, rule) ? Status::refused : Status::done;
}
