#pragma once

#include <QByteArray>

// QR codes, encoded by libqrencode in a module of its own (pos_qr.so) loaded
// the first time a code is made: a document with a code is drawn long after
// the start, and most screens never draw one. Without the module no text can
// be encoded, and the reason is logged.
namespace QrEncoder {

// Error correction, from the least to the most.
enum class Level { l, m, q, h };

// A code's modules row by row, one byte each, dark where the byte is 1.
struct Symbol {
    int width = 0;
    QByteArray modules;

    bool isEmpty() const { return width == 0; }
    bool dark(int x, int y) const { return modules.at(qsizetype(y) * width + x) != 0; }
};

// The code of the data as 8-bit bytes in the smallest version that holds it;
// empty when no version can (the data is too long).
Symbol encode(const QByteArray& data, Level level);

}  // namespace QrEncoder
