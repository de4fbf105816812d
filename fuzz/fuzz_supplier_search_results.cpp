// The supplier search reader on arbitrary replies: every supplier number is a
// whole number of at least 1 and is listed once.
#include "client/supplier_search_results.h"
#include "fuzz_reply.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readExpectingOnlyOwnErrors([&] {
        QSet<QString> codes;
        for (const PosEntitySearchResult& supplier :
             supplierSearchResults(fuzzReply(data, size).toUtf8())) {
            bool whole = false;
            require(supplier.code.toLongLong(&whole) >= 1 && whole);
            require(!codes.contains(supplier.code));
            codes.insert(supplier.code);
        }
    });
    return 0;
}
