// The mail data reader on arbitrary replies: it returns a payload that passed
// its checks, with a usable port, or raises one of the system's own errors.
#include "client/pos_document_email_payload.h"
#include "fuzz_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readExpectingOnlyOwnErrors([&] {
        const PosDocumentEmailPayload payload =
            PosDocumentEmailPayload::fromSoapResponse(fuzzReply(data, size));
        require(!payload.smtpHost.isEmpty() && !payload.smtpPassword.isEmpty());
        require(payload.smtpPort >= 1 && payload.smtpPort <= 65535);
        require(payload.xmlFileName().endsWith(u".xml"));
        payload.subject();
    });
    return 0;
}
