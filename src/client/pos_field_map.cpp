/*
 * Keeps named texts as a window of slots into storage that several maps may share, and decodes
 * them on reading. Copies and rows share one storage until insert, which first calls detach to
 * give the map storage of its own. Positions are counted from the window's start, in the index as
 * well. indexOf finds a name by a scan up to 64 fields and through the hash beyond that.
 */
#include "client/pos_field_map.h"

#include "foundation/xml_tree.h"

namespace {

// Rows have a handful of fields, a closed document a few dozen: scanning them
// beats decoding every name into a hash that few lookups would use.
constexpr qsizetype kLinearLimit = 64;

QString decoded(std::string_view utf8) {
    return utf8ToQString(utf8);
}

}  // namespace

PosFieldMap::PosFieldMap(std::initializer_list<Field> fields) {
    for (const Field& field : fields) {
        insert(field.name, field.value);
    }
}

// The names in the window must be distinct, which is not checked here: for a repeated name a scan
// would find the first and the index the last.
PosFieldMap::PosFieldMap(std::shared_ptr<Storage> storage, qsizetype first, qsizetype count)
    : m_storage(std::move(storage)), m_first(first), m_count(count) {
    if (m_count > kLinearLimit) {
        buildIndex();
    }
}

void PosFieldMap::insert(QStringView name, QStringView value) {
    detach();
    // A deque does not move its elements when it grows at the end, so the views in the slots stay
    // valid. A replaced value's text stays there as long as the storage lives.
    const std::string_view valueText = m_storage->texts.emplace_back(value.toUtf8().toStdString());
    const qsizetype index = indexOf(name);
    if (index >= 0) {
        m_storage->entries[size_t(index)].value = valueText;
        return;
    }
    const std::string_view nameText = m_storage->texts.emplace_back(name.toUtf8().toStdString());
    m_storage->entries.push_back({nameText, valueText});
    ++m_count;
    if (!m_index.isEmpty()) {
        m_index.insert(name.toString(), m_count - 1);
    } else if (m_count > kLinearLimit) {
        buildIndex();
    }
}

std::optional<QString> PosFieldMap::value(QStringView name) const {
    const qsizetype index = indexOf(name);
    if (index < 0) {
        return std::nullopt;
    }
    return decoded(slot(index).value);
}

std::optional<std::string_view> PosFieldMap::valueUtf8(std::string_view name,
                                                       qsizetype& place) const {
    // A map holds each name once, so the place looked at first cannot change
    // which field is found.
    if (place >= 0 && place < m_count && slot(place).name == name) {
        return slot(place).value;
    }
    // A wrong or outdated place costs only this scan, and a name not found leaves it as it was.
    for (qsizetype i = 0; i < m_count; ++i) {
        if (slot(i).name == name) {
            place = i;
            return slot(i).value;
        }
    }
    return std::nullopt;
}

PosFieldMap::Field PosFieldMap::at(qsizetype index) const {
    const Slot& field = slot(index);
    return {decoded(field.name), decoded(field.value)};
}

QStringList PosFieldMap::names() const {
    QStringList result;
    result.reserve(m_count);
    for (qsizetype i = 0; i < m_count; ++i) {
        result.append(decoded(slot(i).name));
    }
    return result;
}

bool operator==(const PosFieldMap& a, const PosFieldMap& b) {
    if (a.m_count != b.m_count) {
        return false;
    }
    for (qsizetype i = 0; i < a.m_count; ++i) {
        if (a.slot(i).name != b.slot(i).name || a.slot(i).value != b.slot(i).value) {
            return false;
        }
    }
    return true;
}

qsizetype PosFieldMap::indexOf(QStringView name) const {
    if (!m_index.isEmpty()) {
        return m_index.value(name.toString(), -1);
    }
    // An empty map may have no storage at all, so slot(0) must not be touched for it.
    const Slot* const entries = m_count > 0 ? &slot(0) : nullptr;
    for (qsizetype i = 0; i < m_count; ++i) {
        if (utf8Equals(entries[i].name, name)) {
            return i;
        }
    }
    return -1;
}

void PosFieldMap::detach() {
    // Being the only user is not enough: a row's window may cover only part of the entries, and
    // storage with an owner points into texts it does not hold itself. A new map has no storage
    // yet and goes on with nothing to copy.
    const bool whole = m_storage && m_first == 0 && m_count == qsizetype(m_storage->entries.size());
    if (whole && !m_storage->owner && m_storage.use_count() == 1) {
        return;
    }
    auto own = std::make_shared<Storage>();
    own->entries.reserve(size_t(m_count));
    for (qsizetype i = 0; i < m_count; ++i) {
        const Slot& field = slot(i);
        const std::string_view name = own->texts.emplace_back(field.name);
        const std::string_view value = own->texts.emplace_back(field.value);
        own->entries.push_back({name, value});
    }
    // The old storage must last until here, as the loop reads from it. Order and count are
    // unchanged, so m_index stays right.
    m_storage = std::move(own);
    m_first = 0;
}

void PosFieldMap::buildIndex() {
    m_index.reserve(m_count * 2);
    for (qsizetype i = 0; i < m_count; ++i) {
        m_index.insert(decoded(slot(i).name), i);
    }
}
