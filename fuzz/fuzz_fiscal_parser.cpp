// PosFiscalParser::parse, ::lines and ::issuedDocument on arbitrary replies,
// and the identity check on what the first gives.
#include "client/pos_fiscal_parser.h"
#include "fuzz_reply.h"

// Gives the same bytes to three readers, each in its own block, so that one reader's error ends
// only its own checks. The last block also holds two readers against each other.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readExpectingOnlyOwnErrors([&] {
        const PosFiscalData fiscal = PosFiscalParser::parse(fuzzReply(data, size));
        const bool issued = fiscal.hasFiscalIdentity();
        // An implication: a reply without identity passes whatever else it holds, while one with
        // identity must give at least one of the three.
        require(!issued || fiscal.number() || fiscal.atcud() || fiscal.qrData());
        require(fiscal.customerName() == fiscal.customerName().trimmed());
        require(!fiscal.date() || fiscal.date()->isValid());
    });
    readExpectingOnlyOwnErrors([&] {
        for (const LinhaPos& line : PosFiscalParser::lines(fuzzReply(data, size))) {
            require(!line.quantidade.isEmpty());
            // Either text may be missing, but not both.
            require(!line.referencia.isEmpty() || !line.descricao.isEmpty());
        }
    });
    readExpectingOnlyOwnErrors([&] {
        const PosIssuedDocument issued = PosFiscalParser::issuedDocument(fuzzReply(data, size));
        // The reply is parsed afresh here, so an error raised by parse also skips the line checks
        // below.
        require(issued.fiscal.hasFiscalIdentity() ==
                PosFiscalParser::parse(fuzzReply(data, size)).hasFiscalIdentity());
        for (const LinhaPos& line : issued.lines) {
            require(!line.quantidade.isEmpty());
        }
    });
    return 0;
}
