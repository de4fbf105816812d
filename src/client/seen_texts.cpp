/*
 * Tells new texts from repeats, searching a list of up to 16 and a hash beyond that.
 */
#include "client/seen_texts.h"

bool SeenTexts::insert(std::string_view text) {
    constexpr size_t kListed = 16;
    if (m_hashed.empty()) {
        for (const std::string_view seen : m_listed) {
            if (seen == text) {
                return false;
            }
        }
        if (m_listed.size() < kListed) {
            m_listed.push_back(text);
            return true;
        }
        // The 17th distinct text copies the 16 listed ones into the hash, which alone is searched
        // from then on.
        m_hashed.insert(m_listed.cbegin(), m_listed.cend());
    }
    return m_hashed.insert(text).second;
}
