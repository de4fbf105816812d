/*
 * Decodes the logo, ahead of time if asked, and keeps it for later calls. prepare and image share
 * one future without a lock, so both belong on the same thread.
 */
#include "shell/login_logo.h"

#include <QImageReader>

#include <future>
#include <optional>

namespace {

QImage decode() {
    // Read as PNG without guessing, which would load every image plugin to
    // ask each.
    QImageReader reader(QStringLiteral(":/assets/logo.png"), QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    const QSize full = reader.size();
    // A picture of 400 x 200 is read as 224 x 112; without a known height the division is skipped.
    if (full.height() > 0) {
        constexpr int kHeight = 2 * 56;
        reader.setScaledSize(QSize(full.width() * kHeight / full.height(), kHeight));
    }
    return reader.read();
}

std::future<QImage>& prepared() {
    static std::future<QImage> future;
    return future;
}

}  // namespace

void LoginLogo::prepare() {
    if (!prepared().valid()) {
        prepared() = std::async(std::launch::async, decode);
    }
}

QImage LoginLogo::image() {
    static std::optional<QImage> decoded;
    if (prepared().valid()) {
        // get leaves the future invalid, so the next call falls through to the kept image.
        decoded = prepared().get();
    }
    if (!decoded) {
        decoded = decode();
    }
    return *decoded;
}
