#pragma once

#include "client/field_name_index.h"
#include "client/pos_field_map.h"
#include "client/pos_field_names.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The tolerant lookup of a value that different servers name differently:
// listed names first, exactly and in list order; then any field whose name
// matches a listed one once both are reduced to lower-case letters and digits,
// in field order. The fields are indexed once, on their UTF-8 names as they
// stand and normalised, so each lookup costs a few probes and decodes only
// the value it gives.
class PosFieldLookup {
  public:
    explicit PosFieldLookup(const PosFieldMap& fields);
    // The index points into the lookup's own names.
    PosFieldLookup(const PosFieldLookup&) = delete;
    PosFieldLookup& operator=(const PosFieldLookup&) = delete;
    PosFieldLookup(PosFieldLookup&&) = delete;
    PosFieldLookup& operator=(PosFieldLookup&&) = delete;

    // The first non-blank value, trimmed; none when no name carries one.
    std::optional<QString> first(const PosFieldNames& names) const;
    // Every non-blank value, untrimmed: those under exact names in list order
    // (a value may repeat), then those of matching names in field order that
    // are not in the list yet.
    QStringList valuesFor(const PosFieldNames& names) const;

    // The name with everything but A-Z, a-z and 0-9 removed, lower-cased.
    static QString normalizedName(QStringView name);
    // The same of a UTF-8 name: every byte of a character outside ASCII goes.
    static std::string normalizedName(std::string_view name);

  private:
    static void appendNormalized(std::string_view name, std::string& result);

    // The field with a non-blank value under exactly this name, or -1.
    qsizetype exact(std::string_view name, size_t hash) const;
    // The first field with a non-blank value under this normalised name, or
    // -1; m_nextSameName leads on to the others, in field order.
    qsizetype firstNormalized(std::string_view name, size_t hash) const;

    PosFieldMap m_fields;
    // Every normalised name, one after another.
    std::string m_normalizedNames;
    // The fields with a non-blank value, by name.
    FieldNameIndex m_byName;
    // By field: its normalised name, pointing into m_normalizedNames (empty
    // for a blank value), and the next field of that name with a value, or -1.
    std::vector<std::string_view> m_normalizedOf;
    std::vector<qsizetype> m_nextSameName;
    FieldNameIndex m_byNormalizedName;
};
