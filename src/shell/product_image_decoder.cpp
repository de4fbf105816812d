/*
 * Runs its checks from cheap to costly: the format, then the size the reader reports, and only
 * then the pixels. A failure at any step gives nullopt, so callers need no exception handling for
 * a bad picture.
 */
#include "shell/product_image_decoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QSize>

#include <algorithm>
#include <array>

namespace {

// Raster formats only: vector formats such as SVG can reference local files
// and cost unbounded work to render.
constexpr std::array kAcceptedFormats = {"png", "jpeg", "jpg", "gif", "bmp", "webp"};

bool isAcceptedFormat(const QByteArray& format) {
    return std::any_of(kAcceptedFormats.begin(), kAcceptedFormats.end(),
                       [&format](const char* accepted) { return format == accepted; });
}

// The reader's limit is process-wide: lower it once, never raise it.
void capReaderAllocations() {
    // A local static is initialised once, even when several workers arrive together.
    static const bool capped = [] {
        const int current = QImageReader::allocationLimit();
        // Zero means no limit in Qt, so it is replaced too; a lower limit already set, such as 64,
        // stays.
        if (current == 0 || current > ProductImageDecoder::kAllocationLimitMb) {
            QImageReader::setAllocationLimit(ProductImageDecoder::kAllocationLimitMb);
        }
        return true;
    }();
    Q_UNUSED(capped);
}

QSize boundedSize(const QSize& source) {
    const int side = ProductImageDecoder::kMaxSide;
    if (source.width() <= side && source.height() <= side) {
        return source;
    }
    const QSize scaled = source.scaled(side, side, Qt::KeepAspectRatio);
    // Thin pictures would round down to nothing: 20000 x 5 scales to 1024 x 0 and becomes 1024 x
    // 1.
    return {std::max(1, scaled.width()), std::max(1, scaled.height())};
}

}  // namespace

std::optional<QImage> ProductImageDecoder::decode(const QByteArray& bytes) {
    capReaderAllocations();
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!isAcceptedFormat(reader.format())) {
        return std::nullopt;
    }
    const QSize size = reader.size();
    // Multiplied as qint64 because 60000 x 60000 does not fit an int.
    if (size.isEmpty() || qint64(size.width()) * size.height() > kMaxSourcePixels) {
        return std::nullopt;
    }
    const QSize target = boundedSize(size);
    if (target != size) {
        reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}
