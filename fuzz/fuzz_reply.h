#pragma once

#include "foundation/pos_exception.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The fuzz input as the reply text a reader gets from the transport. Bytes
// that are not UTF-8 become replacement characters, as a decoded body would.
inline QString fuzzReply(const uint8_t* data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Runs a reader; the errors a reader is meant to raise are expected, anything
// else escapes to libFuzzer and counts as a finding.
template <typename Read>
void readExpectingOnlyOwnErrors(Read read) {
    try {
        read();
    } catch (const PosException&) {
    }
}

// A broken invariant is a finding: stop where it is seen.
inline void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}
