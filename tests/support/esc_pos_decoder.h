#pragma once

#include "documents/esc_pos_style.h"
#include "settings/printer_paper_size.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A run of text printed in one font and weight, at a dot position.
struct PrintedSpan {
    int x = 0;
    QString text{};
    EscPosFont font = EscPosFont::a;
    bool bold = false;
    bool doubleHeight = false;
};

// One thing the paper shows, top to bottom: a line of text (an empty one is
// a fed line), a QR code or the cut.
struct PrintedLine {
    enum class Kind { text, qrCode, cut };
    Kind kind = Kind::text;
    EscPosAlign align = EscPosAlign::left;
    // In position order; x already placed by the line's justification.
    QList<PrintedSpan> spans{};
    QByteArray qrData{};
    int qrModuleSize = 0;
    // 0 = L, 1 = M, 2 = Q, 3 = H.
    int qrLevel = 0;

    // The spans' texts in order, a blank between two that do not touch.
    QString text() const;
    bool isEmptyText() const { return kind == Kind::text && spans.isEmpty(); }
};

// Plays a command stream as a receipt printer would, from its state after
// power-on (font A, left, normal size, code page 0 = PC437). Only the commands
// the tickets may use are known; anything else throws std::runtime_error
// naming the byte offset, so a test fails on it.
class EscPosDecoder {
  public:
    static QList<PrintedLine> decode(const QByteArray& bytes, PrinterPaperSize paper);
};
