/*
 * Picks the single code that a scanning session yields, using a flag that makes later captures
 * return nothing.
 */
#include "sales/pos_barcode_scanner_state.h"

const BarcodeFormats& PosBarcodeScannerState::formats() {
    static const BarcodeFormats product{BarcodeFormat::Ean13,  BarcodeFormat::Ean8,
                                        BarcodeFormat::Code39, BarcodeFormat::Code128,
                                        BarcodeFormat::UpcA,   BarcodeFormat::UpcE};
    return product;
}

std::optional<QString> PosBarcodeScannerState::capture(const BarcodeCapture& capture) {
    if (m_handled) {
        return std::nullopt;
    }
    for (const ScannedBarcode& barcode : capture) {
        // A barcode without text counts as blank: texts of none, "  " and " 123 " in one capture
        // give "123".
        const QString code = barcode.text.value_or(QString()).trimmed();
        if (!code.isEmpty()) {
            m_handled = true;
            return code;
        }
    }
    return std::nullopt;
}
