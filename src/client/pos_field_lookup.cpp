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
    const qsizetype count = m_fields.size();
    size_t total = 0;
    for (qsizetype i = 0; i < count; ++i) {
        total += m_fields.slot(i).name.size();
    }
    // Reserved whole, so the views below stay valid while it fills.
    m_normalizedNames.reserve(total);
    m_byName.reserve(size_t(count));
    m_byNormalizedName.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const PosFieldMap::Slot& field = m_fields.slot(i);
        m_byName.push_back({field.name, i});
        const size_t start = m_normalizedNames.size();
        appendNormalized(field.name, m_normalizedNames);
        if (!isBlank(field.value)) {
            m_byNormalizedName.push_back({std::string_view(m_normalizedNames).substr(start), i});
        }
    }
    std::sort(m_byName.begin(), m_byName.end());
    std::sort(m_byNormalizedName.begin(), m_byNormalizedName.end());
}

qsizetype PosFieldLookup::exact(std::string_view name) const {
    const auto found = std::lower_bound(m_byName.cbegin(), m_byName.cend(), Entry{name, 0});
    if (found == m_byName.cend() || found->name != name ||
        isBlank(m_fields.slot(found->index).value)) {
        return -1;
    }
    return found->index;
}

std::span<const PosFieldLookup::Entry> PosFieldLookup::normalized(std::string_view name) const {
    const auto from =
        std::lower_bound(m_byNormalizedName.cbegin(), m_byNormalizedName.cend(), Entry{name, 0});
    auto to = from;
    while (to != m_byNormalizedName.cend() && to->name == name) {
        ++to;
    }
    return {from, to};
}

std::optional<QString> PosFieldLookup::first(const PosFieldNames& names) const {
    qsizetype chosen = -1;
    for (const std::string& name : names.names()) {
        if (chosen = exact(name); chosen >= 0) {
            break;
        }
    }
    if (chosen < 0) {
        for (const std::string& name : names.normalized()) {
            const std::span<const Entry> found = normalized(name);
            if (!found.empty() && (chosen < 0 || found.front().index < chosen)) {
                chosen = found.front().index;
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
    for (const std::string& name : names.names()) {
        if (const qsizetype index = exact(name); index >= 0) {
            values.append(utf8ToQString(m_fields.slot(index).value));
        }
    }
    std::vector<qsizetype> matching;
    for (const std::string& name : names.normalized()) {
        for (const Entry& entry : normalized(name)) {
            matching.push_back(entry.index);
        }
    }
    std::sort(matching.begin(), matching.end());
    // A short list is searched; a long one, as a hostile reply may bring, hashed.
    constexpr qsizetype kLinearLimit = 16;
    QSet<QString> seen;
    const auto known = [&](const QString& value) {
        if (values.size() < kLinearLimit) {
            return values.contains(value);
        }
        if (seen.isEmpty()) {
            seen = QSet<QString>(values.cbegin(), values.cend());
        }
        return seen.contains(value);
    };
    for (const qsizetype index : matching) {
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

void PosFieldLookup::appendNormalized(std::string_view name, std::string& result) {
    for (const char c : name) {
        if (c >= 'A' && c <= 'Z') {
            result.push_back(char(c - 'A' + 'a'));
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            result.push_back(c);
        }
    }
}
