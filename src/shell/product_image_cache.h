#pragma once

#include "shell/image_downloader.h"
#include "shell/image_store.h"
#include "shell/recent_images.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QPromise>
#include <QString>
#include <QUrl>

#include <memory>

// The process's article pictures, keyed by a scope (which server and company
// they belong to) and their address. The last kMemoryCapacity decoded pictures
// stay in memory, every fetched one in the image store for good; every caller
// asking for a picture while it loads shares that one load. Lives on the UI
// thread; store reads and decoding run on worker threads.
class ProductImageCache {
  public:
    static constexpr int kMemoryCapacity = 64;

    explicit ProductImageCache(std::shared_ptr<ImageStore> store);
    ProductImageCache(const ProductImageCache&) = delete;
    ProductImageCache& operator=(const ProductImageCache&) = delete;

    // Made at first use, on the UI thread, over createImageStore(); never destroyed.
    static ProductImageCache& shared();

    // Lower-case hex SHA-256 of the compact JSON array [scope, address].
    static QString keyFor(const QString& scope, const QString& address);

    // The decoded picture. Raises FormatException "URL de imagem inválida" at
    // once for an address that is not http(s) with a host and without user
    // information; StateError "Resposta de imagem inválida" for an answer that
    // is refused or is no usable picture; PlainException when the download
    // runs out of time or the network fails. A failed load leaves nothing
    // behind, so the next call tries again.
    QCoro::Task<QImage> load(QString scope, QString address);

  private:
    QFuture<QImage> startLoad(const QString& key, const QUrl& address);
    QCoro::Task<> settle(QString key, QUrl address, std::shared_ptr<QPromise<QImage>> promise);
    QCoro::Task<QImage> read(QString key, QUrl address);

    std::shared_ptr<ImageStore> m_store;
    ImageDownloader m_downloader;
    QHash<QString, QFuture<QImage>> m_pending;
    RecentImages m_memory{kMemoryCapacity};
};
