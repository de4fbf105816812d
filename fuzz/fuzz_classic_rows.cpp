// ClassicPosRepository::rows on arbitrary replies: no row carries an XML_
// piece, and every text stays readable once the reply is gone.
#include "client/classic_pos_repository.h"
#include "fuzz_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readExpectingOnlyOwnErrors([&] {
        QList<PosFieldMap> rows = ClassicPosRepository::rows(fuzzReply(data, size));
        for (const PosFieldMap& row : rows) {
            require(!row.isEmpty());
            for (const PosFieldMap::Field& field : row) {
                require(!field.name.startsWith(QLatin1String("XML_")));
                require(row.value(field.name) == field.value);
            }
        }
    });
    return 0;
}
