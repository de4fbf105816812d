// The fault check on arbitrary replies, under every named rule: it never
// fails, an accepted write is never a reply the rule finds failed, and a
// fault found on the text is found on the parsed reply too.
#include "client/pos_reply_check.h"
#include "foundation/xml_tree.h"
#include "fuzz_reply.h"

#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = fuzzReply(data, size);
    const std::optional<XmlDocument> document =
        XmlDocument::tryParseUtf8(reply.toUtf8(), XmlDocument::BlankText::KeepInLeaves);
    for (const PosReplyCheck::Rule* rule :
         {&PosReplyCheck::soapFault, &PosReplyCheck::replyFault, &PosReplyCheck::ticketChange,
          &PosReplyCheck::salesperson, &PosReplyCheck::stockLine, &PosReplyCheck::closeReply,
          &PosReplyCheck::confirmation, &PosReplyCheck::registerSave}) {
        const std::optional<PosReplyCheck::Finding> found = PosReplyCheck::check(reply, *rule);
        if (PosReplyCheck::acceptsWrite(reply, *rule)) {
            require(!found && document);
        }
        if (found && found->kind != PosReplyCheck::Finding::Kind::mark) {
            require(document && PosReplyCheck::check(*document, *rule).has_value());
        }
    }
    readExpectingOnlyOwnErrors([&] { PosReplyCheck::requireNoFault(reply); });
    return 0;
}
