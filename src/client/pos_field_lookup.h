#pragma once

#include "client/field_name_index.h"
#include "client/pos_field_map.h"
#include "client/pos_field_names.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The tolerant lookup of a value that different servers name differently:
// listed names first, exactly and in list order; then any field whose name
// matches a listed one once both are reduced to lower-case letters and digits,
// in field order. The fields are indexed once, on their UTF-8 names as they
// stand and, past a few dozen fields, normalised, so each lookup costs a few
// probes (or a scan of a short list) and decodes only the value it gives.
class PosFieldLookup {
  public:
    explicit PosFieldLookup(const PosFieldMap& fields);
    // The same, given FieldNameIndex::hash of each field's name, in field order.
    PosFieldLookup(const PosFieldMap& fields, std::span<const size_t> nameHashes);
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
    // The first of those values, as UTF-8, that `accept` takes; none when it
    // takes none. Values are met in the same order, so the first taken is
    // the same, but none is decoded or collected.
    template <typename Accept>
    std::optional<std::string_view> firstAccepted(const PosFieldNames& names,
                                                  Accept&& accept) const {
        for (size_t i = 0; i < names.names().size(); ++i) {
            if (const qsizetype index = exact(names.names()[i], names.hashes()[i]); index >= 0) {
                if (const std::string_view value = m_fields.slot(index).value; accept(value)) {
                    return value;
                }
            }
        }
        // A value valuesFor leaves out repeats one met and refused already.
        for (const qsizetype index : normalizedMatches(names)) {
            if (const std::string_view value = m_fields.slot(index).value; accept(value)) {
                return value;
            }
        }
        return std::nullopt;
    }

    // The name with everything but A-Z, a-z and 0-9 removed, lower-cased.
    static QString normalizedName(QStringView name);
    // The same of a UTF-8 name: every byte of a character outside ASCII goes.
    static std::string normalizedName(std::string_view name);

  private:
    void index(const size_t* nameHashes);
    // The fields with a value under any of the normalised names, in field order.
    std::vector<qsizetype> normalizedMatches(const PosFieldNames& names) const;

    static void appendNormalized(std::string_view name, std::string& result);
    // Whether normalizedName(name) is `normalized`, without building it.
    static bool normalizesTo(std::string_view name, std::string_view normalized);
    // Whether the field has a non-blank value under one of the normalised names.
    bool matchesNormalized(qsizetype field, const PosFieldNames& names) const;

    // Up to this many fields, a lookup of normalised names scans them: cheaper
    // than indexing every name for the one or two lookups that get that far.
    static constexpr qsizetype kScannedFields = 64;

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
    // The normalised names below are filled only when this is set.
    bool m_normalizedIndexed = false;
    // By field: its normalised name, pointing into m_normalizedNames (empty
    // for a blank value), and the next field of that name with a value, or -1.
    std::vector<std::string_view> m_normalizedOf;
    std::vector<qsizetype> m_nextSameName;
    FieldNameIndex m_byNormalizedName;
};
