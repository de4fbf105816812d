/*
 * Finds a field's value by any of a list of names, trying the listed spellings exactly before
 * their normalised forms. The constructors copy the map and build the index once; each query then
 * goes through exact first and the normalised names after it. Up to 64 fields, those names are
 * compared by a scan with matchesNormalized; beyond that, chains of equal normalised names are
 * followed, and both ways give the same fields in the same order. Fields with a blank value are
 * never matched, so a filled field under a later name can still be found.
 */
#include "client/pos_field_lookup.h"

#include "client/soap_payload.h"

#include <QSet>

#include <algorithm>

namespace {

bool isBlank(std::string_view text) {
    return SoapPayload::trimmed(text).empty();
}

}  // namespace

PosFieldLookup::PosFieldLookup(const PosFieldMap& fields) : m_fields(fields) {
    index(nullptr);
}

// nameHashes must hold one hash per field, blank ones included, in field order; the assertion
// checks only the number.
PosFieldLookup::PosFieldLookup(const PosFieldMap& fields, std::span<const size_t> nameHashes)
    : m_fields(fields) {
    Q_ASSERT(nameHashes.size() == size_t(fields.size()));
    index(nameHashes.data());
}

void PosFieldLookup::index(const size_t* nameHashes) {
    const qsizetype count = m_fields.size();
    // Normalising only drops or lower-cases bytes, so the raw lengths are an upper bound for the
    // whole buffer, including the full-length room appendNormalized takes before it shrinks the
    // result.
    size_t total = 0;
    for (qsizetype i = 0; i < count; ++i) {
        total += m_fields.slot(i).name.size();
    }
    // Reserved whole, so the views below stay valid while it fills.
    m_normalizedNames.reserve(total);
    m_byName.reserve(size_t(count));
    m_normalizedIndexed = count > kScannedFields;
    if (!m_normalizedIndexed) {
        for (qsizetype i = 0; i < count; ++i) {
            const PosFieldMap::Slot& field = m_fields.slot(i);
            if (!isBlank(field.value)) {
                m_byName.insert(nameHashes ? nameHashes[i] : FieldNameIndex::hash(field.name), i);
            }
        }
        return;
    }
    m_normalizedOf.resize(size_t(count));
    // Links the fields of one normalised name into a chain: with Total at 0, TOTAL at 3 and total
    // at 5, entry 0 holds 3, entry 3 holds 5 and entry 5 stays -1.
    m_nextSameName.assign(size_t(count), -1);
    m_byNormalizedName.reserve(size_t(count));
    // The last field of each normalised name met so far, by its first field.
    std::vector<qsizetype> last(size_t(count), -1);
    for (qsizetype i = 0; i < count; ++i) {
        const PosFieldMap::Slot& field = m_fields.slot(i);
        if (isBlank(field.value)) {
            continue;
        }
        // A map holds each name once.
        m_byName.insert(nameHashes ? nameHashes[i] : FieldNameIndex::hash(field.name), i);
        const size_t start = m_normalizedNames.size();
        appendNormalized(field.name, m_normalizedNames);
        const std::string_view name = std::string_view(m_normalizedNames).substr(start);
        m_normalizedOf[size_t(i)] = name;
        const size_t hash = FieldNameIndex::hash(name);
        const qsizetype first = m_byNormalizedName.find(
            hash, [&](qsizetype position) { return m_normalizedOf[size_t(position)] == name; });
        if (first == FieldNameIndex::kNone) {
            m_byNormalizedName.insert(hash, i);
            last[size_t(i)] = i;
        } else {
            // The chain's end is kept under its first field, so a new field is linked without
            // walking the chain, and field order holds.
            m_nextSameName[size_t(last[size_t(first)])] = i;
            last[size_t(first)] = i;
        }
    }
}

qsizetype PosFieldLookup::exact(std::string_view name, size_t hash) const {
    return m_byName.find(hash,
                         [&](qsizetype position) { return m_fields.slot(position).name == name; });
}

qsizetype PosFieldLookup::firstNormalized(std::string_view name, size_t hash) const {
    return m_byNormalizedName.find(
        hash, [&](qsizetype position) { return m_normalizedOf[size_t(position)] == name; });
}

// Compares while skipping: Num_Doc against numdoc passes over the underscore and ends with all 6
// characters used, while against num it fails at the D, and against numdocs it fails at the end
// with 6 of 7 used.
bool PosFieldLookup::normalizesTo(std::string_view name, std::string_view normalized) {
    size_t at = 0;
    for (const char c : name) {
        char kept = c;
        if (c >= 'A' && c <= 'Z') {
            kept = char(c - 'A' + 'a');
        } else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            continue;
        }
        if (at == normalized.size() || normalized[at] != kept) {
            return false;
        }
        ++at;
    }
    return at == normalized.size();
}

bool PosFieldLookup::matchesNormalized(qsizetype field, const PosFieldNames& names) const {
    const PosFieldMap::Slot& slot = m_fields.slot(field);
    for (const std::string& normalized : names.normalized()) {
        // The normalised forms are distinct, so a name can match only one of them and a blank
        // value settles the answer at once.
        if (normalizesTo(slot.name, normalized)) {
            return !isBlank(slot.value);
        }
    }
    return false;
}

std::optional<QString> PosFieldLookup::first(const PosFieldNames& names) const {
    qsizetype chosen = -1;
    for (size_t i = 0; i < names.names().size(); ++i) {
        if (chosen = exact(names.names()[i], names.hashes()[i]); chosen >= 0) {
            break;
        }
    }
    if (chosen < 0 && !m_normalizedIndexed) {
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            if (matchesNormalized(i, names)) {
                chosen = i;
                break;
            }
        }
    } else if (chosen < 0) {
        // Each form leads to its own first field, so the lowest position among them is the field
        // the scan above would have met first.
        for (size_t i = 0; i < names.normalized().size(); ++i) {
            const qsizetype found =
                firstNormalized(names.normalized()[i], names.normalizedHashes()[i]);
            if (found >= 0 && (chosen < 0 || found < chosen)) {
                chosen = found;
            }
        }
    }
    if (chosen < 0) {
        return std::nullopt;
    }
    return utf8ToQString(SoapPayload::trimmed(m_fields.slot(chosen).value));
}

QStringList PosFieldLookup::valuesFor(const PosFieldNames& names) const {
    QStringList values;
    for (size_t i = 0; i < names.names().size(); ++i) {
        if (const qsizetype index = exact(names.names()[i], names.hashes()[i]); index >= 0) {
            values.append(utf8ToQString(m_fields.slot(index).value));
        }
    }
    // A short list is searched; a long one, as a hostile reply may bring, hashed.
    constexpr qsizetype kLinearLimit = 16;
    QSet<QString> seen;
    const auto known = [&](const QString& value) {
        if (values.size() < kLinearLimit) {
            return values.contains(value);
        }
        // values holds at least 16 entries when the set is filled, so an empty set means it has
        // not been filled yet; from then on each value appended must go into it too.
        if (seen.isEmpty()) {
            seen = QSet<QString>(values.cbegin(), values.cend());
        }
        return seen.contains(value);
    };
    // Fields found by exact name also match in normalised form and come round again here; the
    // check on the value drops them.
    for (const qsizetype index : normalizedMatches(names)) {
        QString value = utf8ToQString(m_fields.slot(index).value);
        if (!known(value)) {
            if (!seen.isEmpty()) {
                seen.insert(value);
            }
            values.append(std::move(value));
        }
    }
    return values;
}

std::vector<qsizetype> PosFieldLookup::normalizedMatches(const PosFieldNames& names) const {
    std::vector<qsizetype> matching;
    if (!m_normalizedIndexed) {
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            if (matchesNormalized(i, names)) {
                matching.push_back(i);
            }
        }
        return matching;
    }
    for (size_t i = 0; i < names.normalized().size(); ++i) {
        for (qsizetype at = firstNormalized(names.normalized()[i], names.normalizedHashes()[i]);
             at >= 0; at = m_nextSameName[size_t(at)]) {
            matching.push_back(at);
        }
    }
    // The chains were joined form by form; each is in field order, but together they need not be.
    // No field appears twice, since each has one normalised name and the forms are distinct.
    std::sort(matching.begin(), matching.end());
    return matching;
}

QString PosFieldLookup::normalizedName(QStringView name) {
    QString result;
    result.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z') {
            result.append(QChar(u - u'A' + u'a'));
        } else if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            result.append(c);
        }
    }
    return result;
}

std::string PosFieldLookup::normalizedName(std::string_view name) {
    std::string result;
    result.reserve(name.size());
    appendNormalized(name, result);
    return result;
}

// Works on UTF-8 because every byte of a non-ASCII character falls outside the tested ranges:
// Cabeçalho becomes cabealho, not cabecalho.
void PosFieldLookup::appendNormalized(std::string_view name, std::string& result) {
    const size_t start = result.size();
    result.resize(start + name.size());
    char* out = result.data() + start;
    for (const char c : name) {
        if (c >= 'A' && c <= 'Z') {
            *out++ = char(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            *out++ = c;
        }
    }
    result.resize(size_t(out - result.data()));
}
