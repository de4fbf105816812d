// readPosSoapRows on arbitrary replies: every row it gives has a row key, and
// every text stays readable once the reply is gone.
#include "client/pos_soap_rows.h"
#include "fuzz_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readExpectingOnlyOwnErrors([&] {
        QList<PosFieldMap> rows = readPosSoapRows(fuzzReply(data, size));
        for (const PosFieldMap& row : rows) {
            require(row.contains(u"Referencia") || row.contains(u"Talao") ||
                    row.contains(u"Tipo_Documento") || row.contains(u"Numero_Documento"));
            for (const PosFieldMap::Field& field : row) {
                require(field.value == field.value.trimmed());
                require(row.value(field.name) == field.value);
            }
        }
    });
    return 0;
}
