#pragma once

#include <QImage>
#include <QString>

// The text of the one QR code a picture shows, read as a phone would;
// "" when none can be read.
QString readQrCode(const QImage& image);

// The one QR code a picture shows, read as a phone would, and the pixels its
// modules span across the picture (the quiet zone aside), exactly; an empty
// text and no span when none can be read.
struct QrSymbol {
    QString text;
    int left = 0;
    int width = 0;
};
QrSymbol readQrSymbol(const QImage& image);
