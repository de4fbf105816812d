#pragma once

#include <QString>

// The names of the navigator's routes, the one place they are written.
namespace Routes {
inline const QString login = QStringLiteral("/login");
inline const QString config = QStringLiteral("/config");
inline const QString manual = QStringLiteral("/manual");
// The camera page that reads one product barcode and yields its text.
inline const QString barcodeScanner = QStringLiteral("/barcode-scanner");
}  // namespace Routes
