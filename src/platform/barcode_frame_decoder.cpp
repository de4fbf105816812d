#include "platform/barcode_frame_decoder.h"

#include <ZXing/ReadBarcode.h>

#include <QMetaObject>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>

namespace {

ZXing::BarcodeFormat zxingFormat(BarcodeFormat format) {
    switch (format) {
        case BarcodeFormat::Ean13:
            return ZXing::BarcodeFormat::EAN13;
        case BarcodeFormat::Ean8:
            return ZXing::BarcodeFormat::EAN8;
        case BarcodeFormat::Code39:
            return ZXing::BarcodeFormat::Code39;
        case BarcodeFormat::Code128:
            return ZXing::BarcodeFormat::Code128;
        case BarcodeFormat::UpcA:
            return ZXing::BarcodeFormat::UPCA;
        case BarcodeFormat::UpcE:
            return ZXing::BarcodeFormat::UPCE;
        case BarcodeFormat::QrCode:
            return ZXing::BarcodeFormat::QRCode;
    }
    return ZXing::BarcodeFormat::None;
}

std::optional<BarcodeFormat> ownFormat(ZXing::BarcodeFormat format, const BarcodeFormats& asked) {
    for (const BarcodeFormat candidate : asked) {
        if (zxingFormat(candidate) == format) {
            return candidate;
        }
    }
    return std::nullopt;
}

// One row of 32-bit pixels with red, green and blue at the given bytes, as
// Rec. 601 luma in integers; fixed offsets let the compiler vectorise it.
template <int Red, int Green, int Blue>
void weighRow(const uchar* in, uchar* out, int width) {
    for (int x = 0; x < width; ++x, in += 4) {
        out[x] = uchar((in[Red] * 77 + in[Green] * 150 + in[Blue] * 29) >> 8);
    }
}

using RowWeigher = void (*)(const uchar*, uchar*, int);

RowWeigher rgbWeigher(QVideoFrameFormat::PixelFormat format) {
    using F = QVideoFrameFormat;
    switch (format) {
        case F::Format_BGRA8888:
        case F::Format_BGRA8888_Premultiplied:
        case F::Format_BGRX8888:
            return &weighRow<2, 1, 0>;
        case F::Format_RGBA8888:
        case F::Format_RGBX8888:
            return &weighRow<0, 1, 2>;
        case F::Format_ARGB8888:
        case F::Format_ARGB8888_Premultiplied:
        case F::Format_XRGB8888:
            return &weighRow<1, 2, 3>;
        case F::Format_ABGR8888:
        case F::Format_XBGR8888:
            return &weighRow<3, 2, 1>;
        default:
            return nullptr;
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
    QVideoFrame frame(source);
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const RowWeigher rgb = rgbWeigher(format);
    if ((!rgb && !lumaFirst(format)) || !frame.map(QVideoFrame::ReadOnly)) {
        return {};
    }
    const int width = frame.width();
    const int height = frame.height();
    QImage grey(width, height, QImage::Format_Grayscale8);
    const uchar* bits = frame.bits(0);
    const int stride = frame.bytesPerLine(0);
    for (int y = 0; y < height; ++y) {
        const uchar* in = bits + qsizetype(y) * stride;
        uchar* out = grey.scanLine(y);
        if (rgb) {
            rgb(in, out, width);
        } else {
            std::memcpy(out, in, size_t(width));
        }
    }
    frame.unmap();
    return grey;
}

}  // namespace

BarcodeFrameDecoder::BarcodeFrameDecoder(BarcodeFormats formats, QObject* parent)
    : QObject(parent), m_formats(std::move(formats)), m_worker(new QObject) {
    m_thread.setObjectName(QStringLiteral("barcode decoder"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

BarcodeFrameDecoder::~BarcodeFrameDecoder() {
    m_thread.quit();
    m_thread.wait();
}

bool BarcodeFrameDecoder::offer(const QVideoFrame& frame) {
    if (!frame.isValid() || m_busy.exchange(true)) {
        return false;
    }
    QMetaObject::invokeMethod(m_worker, [this, frame] {
        const BarcodeCapture capture = decodeFrame(frame, m_formats);
        m_busy = false;
        emit decoded(capture);
    });
    return true;
}

QImage BarcodeFrameDecoder::greyPicture(const QVideoFrame& frame) {
    QImage grey = mappedGrey(frame);
    if (grey.isNull()) {
        grey = frame.toImage().convertToFormat(QImage::Format_Grayscale8);
    }
    if (grey.width() > kMaximumSide || grey.height() > kMaximumSide) {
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
    if (wanted.empty() || grey.format() != QImage::Format_Grayscale8) {
        return capture;
    }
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
        capture.append(
            {*format, text.empty() ? std::nullopt : std::optional(QString::fromStdString(text))});
    }
    return capture;
}
