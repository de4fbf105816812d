// PosIvaParser::parse on arbitrary replies: every summary holds a value.
#include "client/pos_iva_parser.h"
#include "fuzz_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readExpectingOnlyOwnErrors([&] {
        for (const PosIvaSummary& summary : PosIvaParser::parse(fuzzReply(data, size))) {
            require(summary.hasAnyValue());
            summary.toString();
        }
    });
    return 0;
}
