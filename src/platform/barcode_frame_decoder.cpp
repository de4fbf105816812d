#include "platform/barcode_frame_decoder.h"

#include <ZXing/ReadBarcode.h>

#include <QMetaObject>
#include <QVideoFrame>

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
    QImage picture = frame.toImage();
    if (picture.isNull()) {
        return {};
    }
    if (picture.width() > kMaximumSide || picture.height() > kMaximumSide) {
        picture = picture.scaled(kMaximumSide, kMaximumSide, Qt::KeepAspectRatio,
                                 Qt::FastTransformation);
    }
    return picture.convertToFormat(QImage::Format_Grayscale8);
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
        capture.append({*format, text.empty() ? std::nullopt
                                              : std::optional(QString::fromStdString(text))});
    }
    return capture;
}
