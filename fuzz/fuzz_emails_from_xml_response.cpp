// The address search on arbitrary replies: it never fails, and every address
// it gives is valid and appears once, ignoring case.
#include "client/email_address.h"
#include "client/emails_from_xml_response.h"
#include "fuzz_reply.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList addresses = emailsFromXmlResponse(fuzzReply(data, size));
    QSet<QString> seen;
    for (const QString& address : addresses) {
        require(isValidEmailAddress(address) && address == address.trimmed());
        require(!seen.contains(address.toLower()));
        seen.insert(address.toLower());
    }
    return 0;
}
