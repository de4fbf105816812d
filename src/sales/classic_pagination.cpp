/*
 * Maps the slots of a fixed grid to list indexes. paged() decides whether two slots go to the page
 * keys; capacity(), pages() and page() build on that in turn, and item() and label() read the
 * result. Nothing is cached, so each call computes from the three constructor values.
 */
#include "sales/classic_pagination.h"

#include <stdexcept>

namespace {

constexpr int kPageKeys = 2;

// C++'s % keeps the sign of a negative dividend; a page must not.
int wrapped(long long value, int modulus) {
    const long long rest = value % modulus;
    return int(rest < 0 ? rest + modulus : rest);
}

}  // namespace

ClassicPagination::ClassicPagination(int count, int slotCount, int page)
    : m_count(count), m_slots(slotCount), m_page(page) {
    // Keeps capacity() at 1 or more, so pages() never divides by zero.
    if (slotCount <= kPageKeys) {
        throw std::invalid_argument("ClassicPagination needs more than two slots");
    }
    if (count < 0) {
        throw std::invalid_argument("ClassicPagination needs a count of zero or more");
    }
}

int ClassicPagination::capacity() const {
    return paged() ? m_slots - kPageKeys : m_slots;
}

int ClassicPagination::pages() const {
    if (m_count == 0) {
        return 1;
    }
    return (m_count + capacity() - 1) / capacity();
}

int ClassicPagination::page() const {
    return wrapped(m_page, pages());
}

int ClassicPagination::next() const {
    return wrapped(page() + 1LL, pages());
}

int ClassicPagination::previous() const {
    return wrapped(page() - 1LL, pages());
}

std::optional<int> ClassicPagination::item(int slot) const {
    if (slot < 0 || slot >= m_slots || (paged() && slot < kPageKeys)) {
        return std::nullopt;
    }
    // With 25 items in 12 slots a page holds 10: on page 2, slot 6 gives 6 + 20 - 2 = 24, the last
    // item, and slot 7 stays empty.
    const long long index =
        slot + static_cast<long long>(page()) * capacity() - (paged() ? kPageKeys : 0);
    if (index >= m_count) {
        return std::nullopt;
    }
    return int(index);
}

QString ClassicPagination::label(bool forward) const {
    return forward ? QStringLiteral("Pag %1 >").arg(next() + 1)
                   : QStringLiteral("< Pag %1").arg(previous() + 1);
}
