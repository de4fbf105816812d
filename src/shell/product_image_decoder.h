#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// Turns picture bytes from outside into an image without letting the picture
// decide how much memory the decode takes: the size in the header is checked
// before any pixel is decoded, the reader's allocations are capped, and big
// pictures are decoded straight to the size a tile can use.
class ProductImageDecoder {
  public:
    // 5000 x 5000; a header claiming more is refused unread.
    static constexpr qint64 kMaxSourcePixels = 25'000'000;
    // Longest side kept; far above a tile even on a 4K screen.
    static constexpr int kMaxSide = 1024;
    // Covers a full decode of the largest accepted picture at 4 bytes a pixel.
    static constexpr int kAllocationLimitMb = 128;

    // Nothing for bytes that are not a picture of an accepted raster format or
    // are too large; safe to call from any thread.
    static std::optional<QImage> decode(const QByteArray& bytes);
};
