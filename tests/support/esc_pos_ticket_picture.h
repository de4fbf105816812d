#pragma once

#include "support/esc_pos_decoder.h"

#include <QImage>
#include <QString>

// Draws decoded tickets as the paper would look: each font at its cell size,
// QR codes drawn from their data (cut at the paper's edges, as the head
// prints no further), the cut as a dashed line.
class EscPosTicketPicture {
  public:
    // Where the paper starts across the picture, in dots: a grey edge lies beside it.
    static constexpr int kPaperLeft = 24;
    static QImage draw(const QList<PrintedLine>& lines, PrinterPaperSize paper);
    // Saves it as <build dir>/screenshots/<name>.png, beside the screen
    // snapshots; returns the path. A picture it cannot save fails the running
    // test, and gives "".
    static QString save(const QList<PrintedLine>& lines, PrinterPaperSize paper,
                        const QString& name);
};
