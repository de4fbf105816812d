#include "support/qr_image_reader.h"

#include <QPainter>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

QString readQrCode(const QImage& image) {
    // Transparent ground reads as paper.
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        painter.drawImage(0, 0, image);
    }
    const QImage grey = paper.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        return QString();
    }
    return QString::fromStdString(result.text());
}
