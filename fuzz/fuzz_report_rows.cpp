// The report reader on arbitrary replies, as text and as the UTF-8 that came:
// both readings agree, every row has a field, and no name is listed twice.
#include "client/pos_report_row.h"
#include "fuzz_reply.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = fuzzReply(data, size);
    readExpectingOnlyOwnErrors([&] {
        const QList<PosReportRow> rows = PosReportRow::parseRows(reply);
        const QList<PosReportRow> fromUtf8 = PosReportRow::parseRows(reply.toUtf8());
        require(rows.size() == fromUtf8.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const PosFieldMap& values = rows.at(i).values();
            require(!values.isEmpty());
            QSet<QString> names;
            for (const PosFieldMap::Field& field : values) {
                require(!names.contains(field.name));
                names.insert(field.name);
                require(fromUtf8.at(i).values().value(field.name) == field.value);
            }
        }
    });
    return 0;
}
