#pragma once

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A hash index from field names to the positions of the fields in a list the
// caller keeps: open addressing, one allocation, no node per name. A name
// hashes alike whether given as UTF-8 or as UTF-16, so names kept as UTF-8
// are found by a QString without converting either.
class FieldNameIndex {
  public:
    static constexpr qsizetype kNone = -1;

    // Equal for a UTF-8 name and its QString::fromUtf8; only a name outside
    // ASCII is decoded.
    static size_t hash(std::string_view utf8);
    static size_t hash(QStringView text);

    bool isEmpty() const { return m_count == 0; }
    // Room for this many names without growing.
    void reserve(size_t count);
    // No name stored, the room kept.
    void clear();

    // The position whose name `equals` accepts, among those stored under `hash`.
    template <typename Equals>
    qsizetype find(size_t hash, Equals&& equals) const {
        if (m_slots.empty()) {
            return kNone;
        }
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = m_slots[at];
            if (slot.position == kNone) {
                return kNone;
            }
            if (slot.hash == hash && equals(slot.position)) {
                return slot.position;
            }
        }
    }

    // A position whose name is not stored yet.
    void insert(size_t hash, qsizetype position);

  private:
    struct Slot {
        size_t hash = 0;
        qsizetype position = kNone;
    };

    void place(Slot slot);
    void rehash(size_t size);

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};
