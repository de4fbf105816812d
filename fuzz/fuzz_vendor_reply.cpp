// The salesperson's readers on arbitrary replies: the lists keep their
// limits and never hold an entry without its code, the close summary and the
// saved customer's code never fail.
#include "client/back_office_rows.h"
#include "client/entity_search_rows.h"
#include "client/salesperson_reply.h"
#include "fuzz_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = fuzzReply(data, size);
    readExpectingOnlyOwnErrors([&] {
        const QList<SalespersonEntity> entities =
            SalespersonReply::entities(entitySearchRows(reply));
        require(entities.size() <= 30);
        for (const SalespersonEntity& entity : entities) {
            require(!entity.code.isEmpty() && !entity.name.isEmpty());
        }
    });
    readExpectingOnlyOwnErrors([&] {
        const EntitySearchRows rows = backOfficeRows(reply);
        const QList<SalespersonAddress> addresses = SalespersonReply::addresses(rows);
        require(addresses.size() <= 30);
        for (const SalespersonAddress& address : addresses) {
            require(!address.code.isEmpty());
        }
        const QList<SalespersonLookup> lookups = SalespersonReply::lookups(
            rows, {QStringLiteral("Codigo")}, {QStringLiteral("Nome")}, 5);
        require(lookups.size() <= 5);
        for (const SalespersonLookup& lookup : lookups) {
            require(!lookup.code.isEmpty() && !lookup.label.isEmpty());
        }
    });
    require(SalespersonReply::closeSummary(reply).startsWith(u"Talão/Documento gerado"));
    SalespersonReply::firstResponseValue(reply);
    return 0;
}
