#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The stored names of a settings enumeration. Each enumeration specialises
// EnumNames with `values`: its values with their names, in declaration order.
template <typename E>
struct EnumNames;

// The stored name of a value.
template <typename E>
QString valueName(E value) {
    for (const auto& [candidate, name] : EnumNames<E>::values) {
        if (candidate == value) {
            return QString::fromUtf16(name);
        }
    }
    return {};
}

// The value whose name equals the text; nothing for any other text.
template <typename E>
std::optional<E> enumFromName(QStringView text, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    for (const auto& [value, name] : EnumNames<E>::values) {
        if (text.compare(QStringView(name), cs) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

// Every value in declaration order.
template <typename E>
QList<E> enumValues() {
    QList<E> values;
    for (const auto& entry : EnumNames<E>::values) {
        values.append(entry.first);
    }
    return values;
}
