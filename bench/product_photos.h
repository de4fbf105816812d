#pragma once

// The article pictures the benchmarks of the picture cache and the sales
// canvas serve: a server's scope, an address per article and a photo of
// typical size.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

namespace bench {

inline const QString kPhotoScope = QStringLiteral("https://servidor.example/pos|01");

inline QString photoAddress(int index) {
    return QStringLiteral("https://imagens.example/artigo-%1.jpg").arg(index);
}

// A product photo of typical size: 320 x 240 JPEG with some detail.
inline QByteArray photo(int index) {
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int wave = (x * x + y * (y + index)) / 64 + (x ^ y);
            line[x] = qRgb((wave + index * 40) & 0xff, (wave * 3) & 0xff, (x + y + index) & 0xff);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

}  // namespace bench
