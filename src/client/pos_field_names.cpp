#include "client/pos_field_names.h"

#include "client/pos_field_lookup.h"

#include <algorithm>

PosFieldNames::PosFieldNames(std::span<const QStringView> names) {
    m_names.reserve(names.size());
    for (QStringView name : names) {
        m_names.push_back(name.toUtf8().toStdString());
        std::string normalized = PosFieldLookup::normalizedName(m_names.back());
        if (std::find(m_normalized.cbegin(), m_normalized.cend(), normalized) ==
            m_normalized.cend()) {
            m_normalized.push_back(std::move(normalized));
        }
    }
}
