/*
 * Looks up the page number a printer gives a code table; names must match exactly, case included,
 * and an unknown one gives nullopt, which the generator refuses.
 */
#include "documents/esc_pos_profile.h"

#include <utility>

EscPosProfile::EscPosProfile(QHash<QString, int> codePages) : m_codePages(std::move(codePages)) {}

EscPosProfile EscPosProfile::defaultProfile() {
    return EscPosProfile({{QStringLiteral("PC437"), 0}, {QStringLiteral("CP1252"), 16}});
}

std::optional<int> EscPosProfile::codePage(const QString& codeTable) const {
    const auto it = m_codePages.constFind(codeTable);
    if (it == m_codePages.constEnd()) {
        return std::nullopt;
    }
    return *it;
}
