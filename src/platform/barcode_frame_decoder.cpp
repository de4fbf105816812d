/*
 * Turns a camera frame into a list of barcodes, off the caller's thread. An accepted frame is
 * posted to a worker object, reduced there to an 8-bit grey picture of bounded size, and given to
 * ZXing with the asked formats. The grey step reads the frame's mapped memory where the pixel
 * layout is known, with a row function picked for the processor, and otherwise lets Qt convert the
 * frame. An atomic flag, taken in offer() and released by the worker, keeps at most one frame in
 * work.
 */
#include "platform/barcode_frame_decoder.h"

#include "platform/zxing_barcode_format.h"

#include <ZXing/ReadBarcode.h>

#include <QMetaObject>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <array>
#include <bit>
#include <cstring>
#include <optional>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Goes back from ZXing's format to ours by converting each asked format and comparing, so a format
// that was not asked for gives none.
std::optional<BarcodeFormat> ownFormat(ZXing::BarcodeFormat format, const BarcodeFormats& asked) {
    for (const BarcodeFormat candidate : asked) {
        if (zxingFormat(candidate) == format) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Rec. 601 luma in integers, weights summing to 256, for the bytes of one
// 32-bit pixel in memory order (the weight of its unused byte is 0).
using PixelWeights = std::array<uchar, 4>;

// The weights sum to 256, so shifting right by 8 divides the sum back to a byte: white gives 255 x
// 256 = 65280, which is 255 again. The vector versions hand their leftover pixels to this loop and
// must give the same bytes.
void weighRowPlain(const uchar* in, uchar* out, int width, const PixelWeights& w) {
    for (int x = 0; x < width; ++x, in += 4) {
        out[x] = uchar((in[0] * w[0] + in[1] * w[1] + in[2] * w[2] + in[3] * w[3]) >> 8);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen or thirty-two pixels a step with the same integers as the plain
// loop. pmaddubsw multiplies unsigned by signed bytes, so the weights go first
// and the pixels are made signed by subtracting 128, which takes 128 x 256 off
// every sum: the pairs stay within 16 bits, and adding the 32768 back after
// the horizontal add gives the exact weighted sum.
__attribute__((target("ssse3"))) __m128i weighedPairs(const uchar* pixels, __m128i weights) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    // Flipping the top bit of a byte is the same as subtracting 128 once it is read as signed: 255
    // becomes 127 and 0 becomes -128.
    return _mm_maddubs_epi16(weights, _mm_xor_si128(bytes, _mm_set1_epi8(char(0x80))));
}

__attribute__((target("ssse3"))) void weighRowSsse3(const uchar* in, uchar* out, int width,
                                                    const PixelWeights& w) {
    // The four weights repeat in memory order across the register, so each weight meets its own
    // channel byte in every pixel.
    const __m128i weights = _mm_set1_epi32(int(std::bit_cast<quint32>(w)));
    const __m128i back = _mm_set1_epi16(short(0x8000));
    int x = 0;
    for (; x + 16 <= width; x += 16, in += 64) {
        // Each load covers four pixels and leaves two partial sums for each; the horizontal add
        // joins them into one sum per pixel, so low holds pixels 0 to 7 and high 8 to 15.
        const __m128i low =
            _mm_hadd_epi16(weighedPairs(in, weights), weighedPairs(in + 16, weights));
        const __m128i high =
            _mm_hadd_epi16(weighedPairs(in + 32, weights), weighedPairs(in + 48, weights));
        // The shift must be the logical one: after the add, white is 32512 + 32768 = 65280, which
        // an arithmetic shift would treat as negative and the pack would turn into 0.
        const __m128i luma = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(low, back), 8),
                                              _mm_srli_epi16(_mm_add_epi16(high, back), 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), luma);
    }
    // The last width % 16 pixels go through the plain loop. The loop above has already advanced
    // in, but not out, hence the offset on out alone.
    weighRowPlain(in, out + x, width - x, w);
}

__attribute__((target("avx2"))) __m256i weighedPairs(const uchar* pixels, __m256i weights) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
    return _mm256_maddubs_epi16(weights, _mm256_xor_si256(bytes, _mm256_set1_epi8(char(0x80))));
}

__attribute__((target("avx2"))) void weighRowAvx2(const uchar* in, uchar* out, int width,
                                                  const PixelWeights& w) {
    const __m256i weights = _mm256_set1_epi32(int(std::bit_cast<quint32>(w)));
    const __m256i back = _mm256_set1_epi16(short(0x8000));
    // The adds and the pack work within each 128-bit half: the 32-bit groups
    // of four pixels come out in the order 0 2 4 6 1 3 5 7.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int x = 0;
    for (; x + 32 <= width; x += 32, in += 128) {
        // With the lanes kept apart, low holds pixels 0-3, 8-11 in its lower half and 4-7, 12-15
        // in its upper half; high is laid out likewise for 16 to 31.
        const __m256i low =
            _mm256_hadd_epi16(weighedPairs(in, weights), weighedPairs(in + 32, weights));
        const __m256i high =
            _mm256_hadd_epi16(weighedPairs(in + 64, weights), weighedPairs(in + 96, weights));
        const __m256i luma =
            _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(low, back), 8),
                                _mm256_srli_epi16(_mm256_add_epi16(high, back), 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_permutevar8x32_epi32(luma, order));
    }
    weighRowPlain(in, out + x, width - x, w);
}
#endif

using RowWeigher = void (*)(const uchar*, uchar*, int, const PixelWeights&);

// Picks the widest version the processor can run. The choice is made at run time because the
// vector functions are compiled for instructions that not every x86 processor has; calling one
// without them would stop the program.
RowWeigher rowWeigher() {
#if defined(__x86_64__) || defined(__i386__)
    static const RowWeigher best = __builtin_cpu_supports("avx2")    ? &weighRowAvx2
                                   : __builtin_cpu_supports("ssse3") ? &weighRowSsse3
                                                                     : &weighRowPlain;
    return best;
#else
    return &weighRowPlain;
#endif
}

// Lays the three weights out in the byte order of the format, with 0 on the alpha or filler byte.
// None means that the pixels are not 32-bit RGB of a listed layout, and the caller must take
// another way.
std::optional<PixelWeights> rgbWeights(QVideoFrameFormat::PixelFormat format) {
    using F = QVideoFrameFormat;
    // These must keep summing to 256: a larger sum could overflow the 16-bit lanes and the final
    // byte, a smaller one would darken white.
    constexpr uchar r = 77;
    constexpr uchar g = 150;
    constexpr uchar b = 29;
    switch (format) {
        case F::Format_BGRA8888:
        case F::Format_BGRA8888_Premultiplied:
        case F::Format_BGRX8888:
            return PixelWeights{b, g, r, 0};
        case F::Format_RGBA8888:
        case F::Format_RGBX8888:
            return PixelWeights{r, g, b, 0};
        case F::Format_ARGB8888:
        case F::Format_ARGB8888_Premultiplied:
        case F::Format_XRGB8888:
            return PixelWeights{0, r, g, b};
        case F::Format_ABGR8888:
        case F::Format_XBGR8888:
            return PixelWeights{0, b, g, r};
        default:
            return std::nullopt;
    }
}

// Formats whose first plane is the 8-bit luma: the grey picture as it is.
bool lumaFirst(QVideoFrameFormat::PixelFormat format) {
    using F = QVideoFrameFormat;
    switch (format) {
        case F::Format_NV12:
        case F::Format_NV21:
        case F::Format_YUV420P:
        case F::Format_YUV422P:
        case F::Format_YV12:
        case F::Format_IMC1:
        case F::Format_IMC2:
        case F::Format_IMC3:
        case F::Format_IMC4:
        case F::Format_Y8:
            return true;
        default:
            return false;
    }
}

// The grey picture read straight from the frame's memory: its luma plane, or
// its 32-bit RGB pixels weighted; null for any other format.
QImage mappedGrey(const QVideoFrame& source) {
    // Mapping changes the frame object, so it is done on a copy of the handle and the caller's
    // const frame is left alone.
    QVideoFrame frame(source);
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const std::optional<PixelWeights> rgb = rgbWeights(format);
    // The format is tested first, so a frame that could not be read here anyway is never mapped.
    if ((!rgb && !lumaFirst(format)) || !frame.map(QVideoFrame::ReadOnly)) {
        return {};
    }
    const int width = frame.width();
    const int height = frame.height();
    QImage grey(width, height, QImage::Format_Grayscale8);
    const RowWeigher weigh = rowWeigher();
    const uchar* bits = frame.bits(0);
    const int stride = frame.bytesPerLine(0);
    for (int y = 0; y < height; ++y) {
        // Rows are found by the plane's stride, which may be larger than the visible width;
        // copying the plane in one block would then skew the picture.
        const uchar* in = bits + qsizetype(y) * stride;
        uchar* out = grey.scanLine(y);
        if (rgb) {
            weigh(in, out, width, *rgb);
        } else {
            std::memcpy(out, in, size_t(width));
        }
    }
    frame.unmap();
    return grey;
}

}  // namespace

// The worker has no parent because Qt does not move an object with a parent to another thread. It
// serves only as the address for calls into that thread, and is deleted there when the thread
// finishes.
BarcodeFrameDecoder::BarcodeFrameDecoder(BarcodeFormats formats, QObject* parent)
    : QObject(parent), m_formats(std::move(formats)), m_worker(new QObject) {
    m_thread.setObjectName(QStringLiteral("barcode decoder"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

BarcodeFrameDecoder::~BarcodeFrameDecoder() {
    // Waiting lets a frame being read finish before the members go, since the posted call uses
    // this object's formats, flag and signal.
    m_thread.quit();
    m_thread.wait();
}

bool BarcodeFrameDecoder::offer(const QVideoFrame& frame) {
    // The validity test comes first so that an invalid frame does not take the flag, which nothing
    // would then release. The exchange tests and sets in one step, so of two simultaneous offers
    // only one gets through.
    if (!frame.isValid() || m_busy.exchange(true)) {
        return false;
    }
    QMetaObject::invokeMethod(m_worker, [this, frame] {
        const BarcodeCapture capture = decodeFrame(frame, m_formats);
        // Cleared before the signal, so a receiver called directly from it can already offer the
        // next frame.
        m_busy = false;
        emit decoded(capture);
    });
    return true;
}

// Tries the mapped memory first and falls back to Qt's own conversion for other formats or when
// mapping fails. The result is null when that fails too.
QImage BarcodeFrameDecoder::greyPicture(const QVideoFrame& frame) {
    QImage grey = mappedGrey(frame);
    if (grey.isNull()) {
        grey = frame.toImage().convertToFormat(QImage::Format_Grayscale8);
    }
    if (grey.width() > kMaximumSide || grey.height() > kMaximumSide) {
        // Both sides shrink by the same factor: 1920 x 1080 becomes 1280 x 720. Smaller pictures
        // are not enlarged.
        grey = grey.scaled(kMaximumSide, kMaximumSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    return grey;
}

BarcodeCapture BarcodeFrameDecoder::decodeFrame(const QVideoFrame& frame,
                                                const BarcodeFormats& formats) {
    const QImage grey = greyPicture(frame);
    return grey.isNull() ? BarcodeCapture{} : decodeGrey(grey, formats);
}

BarcodeCapture BarcodeFrameDecoder::decodeGrey(const QImage& grey, const BarcodeFormats& formats) {
    ZXing::BarcodeFormats wanted;
    for (const BarcodeFormat format : formats) {
        wanted |= zxingFormat(format);
    }
    BarcodeCapture capture;
    // An empty set would mean every format to ZXing, not none. The format test matters because the
    // view below reads one byte for each pixel.
    if (wanted.empty() || grey.format() != QImage::Format_Grayscale8) {
        return capture;
    }
    // The view only points into the picture's memory, so grey must outlive the read. The row
    // length is passed because QImage pads rows to four bytes: a width of 1278 takes 1280.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(wanted);
    // ZXing 1.4 fails an internal assertion when it merges the rows of several
    // linear symbols of one frame; the first symbol is all a scan needs.
    hints.setMaxNumberOfSymbols(1);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        const std::optional<BarcodeFormat> format = ownFormat(result.format(), formats);
        if (!result.isValid() || !format) {
            continue;
        }
        const std::string text = result.text();
        // A symbol read without text is still reported, with no text rather than an empty one.
        capture.append(
            {*format, text.empty() ? std::nullopt : std::optional(QString::fromStdString(text))});
    }
    return capture;
}
