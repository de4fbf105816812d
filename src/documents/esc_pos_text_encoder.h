#pragma once

#include <QByteArray>
#include <QString>

// Turns texts into the bytes a receipt printer prints. Failures are plain
// errors naming the character that cannot be printed.
class EscPosTextEncoder {
  public:
    // A printed text in Windows-1252, the code table the tickets select.
    // Control characters become blanks, so a text can never act as a command;
    // a few typographic marks print as their plain forms.
    static QByteArray printable(const QString& text);

    // Symbol data (a QR code's text), byte for byte in Latin-1: it travels with
    // its length, so nothing in it is read as a command.
    static QByteArray latin1(const QString& text);
};
