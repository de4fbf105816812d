#include "client/pos_row_table.h"

#include "client/field_name_index.h"

namespace {

// Past this many fields a row finds its repeated names through a hash.
constexpr size_t kLinearLimit = 16;

// A field of a real reply takes 30 to 60 bytes of markup. Room for one field
// every 32 bytes spares regrowing the table while a large reply is read; room
// that is never written costs address space, not memory.
constexpr size_t kBytesPerField = 32;

}  // namespace

PosRowTable::PosRowTable(std::shared_ptr<const void> owner, size_t textBytes)
    : m_storage(std::make_shared<PosFieldMap::Storage>()) {
    m_storage->owner = std::move(owner);
    m_storage->entries.reserve(textBytes / kBytesPerField);
}

std::string_view PosRowTable::keep(std::string text) {
    return m_storage->texts.emplace_back(std::move(text));
}

void PosRowTable::addRow(std::span<const Field> fields) {
    std::vector<PosFieldMap::Slot>& entries = m_storage->entries;
    const size_t first = entries.size();
    FieldNameIndex seen;
    if (fields.size() > kLinearLimit) {
        seen.reserve(fields.size());
    }
    for (const Field& field : fields) {
        size_t earlier = entries.size();
        if (fields.size() <= kLinearLimit) {
            for (size_t i = first; i < entries.size(); ++i) {
                if (entries[i].name == field.name) {
                    earlier = i;
                    break;
                }
            }
        } else {
            const size_t hash = FieldNameIndex::hash(field.name);
            const qsizetype found = seen.find(hash, [&](qsizetype position) {
                return entries[size_t(position)].name == field.name;
            });
            if (found != FieldNameIndex::kNone) {
                earlier = size_t(found);
            } else {
                seen.insert(hash, qsizetype(entries.size()));
            }
        }
        if (earlier < entries.size()) {
            entries[earlier].value = field.value;
        } else {
            entries.push_back({field.name, field.value});
        }
    }
    m_rows.push_back({qsizetype(first), qsizetype(entries.size() - first)});
}

void PosRowTable::addDistinctRow(std::span<const Field> fields) {
    std::vector<PosFieldMap::Slot>& entries = m_storage->entries;
    const size_t first = entries.size();
    entries.reserve(first + fields.size());
    for (const Field& field : fields) {
        entries.push_back({field.name, field.value});
    }
    m_rows.push_back({qsizetype(first), qsizetype(fields.size())});
}

QList<PosFieldMap> PosRowTable::takeRows() {
    QList<PosFieldMap> rows;
    rows.reserve(qsizetype(m_rows.size()));
    for (const Row& row : m_rows) {
        rows.append(PosFieldMap(m_storage, row.first, row.count));
    }
    m_rows.clear();
    return rows;
}
