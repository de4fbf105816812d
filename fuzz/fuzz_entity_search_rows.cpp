// entitySearchRows on arbitrary replies: the row elements it hands out stay
// readable, children and all, once the reply is gone.
#include "client/entity_search_rows.h"
#include "fuzz_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readExpectingOnlyOwnErrors([&] {
        const EntitySearchRows rows = entitySearchRows(fuzzReply(data, size));
        for (const XmlElement& row : rows) {
            require(row.qualifiedName() == u"Table" || row.qualifiedName() == u"Empresa");
            for (const XmlElement& child : row.children()) {
                child.innerText();
            }
        }
    });
    return 0;
}
