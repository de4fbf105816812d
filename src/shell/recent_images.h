#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>
#include <optional>
#include <utility>

// The pictures used last, at most `capacity` of them; the one used longest
// ago goes first when a new one comes in.
class RecentImages {
  public:
    explicit RecentImages(int capacity);

    // A hit becomes the most recent entry.
    std::optional<QImage> find(const QString& key);
    void put(const QString& key, const QImage& image);

  private:
    using Entries = std::list<std::pair<QString, QImage>>;  // least recent first

    int m_capacity;
    Entries m_entries;
    QHash<QString, Entries::iterator> m_index;
};
