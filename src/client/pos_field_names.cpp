/*
 * Prepares a list of alternative names for PosFieldLookup, with parallel hashes; the listed names
 * keep every spelling, while a normalised form such as atcud, from ATCUD and Atcud, is kept once.
 */
#include "client/pos_field_names.h"

#include "client/field_name_index.h"
#include "client/pos_field_lookup.h"

#include <algorithm>

PosFieldNames::PosFieldNames(std::span<const QStringView> names) {
    m_names.reserve(names.size());
    m_hashes.reserve(names.size());
    for (QStringView name : names) {
        m_names.push_back(name.toUtf8().toStdString());
        m_hashes.push_back(FieldNameIndex::hash(m_names.back()));
        std::string normalized = PosFieldLookup::normalizedName(m_names.back());
        if (std::find(m_normalized.cbegin(), m_normalized.cend(), normalized) ==
            m_normalized.cend()) {
            // Hashed before the move below takes the string's contents.
            m_normalizedHashes.push_back(FieldNameIndex::hash(normalized));
            m_normalized.push_back(std::move(normalized));
        }
    }
}
