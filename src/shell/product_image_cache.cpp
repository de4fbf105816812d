/*
 * Answers a picture request from the first source that has it: memory, a load already running, the
 * image store, then the download. load() checks the address and joins or starts a load;
 * startLoad() registers the shared future, and settle() runs read() and publishes its outcome.
 * Pool jobs never touch m_memory or m_pending: they work on their own copies of the store pointer,
 * the key and the bytes.
 */
#include "shell/product_image_cache.h"

#include "foundation/ordered_json.h"
#include "foundation/pos_exception.h"
#include "shell/product_image_decoder.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <optional>

namespace {

using MaybeImage = std::optional<QImage>;

QUrl usableAddress(const QString& address) {
    const QUrl url(address);
    const bool web =
        url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!url.isValid() || !web || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        throw FormatException(QStringLiteral("URL de imagem inválida"));
    }
    return url;
}

// QPromise can only be moved, so a shared pointer lets the pool's job own it after this function
// returns. A job has to report failure as nullopt, since an exception is not passed on to the
// future.
QFuture<MaybeImage> offThread(std::function<MaybeImage()> job) {
    auto promise = std::make_shared<QPromise<MaybeImage>>();
    QFuture<MaybeImage> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, job = std::move(job)] {
        promise->addResult(job());
        promise->finish();
    });
    return future;
}

// The store's failures and unusable entries count as a miss.
MaybeImage storedPicture(ImageStore& store, const QString& key) {
    std::optional<QByteArray> bytes;
    try {
        bytes = store.read(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!bytes || bytes->isEmpty()) {
        return std::nullopt;
    }
    return ProductImageDecoder::decode(*bytes);
}

// Only a body that decodes is kept: a stored picture is never fetched again.
MaybeImage keptPicture(ImageStore& store, const QString& key, const QByteArray& body) {
    MaybeImage image = ProductImageDecoder::decode(body);
    if (image) {
        try {
            store.write(key, body);
        } catch (const std::exception&) {
            // Without the file the picture is simply fetched again next run.
        }
    }
    return image;
}

}  // namespace

ProductImageCache::ProductImageCache(std::shared_ptr<ImageStore> store)
    : m_store(std::move(store)) {}

ProductImageCache& ProductImageCache::shared() {
    // Left alive at exit: tearing down its network manager after the
    // application object would be too late.
    static ProductImageCache* const instance = new ProductImageCache(createImageStore());
    return *instance;
}

QString ProductImageCache::keyFor(const QString& scope, const QString& address) {
    // The quoting keeps the border between the two strings: scope "a" with address "b,c" and scope
    // "a,b" with address "c" hash different texts.
    const QByteArray json = '[' + encodeJsonString(scope) + ',' + encodeJsonString(address) + ']';
    return QString::fromLatin1(QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex());
}

QCoro::Task<QImage> ProductImageCache::load(QString scope, QString address) {
    const QUrl url = usableAddress(address);
    const QString key = keyFor(scope, address);
    if (MaybeImage hit = m_memory.find(key)) {
        co_return *hit;
    }
    QFuture<QImage> pending = m_pending.value(key);
    // Nothing suspends between this check and the insert in startLoad(), so two callers on the one
    // thread cannot both start a load for the same key.
    if (!m_pending.contains(key)) {
        pending = startLoad(key, url);
    }
    co_return co_await pending;
}

QFuture<QImage> ProductImageCache::startLoad(const QString& key, const QUrl& address) {
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    // Inserted before settle() starts: a QCoro task runs at once, and its removal of the key must
    // find the entry, or a finished load would stay pending.
    m_pending.insert(key, future);
    // Runs on its own; it settles the promise whatever happens.
    auto running = settle(key, address, promise);
    return future;
}

QCoro::Task<> ProductImageCache::settle(QString key, QUrl address,
                                        std::shared_ptr<QPromise<QImage>> promise) {
    std::exception_ptr failure;
    QImage image;
    try {
        image = co_await read(key, address);
    } catch (...) {
        failure = std::current_exception();
    }
    // Removed before the promise settles, so a caller that retries after a failure starts a new
    // load instead of joining this one. A good picture likewise reaches m_memory before the
    // waiting callers are answered.
    m_pending.remove(key);
    if (failure) {
        promise->setException(failure);
    } else {
        m_memory.put(key, image);
        promise->addResult(image);
    }
    promise->finish();
}

QCoro::Task<QImage> ProductImageCache::read(QString key, QUrl address) {
    // Each job is built into a named future first: GCC 12 can destroy a
    // temporary of a co_await expression twice.
    std::shared_ptr<ImageStore> store = m_store;
    const QFuture<MaybeImage> storedRead =
        offThread([store, key] { return storedPicture(*store, key); });
    if (MaybeImage stored = co_await storedRead) {
        co_return *stored;
    }
    const QByteArray body = co_await m_downloader.fetch(address);
    const QFuture<MaybeImage> decoding =
        offThread([store, key, body] { return keptPicture(*store, key, body); });
    MaybeImage fresh = co_await decoding;
    // Empty only when the body did not decode; a failed store write still yields the picture.
    if (!fresh) {
        throw StateError(QStringLiteral("Resposta de imagem inválida"));
    }
    co_return *fresh;
}
