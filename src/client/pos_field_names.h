#pragma once

#include <QStringView>

#include <concepts>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// The names under which different servers write one value, with their
// normalised forms (PosFieldLookup::normalizedName) worked out once: a reader
// keeps its lists as statics and looks them up for every reply.
class PosFieldNames {
  public:
    PosFieldNames(std::span<const QStringView> names);
    PosFieldNames(std::initializer_list<QStringView> names)
        : PosFieldNames(std::span<const QStringView>(names.begin(), names.size())) {}
    template <typename Names>
    requires std::convertible_to<const Names&, std::span<const QStringView>> PosFieldNames(
        const Names& names)
        : PosFieldNames(std::span<const QStringView>(names)) {}

    // As listed, in UTF-8.
    const std::vector<std::string>& names() const { return m_names; }
    // FieldNameIndex::hash of each listed name.
    const std::vector<size_t>& hashes() const { return m_hashes; }
    // Normalised, each form once, in list order.
    const std::vector<std::string>& normalized() const { return m_normalized; }
    const std::vector<size_t>& normalizedHashes() const { return m_normalizedHashes; }

  private:
    std::vector<std::string> m_names;
    std::vector<size_t> m_hashes;
    std::vector<std::string> m_normalized;
    std::vector<size_t> m_normalizedHashes;
};
