#pragma once

#include <QString>

#include <optional>

// The page arithmetic of a fixed grid: when the list is longer than the
// grid, slots 0 and 1 become page keys and each page shows slots - 2 items.
// The stored page is any integer; it is read modulo the page count, so -1
// is the last page. Made afresh for every drawing of a grid.
class ClassicPagination {
  public:
    // A grid of fewer than three slots has no room for its page keys: refused
    // with std::invalid_argument, as is a negative count.
    ClassicPagination(int count, int slotCount, int page);

    int count() const { return m_count; }
    int slotCount() const { return m_slots; }
    bool paged() const { return m_count > m_slots; }
    int capacity() const;
    int pages() const;
    int page() const;
    int next() const;
    int previous() const;
    // The list index shown in a slot; none for a page key or past the end.
    std::optional<int> item(int slot) const;
    // "< Pag n" for the backward key, "Pag n >" for the forward one, n being
    // the 1-based page the key leads to.
    QString label(bool forward) const;

  private:
    int m_count;
    int m_slots;
    int m_page;
};
