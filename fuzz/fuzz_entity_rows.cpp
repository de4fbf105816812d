// The delivery address, entity register and customer VAT readers on
// arbitrary replies: the addresses never fail, keep their limit and have a
// text; a register row always has a field, each text trimmed; a customer by
// VAT number has no name.
#include "client/delivery_addresses.h"
#include "client/entity_register_rows.h"
#include "client/entity_vat_numbers.h"
#include "fuzz_reply.h"

#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = fuzzReply(data, size);
    const QList<ClassicDeliveryAddress> addresses = parseDeliveryAddresses(reply);
    require(addresses.size() <= 30);
    for (const ClassicDeliveryAddress& address : addresses) {
        require(!address.text.trimmed().isEmpty());
    }
    for (const bool entitiesOnly : {true, false}) {
        readExpectingOnlyOwnErrors([&] {
            for (const PosFieldMap& row : entityRegisterRows(reply, entitiesOnly)) {
                require(!row.isEmpty());
                for (const PosFieldMap::Field& field : row) {
                    require(field.value == field.value.trimmed());
                }
            }
        });
    }
    readExpectingOnlyOwnErrors([&] {
        for (const PosEntitySearchResult& entity : entityVatNumbers(reply)) {
            require(entity.name.isEmpty() && entity.code == entity.code.trimmed());
        }
    });
    return 0;
}
