#include "support/qr_image_reader.h"

#include <QPainter>

#include <algorithm>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace {

QImage greyPaper(const QImage& image) {
    // Transparent ground reads as paper.
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        painter.drawImage(0, 0, image);
    }
    return paper.convertToFormat(QImage::Format_Grayscale8);
}

ZXing::Result decode(const QImage& grey) {
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    return ZXing::ReadBarcode(view, hints);
}

bool dark(const QImage& grey, int x, int y) {
    return grey.valid(x, y) && qGray(grey.pixel(x, y)) < 128;
}

}  // namespace

QString readQrCode(const QImage& image) {
    return readQrSymbol(image).text;
}

QrSymbol readQrSymbol(const QImage& image) {
    const QImage grey = greyPaper(image);
    // A dense symbol printed at two dots a module is read once each dot is
    // a few pixels wide; the picture is only enlarged, and its measures
    // taken back in dots.
    ZXing::Result result;
    int scale = 1;
    for (; scale <= 3; ++scale) {
        result = decode(scale == 1 ? grey
                                   : grey.scaled(grey.size() * scale, Qt::IgnoreAspectRatio,
                                                 Qt::FastTransformation));
        if (result.isValid()) {
            break;
        }
    }
    if (!result.isValid()) {
        return {};
    }
    // The reader places the symbol to within a module or so; along the rows
    // it covers, nothing else is drawn beside it, and its dark modules end
    // where the finder patterns' outer rings do: the dark pixels of those
    // rows give its edges exactly.
    QRect found;
    for (const ZXing::PointI& corner : result.position()) {
        found |= QRect(corner.x / scale, corner.y / scale, 1, 1);
    }
    const int slack = found.width() / 10 + 2;
    int left = grey.width();
    int right = -1;
    for (int y = std::max(0, found.top()); y <= std::min(grey.height() - 1, found.bottom()); ++y) {
        for (int x = std::max(0, found.left() - slack);
             x <= std::min(grey.width() - 1, found.right() + slack); ++x) {
            if (dark(grey, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {QString::fromStdString(result.text()), left, right < left ? 0 : right - left + 1};
}
