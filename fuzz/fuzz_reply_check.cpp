// The fault check on arbitrary replies, under every named rule: it fails
// only for a reply too deep to read to its end, an accepted write is never a
// reply the rule finds failed or cannot read, and a fault found on the text
// is found on the parsed reply too. The judge of the back office's changes
// takes as done only an accepted write, and refuses only what the rule or
// the fault check finds failed.
#include "client/pos_change_reply.h"
#include "client/pos_reply_check.h"
#include "foundation/xml_tree.h"
#include "fuzz_reply.h"

#include <initializer_list>

namespace {

struct Checked {
    std::optional<PosReplyCheck::Finding> found;
    bool tooDeep = false;
};

Checked checked(const QString& reply, const PosReplyCheck::Rule& rule) {
    try {
        return {PosReplyCheck::check(reply, rule)};
    } catch (const XmlTooDeepError&) {
        return {std::nullopt, true};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = fuzzReply(data, size);
    const std::optional<XmlDocument> document =
        XmlDocument::tryParseUtf8(reply.toUtf8(), XmlDocument::BlankText::KeepInLeaves);
    for (const PosReplyCheck::Rule* rule :
         {&PosReplyCheck::soapFault, &PosReplyCheck::replyFault, &PosReplyCheck::ticketChange,
          &PosReplyCheck::salesperson, &PosReplyCheck::stockLine, &PosReplyCheck::closeReply,
          &PosReplyCheck::confirmation, &PosReplyCheck::registerSave}) {
        const Checked result = checked(reply, *rule);
        require(!result.tooDeep || document);
        if (PosReplyCheck::acceptsWrite(reply, *rule)) {
            require(!result.found && !result.tooDeep && document);
        }
        if (result.found && result.found->kind != PosReplyCheck::Finding::Kind::mark) {
            require(document && PosReplyCheck::check(*document, *rule).has_value());
        }
    }
    for (const PosReplyCheck::Rule* rule :
         {&PosReplyCheck::salesperson, &PosReplyCheck::stockLine, &PosReplyCheck::registerSave}) {
        switch (PosChangeReply::judge(reply, *rule)) {
            case PosChangeOutcome::Status::done:
                require(PosReplyCheck::acceptsWrite(reply, *rule));
                break;
            case PosChangeOutcome::Status::refused:
                require(checked(reply, *rule).found ||
                        checked(reply, PosReplyCheck::soapFault).found);
                break;
            case PosChangeOutcome::Status::unknown:
                break;
        }
    }
    readExpectingOnlyOwnErrors([&] { PosReplyCheck::requireNoFault(reply); });
    return 0;
}
