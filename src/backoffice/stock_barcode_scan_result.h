#pragma once

#include <QString>

// One barcode read on the stock barcode page: the trimmed code, never empty,
// and the quantity typed on the page when it was read.
struct StockBarcodeScanResult {
    QString code{};
    QString quantity{};

    friend bool operator==(const StockBarcodeScanResult&, const StockBarcodeScanResult&) = default;
};
