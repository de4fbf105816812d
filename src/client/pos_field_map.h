#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTypeInfo>

#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text fields by name, in the order in which a reply first showed each name:
// one row of a reply, or every field of a document. Setting a name again
// replaces its value and keeps its place.
//
// Texts are kept as UTF-8 and made into QString only when read. The rows of a
// reply point into the parsed reply itself (PosRowTable), so reading 20 000
// rows costs no copy and no decoding of fields nobody reads.
class PosFieldMap {
  public:
    struct Field {
        QString name;
        QString value;
    };

    class const_iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Field;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = Field;

        const_iterator() = default;
        const_iterator(const PosFieldMap* map, qsizetype at) : m_map(map), m_at(at) {}
        Field operator*() const { return m_map->at(m_at); }
        const_iterator& operator++() {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++m_at;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.m_at == b.m_at;
        }

      private:
        const PosFieldMap* m_map = nullptr;
        qsizetype m_at = 0;
    };

    PosFieldMap() = default;
    PosFieldMap(std::initializer_list<Field> fields);

    void insert(QStringView name, QStringView value);

    bool contains(QStringView name) const { return indexOf(name) >= 0; }
    // The value under exactly this name; none when the name is absent, so an
    // element that was present but empty stays apart from a missing one.
    std::optional<QString> value(QStringView name) const;
    // The value under a name of exactly these UTF-8 bytes, as the map holds
    // it and valid while the map lives: for readers that decode only what they
    // keep. `place` is where to look first and becomes where the name was
    // found, since the rows of a reply mostly keep a name in one place.
    std::optional<std::string_view> valueUtf8(std::string_view name, qsizetype& place) const;

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    Field at(qsizetype index) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_count}; }
    QStringList names() const;

    friend bool operator==(const PosFieldMap& a, const PosFieldMap& b);

  private:
    friend class PosRowTable;
    friend class PosFieldLookup;

    struct Slot {
        std::string_view name;
        std::string_view value;
    };
    // The fields of one map, or of every row of a reply, and what keeps their
    // texts alive: the parsed reply they point into, and texts of their own.
    struct Storage {
        std::shared_ptr<const void> owner;
        std::deque<std::string> texts;
        std::vector<Slot> entries;
    };

    PosFieldMap(std::shared_ptr<Storage> storage, qsizetype first, qsizetype count);

    const Slot& slot(qsizetype index) const { return m_storage->entries[size_t(m_first + index)]; }
    qsizetype indexOf(QStringView name) const;
    // Makes the storage this map's own before it changes.
    void detach();
    void buildIndex();

    std::shared_ptr<Storage> m_storage;
    qsizetype m_first = 0;
    qsizetype m_count = 0;
    // Built once a map outgrows a short linear scan, so that a reply with
    // thousands of names in one element stays linear.
    QHash<QString, qsizetype> m_index;
};

Q_DECLARE_TYPEINFO(PosFieldMap, Q_RELOCATABLE_TYPE);
