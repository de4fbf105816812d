// The readers of the strict contracts (the temporary entry, the command
// register, the partial close), of the sign-in and of the VIES answer on
// arbitrary replies: each confirms only what the request asked, or raises
// its own error.
#include "client/access_request.h"
#include "client/pos_command_service.h"
#include "client/pos_partial_close_contract.h"
#include "client/pos_temporary_service.h"
#include "client/vies_check_vat.h"
#include "fuzz_reply.h"

#include <initializer_list>

namespace {

const QString kComId = QStringLiteral("20240301123000123456");
const QString kTable = QStringLiteral("7");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = fuzzReply(data, size);
    for (const char* operation : {"Read", "Insert", "Commit"}) {
        readExpectingOnlyOwnErrors([&] {
            const PosTemporaryResult result = PosTemporaryService::parseResponse(
                reply, kComId, kTable, QString::fromLatin1(operation));
            require(result.operation() == QLatin1String(operation));
            require(result.lines().size() == result.rows().size());
        });
    }
    for (const char* operation : {"Read", "Register"}) {
        readExpectingOnlyOwnErrors([&] {
            PosCommandService::parseResponse(reply, kComId, kTable, QString::fromLatin1(operation));
        });
    }
    readExpectingOnlyOwnErrors([&] {
        const PosPartialCloseAck ack = PosPartialCloseContract::parseAck(reply, kComId);
        require(!ack.issuedTicket.isEmpty() && ack.rawResponse == reply);
    });
    readExpectingOnlyOwnErrors([&] { AccessRequest::readReply(reply, std::nullopt); });
    const EntityTaxIdResult vies = ViesCheckVat::readResponse(reply.toUtf8(), QStringLiteral("PT"),
                                                              QStringLiteral("501964843"));
    require(vies.status != EntityTaxIdStatus::empty);
    return 0;
}
