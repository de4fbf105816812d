// The history readers on arbitrary replies: a listed document always says
// which one it is, no two listed documents are the same, and a reopened
// ticket's lines are never blank.
#include "client/pos_history_reply.h"
#include "fuzz_reply.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = fuzzReply(data, size);
    readExpectingOnlyOwnErrors([&] {
        QSet<QStringList> seen;
        for (const PosHistoryDocument& document : PosHistoryReply::documents(reply)) {
            require(!document.ticket.isEmpty() || !document.number.isEmpty() ||
                    !document.documentType.isEmpty() || !document.total.isEmpty());
            const QStringList key{document.ticket, document.documentType, document.series,
                                  document.number, document.date};
            require(!seen.contains(key));
            seen.insert(key);
        }
    });
    readExpectingOnlyOwnErrors([&] {
        const PosHistoryTicket ticket = PosHistoryReply::ticket(reply);
        for (const LinhaPos& line : ticket.lines) {
            require(!line.referencia.isEmpty() || !line.descricao.isEmpty() ||
                    !line.quantidade.isEmpty());
        }
    });
    return 0;
}
