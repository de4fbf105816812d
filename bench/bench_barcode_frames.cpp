// 100 camera frames of 1280 x 720 showing product barcodes, read through the
// scanner's frame path (the frame made a grey picture, then decoded), against
// ZXing decoding the same pictures made grey beforehand. Prints both and the
// ratio, which should stay at 1.25 or below.
#include "fastest_in_turns.h"
#include "platform/barcode_frame_decoder.h"
#include "sales/pos_barcode_scanner_state.h"
#include "support/barcode_pictures.h"

#include <ZXing/ReadBarcode.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFrames = 100;
constexpr int kRounds = 5;

struct Sample {
    BarcodeFormat format;
    const char* text;
};

const Sample kSamples[] = {
    {BarcodeFormat::Ean13, "4006381333931"}, {BarcodeFormat::Ean8, "96385074"},
    {BarcodeFormat::Code39, "POS-123"},      {BarcodeFormat::Code128, "Loja 128/ab"},
    {BarcodeFormat::UpcA, "036000291452"},   {BarcodeFormat::UpcE, "01234565"},
};

ZXing::DecodeHints productHints() {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 |
                     ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::Code128 |
                     ZXing::BarcodeFormat::UPCA | ZXing::BarcodeFormat::UPCE);
    hints.setMaxNumberOfSymbols(1);
    return hints;
}

// Prints one comparison; true when every frame was read both ways.
bool compare(FrameFormat format, const char* name) {
    QList<QVideoFrame> frames;
    QList<QImage> greys;
    for (int i = 0; i < kFrames; ++i) {
        const Sample& sample = kSamples[i % std::size(kSamples)];
        const QImage picture = barcodePicture(sample.format, QString::fromLatin1(sample.text));
        frames.append(videoFrameOf(picture, format));
        greys.append(BarcodeFrameDecoder::greyPicture(frames.last()));
    }
    const BarcodeFormats& formats = PosBarcodeScannerState::formats();
    const ZXing::DecodeHints hints = productHints();

    int readPath = 0;
    int readDirect = 0;
    const auto [fastestPath, fastestDirect] = bench::fastestInTurns(
        kRounds,
        [&] {
            readPath = 0;
            for (const QVideoFrame& frame : frames) {
                readPath += !BarcodeFrameDecoder::decodeFrame(frame, formats).isEmpty();
            }
        },
        [&] {
            readDirect = 0;
            for (const QImage& grey : greys) {
                const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                            ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
                readDirect += !ZXing::ReadBarcodes(view, hints).empty();
            }
        });
    std::printf(
        "%d %s frames of 1280 x 720: frame path %.1f ms (%d read), ZXing on prepared pictures "
        "%.1f ms (%d read), ratio %.2f (at most 1.25)\n",
        kFrames, name, fastestPath / 1e6, readPath, fastestDirect / 1e6, readDirect,
        fastestPath / fastestDirect);
    return readPath == kFrames && readDirect == kFrames;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // NV12 is what cameras deliver; BGRX frames cost a weighting of every pixel more.
    const bool nv12 = compare(FrameFormat::Nv12, "NV12");
    const bool bgrx = compare(FrameFormat::Bgrx, "BGRX");
    return nv12 && bgrx ? 0 : 1;
}
