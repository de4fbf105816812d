#pragma once

#include <QList>

// The symbologies a camera scanner can be asked to read. Callers name the
// ones they accept; nothing else is ever reported.
enum class BarcodeFormat {
    Ean13,
    Ean8,
    Code39,
    Code128,
    UpcA,
    UpcE,
    QrCode,
};

using BarcodeFormats = QList<BarcodeFormat>;
