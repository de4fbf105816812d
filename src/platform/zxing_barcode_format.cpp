/*
 * Translates the application's barcode formats into ZXing's, one for one.
 */
#include "platform/zxing_barcode_format.h"

ZXing::BarcodeFormat zxingFormat(BarcodeFormat format) {
    // Without a default case a compiler can warn when a new format is not handled here; a value
    // outside the listed ones ends as None.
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
