/*
 * Draws a barcode as a camera might see it and packs a picture into the memory layouts of video
 * frames. ZXing encodes the text, the matrix becomes a grey image, and that is painted in the
 * middle of a gradient. The second step takes any picture: it always fills a BGRX frame first, and
 * an NV12 frame is then derived from that one.
 */
#include "support/barcode_pictures.h"

#include "platform/barcode_frame_decoder.h"
#include "platform/zxing_barcode_format.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>
#include <QVideoFrameFormat>

#include <cstring>

QImage barcodePicture(BarcodeFormat format, const QString& text, QSize frame) {
    const bool square = format == BarcodeFormat::QrCode;
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(zxingFormat(format))
            .setMargin(square ? 2 : 12)
            .encode(text.toStdString(), square ? 300 : 560, square ? 300 : 220);
    QImage symbol(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        uchar* line = symbol.scanLine(y);
        for (int x = 0; x < matrix.width(); ++x) {
            // Dark grey on light grey rather than pure black on white, so the symbol has less than
            // full contrast.
            line[x] = matrix.get(x, y) ? 30 : 235;
        }
    }
    QImage picture(frame, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient ground(0, 0, frame.width(), frame.height());
    ground.setColorAt(0, QColor(0x8d, 0x7b, 0x68));
    ground.setColorAt(1, QColor(0x5f, 0x55, 0x4a));
    painter.fillRect(picture.rect(), ground);
    // Centres the symbol: 300 by 300 in a 1280 by 720 frame lands at (490, 210).
    const QRect place(
        QPoint((frame.width() - symbol.width()) / 2, (frame.height() - symbol.height()) / 2),
        symbol.size());
    painter.fillRect(place.adjusted(-24, -24, 24, 24), QColor(0xee, 0xec, 0xe6));
    painter.drawImage(place, symbol);
    return picture;
}

QVideoFrame videoFrameOf(const QImage& picture, FrameFormat format) {
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    QVideoFrame bgrx(QVideoFrameFormat(pixels.size(), QVideoFrameFormat::Format_BGRX8888));
    bgrx.map(QVideoFrame::WriteOnly);
    // The two row strides may differ through padding, so each row is copied separately, at the
    // length both sides hold.
    const int rowBytes = std::min(int(pixels.bytesPerLine()), bgrx.bytesPerLine(0));
    for (int y = 0; y < pixels.height(); ++y) {
        std::memcpy(bgrx.bits(0) + qsizetype(y) * bgrx.bytesPerLine(0), pixels.constScanLine(y),
                    size_t(rowBytes));
    }
    bgrx.unmap();
    if (format == FrameFormat::Bgrx) {
        return bgrx;
    }
    // The luma plane is the scanner's own grey picture of the same pixels.
    const QImage grey = BarcodeFrameDecoder::greyPicture(bgrx);
    QVideoFrame frame(QVideoFrameFormat(grey.size(), QVideoFrameFormat::Format_NV12));
    frame.map(QVideoFrame::WriteOnly);
    for (int y = 0; y < grey.height(); ++y) {
        std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), grey.constScanLine(y),
                    size_t(grey.width()));
        if (y % 2 == 0) {
            // One chroma row serves two luma rows, so rows 0 and 1 share chroma row 0. The value
            // 128 is neutral, which leaves the picture grey.
            uchar* chroma = frame.bits(1) + qsizetype(y / 2) * frame.bytesPerLine(1);
            std::memset(chroma, 128, size_t(grey.width()));
        }
    }
    frame.unmap();
    return frame;
}
