#pragma once

#include "shell/image_store.h"

#include <QString>

// Pictures as files named by their key in "pos_product_images_v1" under a data
// directory. The directory is made again at every access, so a folder removed
// while running comes back; a write replaces the file atomically.
class FileImageStore final : public ImageStore {
  public:
    explicit FileImageStore(QString dataDirectory);

    std::optional<QByteArray> read(const QString& key) override;
    void write(const QString& key, const QByteArray& bytes) override;

    QString directory() const;

  private:
    QString fileFor(const QString& key) const;

    QString m_dataDirectory;
};
