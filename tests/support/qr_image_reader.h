#pragma once

#include <QImage>
#include <QString>

// The text of the one QR code a picture shows, read as a phone would;
// "" when none can be read.
QString readQrCode(const QImage& image);
