#include "client/pos_change_reply.h"

#include "client/pos_reply_check.h"
#include "foundation/xml_tree.h"

namespace {

bool markedAsFailed(const QString& reply, PosChangeReply::Marks marks) {
    if (marks == PosChangeReply::Marks::entityRegister) {
        return reply.contains(u"<Fault");
    }
    const QString lower = reply.toLower();
    if (lower.contains(u"<soap:fault") || lower.contains(u"<faultstring>") ||
        lower.contains(u"exception")) {
        return true;
    }
    return marks == PosChangeReply::Marks::salesperson && lower.contains(u"<error>");
}

// A whole envelope: the back office itself answered, to the end.
bool isEnvelope(const QString& reply) {
    try {
        return XmlDocument::parse(reply).root().localNameView() == "Envelope";
    } catch (const XmlParseError&) {
        return false;
    }
}

}  // namespace

PosChangeOutcome::Status PosChangeReply::judge(const std::optional<QString>& reply, Marks marks) {
    using Status = PosChangeOutcome::Status;
    if (!reply || reply->trimmed().isEmpty()) {
        return Status::unknown;
    }
    if (PosReplyCheck::fault(*reply)) {
        return Status::refused;
    }
    if (!isEnvelope(*reply)) {
        return Status::unknown;
    }
    return markedAsFailed(*reply, marks) ? Status::refused : Status::done;
}
