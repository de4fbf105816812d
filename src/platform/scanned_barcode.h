#pragma once

#include "platform/barcode_format.h"

#include <QList>
#include <QString>

#include <optional>

// One barcode found in a camera frame; a symbol whose content could not be
// read as text has none.
struct ScannedBarcode {
    BarcodeFormat format = BarcodeFormat::Ean13;
    std::optional<QString> text;

    friend bool operator==(const ScannedBarcode&, const ScannedBarcode&) = default;
};

// What one frame showed, in the order the decoder found the symbols.
using BarcodeCapture = QList<ScannedBarcode>;
