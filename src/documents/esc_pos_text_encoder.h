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

    // Symbol data (a QR code's text) in Latin-1, with no typographic marks
    // replaced. Control characters become blanks here too: the data travels
    // with its length, but a printer that reads real-time commands as they
    // arrive (DLE DC4 pulses the cash drawer) acts on them wherever they stand.
    static QByteArray latin1(const QString& text);
};
