// The grey picture the scanner decodes: every 32-bit pixel order weighted the
// same way, whatever width, so that no pixel of a row's tail is left out.
#include "platform/barcode_frame_decoder.h"

#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <array>
#include <cstring>

namespace {

using F = QVideoFrameFormat;

// Where red, green and blue stand in each pixel's four bytes.
struct Order {
    int red;
    int green;
    int blue;
};

// Every byte value in every channel over the frame, in no regular pattern.
uchar byteAt(int x, int y, int channel) {
    // The result wraps to one byte: x 1, y 1, channel 2 gives 37 + 101 + 118 + 1 = 257, which is
    // 1. Channels lie 59 apart, so the four bytes of a pixel always differ and a swapped channel
    // shows.
    return uchar((x * 37 + y * 101 + channel * 59 + (x * y) % 7) & 0xff);
}

}  // namespace

Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)

class TstBarcodeFrameDecoder : public QObject {
    Q_OBJECT

  private slots:
    // The red, green and blue columns are byte offsets within a pixel: in BGRX blue comes first,
    // so red is 2, while in XRGB byte 0 is the unused one and red is 1.
    void weighsEveryPixelOrder_data() {
        QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::addColumn<int>("width");
        QTest::newRow("BGRX") << F::Format_BGRX8888 << 2 << 1 << 0 << 1280;
        // 333 is odd, so steps of 8 pixels leave 5 over and steps of 16 leave 13.
        QTest::newRow("BGRA, a row's tail") << F::Format_BGRA8888 << 2 << 1 << 0 << 333;
        QTest::newRow("RGBX, narrower than a step") << F::Format_RGBX8888 << 0 << 1 << 2 << 7;
        QTest::newRow("XRGB") << F::Format_XRGB8888 << 1 << 2 << 3 << 95;
        QTest::newRow("XBGR") << F::Format_XBGR8888 << 3 << 2 << 1 << 64;
    }
    void weighsEveryPixelOrder() {
        QFETCH(QVideoFrameFormat::PixelFormat, format);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QFETCH(int, width);
        constexpr int kHeight = 19;
        QVideoFrame frame(QVideoFrameFormat(QSize(width, kHeight), format));
        QVERIFY(frame.map(QVideoFrame::WriteOnly));
        for (int y = 0; y < kHeight; ++y) {
            // A row may be padded beyond its pixels, so its start comes from the frame's own line
            // length and not from width * 4.
            uchar* row = frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0);
            // Here x counts bytes, not pixels: byte 9 is channel 1 of pixel 2.
            for (int x = 0; x < width * 4; ++x) {
                row[x] = byteAt(x / 4, y, x % 4);
            }
        }
        // The write mapping has to end before the decoder reads the frame.
        frame.unmap();

        const QImage grey = BarcodeFrameDecoder::greyPicture(frame);
        QCOMPARE(grey.format(), QImage::Format_Grayscale8);
        QCOMPARE(grey.size(), QSize(width, kHeight));
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < width; ++x) {
                // The weights add up to 256, so the shift by 8 divides by their sum and rounds
                // down: white, 255 in each channel, stays 255.
                const int expected = (byteAt(x, y, red) * 77 + byteAt(x, y, green) * 150 +
                                      byteAt(x, y, blue) * 29) >>
                                     8;
                // Compared by hand so that a failure says which pixel is wrong; QFAIL returns at
                // the first one.
                if (grey.constScanLine(y)[x] != expected) {
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(grey.constScanLine(y)[x])
                                         .arg(expected)));
                }
            }
        }
    }

    // NV12 already holds brightness in its first plane, one byte a pixel, so the grey picture must
    // repeat those bytes unweighted.
    void keepsTheLumaPlane() {
        QVideoFrame frame(QVideoFrameFormat(QSize(40, 6), F::Format_NV12));
        QVERIFY(frame.map(QVideoFrame::WriteOnly));
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 40; ++x) {
                frame.bits(0)[qsizetype(y) * frame.bytesPerLine(0) + x] = byteAt(x, y, 0);
            }
        }
        // The colour plane has half the rows, 3 for a height of 6, and 128 is its neutral value.
        std::memset(frame.bits(1), 128, size_t(frame.bytesPerLine(1)) * 3);
        frame.unmap();
        const QImage grey = BarcodeFrameDecoder::greyPicture(frame);
        QCOMPARE(grey.size(), QSize(40, 6));
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 40; ++x) {
                QCOMPARE(grey.constScanLine(y)[x], byteAt(x, y, 0));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstBarcodeFrameDecoder)
#include "tst_barcode_frame_decoder.moc"
