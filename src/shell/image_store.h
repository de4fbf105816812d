#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Where fetched article pictures outlive the process, one entry per cache key.
// The cache calls it from worker threads, never twice at once for one key;
// a failing store raises StorageError.
class ImageStore {
  public:
    virtual ~ImageStore() = default;

    virtual std::optional<QByteArray> read(const QString& key) = 0;
    virtual void write(const QString& key, const QByteArray& bytes) = 0;
};

// The platform's store: files under the application's data directory.
std::unique_ptr<ImageStore> createImageStore();
