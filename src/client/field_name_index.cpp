#include "client/field_name_index.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace {

// Eight characters at a time while the name is ASCII, both encodings packing
// them alike into one word; by UTF-16 unit past that, from the decoded name.
// The high bits are folded down at the end, as a small table uses the low ones.
constexpr size_t kSeed = 14695981039346656037ULL;
constexpr uint64_t kWordPrime = 0x9E3779B97F4A7C15ULL;
constexpr size_t kUnitPrime = 1099511628211ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

size_t folded(size_t hash) {
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    return hash ^ (hash >> 33);
}

size_t mixed(size_t hash, uint64_t word) {
    hash = (hash ^ word) * kWordPrime;
    return hash ^ (hash >> 29);
}

size_t unitHash(QStringView units) {
    size_t hash = kSeed;
    for (const QChar unit : units) {
        hash = (hash ^ unit.unicode()) * kUnitPrime;
    }
    return folded(hash ^ size_t(units.size()));
}

template <typename Unit>
uint64_t packed(const Unit* units, size_t count) {
    uint64_t word = 0;
    for (size_t i = 0; i < count; ++i) {
        word |= uint64_t(static_cast<std::make_unsigned_t<Unit>>(units[i])) << (8 * i);
    }
    return word;
}

// The same word as packed, a whole word read at once where the machine's byte
// order allows: a copy of a fixed size is one load, one of a variable size a call.
uint64_t packedBytes(const char* bytes, size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        if (count == 8) {
            uint64_t word = 0;
            std::memcpy(&word, bytes, 8);
            return word;
        }
    }
    return packed(bytes, count);
}

}  // namespace

size_t FieldNameIndex::hash(std::string_view utf8) {
    size_t hash = kSeed;
    for (size_t at = 0; at < utf8.size(); at += 8) {
        const uint64_t word = packedBytes(utf8.data() + at, std::min<size_t>(8, utf8.size() - at));
        if (word & kHighBits) {
            return unitHash(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
        }
        hash = mixed(hash, word);
    }
    return folded(hash ^ utf8.size());
}

size_t FieldNameIndex::hash(QStringView text) {
    const char16_t* const units = text.utf16();
    const size_t size = size_t(text.size());
    size_t hash = kSeed;
    for (size_t at = 0; at < size; at += 8) {
        const size_t count = std::min<size_t>(8, size - at);
        for (size_t i = 0; i < count; ++i) {
            if (units[at + i] >= 0x80) {
                return unitHash(text);
            }
        }
        hash = mixed(hash, packed(units + at, count));
    }
    return folded(hash ^ size);
}

void FieldNameIndex::reserve(size_t count) {
    if (count * 2 > m_slots.size()) {
        rehash(std::bit_ceil(count * 2));
    }
}

void FieldNameIndex::clear() {
    std::fill(m_slots.begin(), m_slots.end(), Slot{});
    m_count = 0;
}

void FieldNameIndex::insert(size_t hash, qsizetype position) {
    // At most half full, so that probes stay short.
    if ((m_count + 1) * 2 > m_slots.size()) {
        rehash(m_slots.empty() ? 32 : m_slots.size() * 2);
    }
    place({hash, position});
    ++m_count;
}

void FieldNameIndex::place(Slot slot) {
    const size_t mask = m_slots.size() - 1;
    size_t at = slot.hash & mask;
    while (m_slots[at].position != kNone) {
        at = (at + 1) & mask;
    }
    m_slots[at] = slot;
}

void FieldNameIndex::rehash(size_t size) {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(size, Slot{});
    for (const Slot& slot : old) {
        if (slot.position != kNone) {
            place(slot);
        }
    }
}
