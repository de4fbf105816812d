// PosFiscalParser::parseFields on arbitrary replies: names and values are
// never empty, values come trimmed, and every name finds its field again.
#include "client/pos_fiscal_parser.h"
#include "fuzz_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readExpectingOnlyOwnErrors([&] {
        const PosFieldMap fields = PosFiscalParser::parseFields(fuzzReply(data, size));
        for (const PosFieldMap::Field& field : fields) {
            require(!field.name.isEmpty() && !field.value.isEmpty());
            require(field.value == field.value.trimmed());
            require(fields.contains(field.name));
        }
    });
    return 0;
}
