/*
 * Pairs a list in order of use with a hash from key to list position, so lookups and evictions
 * need no walk through the list. Both must change together.
 */
#include "shell/recent_images.h"

RecentImages::RecentImages(int capacity) : m_capacity(capacity) {}

std::optional<QImage> RecentImages::find(const QString& key) {
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd()) {
        return std::nullopt;
    }
    // Splicing relinks the node without copying it, so the iterators in m_index stay valid.
    m_entries.splice(m_entries.end(), m_entries, *found);
    return (*found)->second;
}

void RecentImages::put(const QString& key, const QImage& image) {
    if (const auto found = m_index.constFind(key); found != m_index.constEnd()) {
        (*found)->second = image;
        m_entries.splice(m_entries.end(), m_entries, *found);
        return;
    }
    m_entries.emplace_back(key, image);
    m_index.insert(key, std::prev(m_entries.end()));
    while (m_index.size() > m_capacity) {
        // The key is read from the front entry, so this comes before the pop.
        m_index.remove(m_entries.front().first);
        m_entries.pop_front();
    }
}
