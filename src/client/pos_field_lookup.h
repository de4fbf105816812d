#pragma once

#include "client/pos_field_map.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

// The tolerant lookup of a value that different servers name differently:
// listed names first, exactly and in list order; then any field whose name
// matches a listed one once both are reduced to lower-case letters and digits,
// in field order.
class PosFieldLookup {
  public:
    explicit PosFieldLookup(const PosFieldMap& fields);

    // The first non-blank value, trimmed; none when no name carries one.
    std::optional<QString> first(std::span<const QStringView> names) const;
    // Every non-blank value, untrimmed: those under exact names in list order
    // (a value may repeat), then those of matching names in field order that
    // are not in the list yet.
    QStringList valuesFor(std::span<const QStringView> names) const;

    // The name with everything but A-Z, a-z and 0-9 removed, lower-cased.
    static QString normalizedName(QStringView name);

  private:
    PosFieldMap m_fields;
    QList<PosFieldMap::Field> m_decoded;
    QStringList m_normalizedFieldNames;
};
