#include "client/pos_field_lookup.h"

#include <QSet>

namespace {

bool isBlank(QStringView text) {
    return text.trimmed().isEmpty();
}

QStringList normalizedNames(std::span<const QStringView> names) {
    QStringList result;
    result.reserve(qsizetype(names.size()));
    for (QStringView name : names) {
        result.append(PosFieldLookup::normalizedName(name));
    }
    return result;
}

}  // namespace

PosFieldLookup::PosFieldLookup(const PosFieldMap& fields) : m_fields(fields) {
    m_decoded.reserve(fields.size());
    m_normalizedFieldNames.reserve(fields.size());
    for (PosFieldMap::Field field : fields) {
        m_normalizedFieldNames.append(normalizedName(field.name));
        m_decoded.append(std::move(field));
    }
}

std::optional<QString> PosFieldLookup::first(std::span<const QStringView> names) const {
    for (QStringView name : names) {
        const std::optional<QString> value = m_fields.value(name);
        if (value && !isBlank(*value)) {
            return value->trimmed();
        }
    }
    const QStringList wanted = normalizedNames(names);
    for (qsizetype i = 0; i < m_decoded.size(); ++i) {
        const QString& value = m_decoded[i].value;
        if (!isBlank(value) && wanted.contains(m_normalizedFieldNames[i])) {
            return value.trimmed();
        }
    }
    return std::nullopt;
}

QStringList PosFieldLookup::valuesFor(std::span<const QStringView> names) const {
    QStringList values;
    for (QStringView name : names) {
        const std::optional<QString> value = m_fields.value(name);
        if (value && !isBlank(*value)) {
            values.append(*value);
        }
    }
    QSet<QString> seen(values.cbegin(), values.cend());
    const QStringList wanted = normalizedNames(names);
    for (qsizetype i = 0; i < m_decoded.size(); ++i) {
        const QString& value = m_decoded[i].value;
        if (!isBlank(value) && wanted.contains(m_normalizedFieldNames[i]) &&
            !seen.contains(value)) {
            seen.insert(value);
            values.append(value);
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
