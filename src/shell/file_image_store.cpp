/*
 * Keeps each picture as one file whose name is its key. Both read and write get their path from
 * fileFor, which checks the key and makes the folder before a file is touched, so a malformed key
 * raises ArgumentError and a folder that cannot be made StorageError in either direction.
 */
#include "shell/file_image_store.h"

#include "platform/preference_store.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// Keys come from the cache as 64 lower-case hex digits; anything else could
// name a file outside the folder.
bool isStoreKey(const QString& key) {
    if (key.size() != 64) {
        return false;
    }
    for (const QChar c : key) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hexLetter = c >= QLatin1Char('a') && c <= QLatin1Char('f');
        if (!digit && !hexLetter) {
            return false;
        }
    }
    return true;
}

}  // namespace

FileImageStore::FileImageStore(QString dataDirectory) : m_dataDirectory(std::move(dataDirectory)) {}

QString FileImageStore::directory() const {
    return m_dataDirectory + QStringLiteral("/pos_product_images_v1");
}

QString FileImageStore::fileFor(const QString& key) const {
    if (!isStoreKey(key)) {
        throw ArgumentError(QStringLiteral("Chave de imagem inválida"), QStringLiteral("key"));
    }
    // Without a data directory the folder would land at the file system's root.
    if (m_dataDirectory.isEmpty() || !QDir().mkpath(directory())) {
        throw StorageError(QStringLiteral("Não foi possível criar a pasta das imagens"));
    }
    return directory() + QLatin1Char('/') + key;
}

std::optional<QByteArray> FileImageStore::read(const QString& key) {
    QFile file(fileFor(key));
    // A picture not stored yet is no failure: the caller gets nothing instead of an exception.
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw StorageError(QStringLiteral("Não foi possível ler a imagem guardada"));
    }
    QByteArray bytes = file.readAll();
    // readAll returns what it got even when it fails midway, so only the error state tells a cut
    // picture from a whole one.
    if (file.error() != QFileDevice::NoError) {
        throw StorageError(QStringLiteral("Não foi possível ler a imagem guardada"));
    }
    return bytes;
}

void FileImageStore::write(const QString& key, const QByteArray& bytes) {
    QSaveFile file(fileFor(key));
    // The checks run in this order so that a short write throws before commit; the earlier picture
    // then stays in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw StorageError(QStringLiteral("Não foi possível guardar a imagem"));
    }
}
