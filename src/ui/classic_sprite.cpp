/*
 * Loads sprite pictures from the resources and hands out frames cut from them and scaled to device
 * pixels. Sprites of one file name share a single Data, held in a static table, so the source and
 * the kept frames serve all of them. frame() and stretched() both end in deviceFrame(), which cuts
 * and scales only when the frame is not already kept.
 */
#include "ui/classic_sprite.h"

#include <QHash>
#include <QImage>

namespace {

// Index, frame count and device size packed into one key.
using FrameKey = quint64;

// Keys stay distinct only while index and frame count fit in 8 bits each and width and height in
// 24.
FrameKey keyOf(int index, int frames, QSize device) {
    return (quint64(index & 0xff) << 56) | (quint64(frames & 0xff) << 48) |
           (quint64(device.width() & 0xffffff) << 24) | quint64(device.height() & 0xffffff);
}

// A window dragged through many sizes would otherwise keep every one of them.
constexpr qsizetype kKeptFrames = 24;

}  // namespace

struct ClassicSprite::Data {
    QImage source;
    QHash<FrameKey, QPixmap> frames;
};

ClassicSprite::ClassicSprite(std::shared_ptr<Data> data) : m_data(std::move(data)) {}

ClassicSprite ClassicSprite::named(const QString& fileName) {
    static QHash<QString, std::shared_ptr<Data>> loaded;
    std::shared_ptr<Data>& data = loaded[fileName];
    // An unreadable picture leaves its entry in the table with a null source, so it is not tried
    // again.
    if (!data) {
        data = std::make_shared<Data>();
        data->source = QImage(QStringLiteral(":/assets/classic/") + fileName)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return ClassicSprite(data);
}

bool ClassicSprite::isNull() const {
    return m_data->source.isNull();
}

QPixmap ClassicSprite::frame(int index, int frames, QSize size, qreal devicePixelRatio) const {
    return deviceFrame(index, frames, (QSizeF(size) * devicePixelRatio).toSize(), devicePixelRatio);
}

QPixmap ClassicSprite::stretched(QSize device, qreal devicePixelRatio) const {
    return deviceFrame(0, 1, device, devicePixelRatio);
}

QPixmap ClassicSprite::deviceFrame(int index, int frames, QSize device,
                                   qreal devicePixelRatio) const {
    if (isNull() || frames < 1 || index < 0 || index >= frames || device.isEmpty()) {
        return {};
    }
    const FrameKey key = keyOf(index, frames, device);
    if (const auto kept = m_data->frames.constFind(key); kept != m_data->frames.constEnd()) {
        return *kept;
    }
    // Cut before scaling, so smoothing never bleeds a neighbouring frame in.
    const QImage& source = m_data->source;
    // Taking both edges from the full height leaves no gap: 100 rows in 3 frames split at 33 and
    // 66, and the last frame gets 34.
    const int top = source.height() * index / frames;
    const int bottom = source.height() * (index + 1) / frames;
    QPixmap pixmap =
        QPixmap::fromImage(source.copy(0, top, source.width(), bottom - top)
                               .scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    if (m_data->frames.size() >= kKeptFrames) {
        // Pixmaps already handed out stay valid, as QPixmap shares its data by reference count.
        m_data->frames.clear();
    }
    m_data->frames.insert(key, pixmap);
    return pixmap;
}
