#pragma once

#include "documents/esc_pos_column.h"
#include "documents/esc_pos_profile.h"
#include "documents/esc_pos_style.h"
#include "settings/printer_paper_size.h"

#include <QByteArray>
#include <QList>
#include <QString>

enum class EscPosRowMode {
    // Text that does not fit its column continues below, in the same column.
    multiLine,
    // Each text once, cut to its column.
    singleLine,
};

enum class EscPosQrLevel { l, m, q, h };

// Writes the receipt-printer commands of one ticket. It follows the font the
// ticket has selected, because the width of a rule and of a column depends on
// it; everything else a line needs it selects again.
class EscPosGenerator {
  public:
    // Dots between the columns of a row.
    static constexpr int columnGapDots = 5;

    explicit EscPosGenerator(PrinterPaperSize paper,
                             EscPosProfile profile = EscPosProfile::defaultProfile());

    // 384 dots on 58 mm paper, 576 on 80 mm.
    static int paperDots(PrinterPaperSize paper);
    static int cellWidth(EscPosFont font);
    // 32 and 42 characters on 58 mm paper, 48 and 64 on 80 mm.
    static int charsPerLine(PrinterPaperSize paper, EscPosFont font);

    PrinterPaperSize paper() const { return m_paper; }
    EscPosFont currentFont() const { return m_font; }

    QByteArray reset();
    // One line; a text wider than the paper wraps on the printer.
    QByteArray text(const QString& text, const EscPosStyle& style);
    // As many "-" as the current font fits on a line, in the plain style.
    QByteArray rule();
    // Columns on the 12-unit grid; their widths must add up to 12.
    QByteArray row(const QList<EscPosColumn>& columns,
                   EscPosRowMode mode = EscPosRowMode::multiLine);
    QByteArray feed(int lines);
    // Five empty lines, so the last text clears the blade, then a full cut.
    QByteArray cut();
    // Centred, model 2.
    QByteArray qrCode(const QString& data, int moduleSize, EscPosQrLevel level);
    // Modules along a side of the QR code the printer draws for the data: the
    // smallest version that holds its bytes at the level. 0 when none does.
    static int qrModules(const QString& data, EscPosQrLevel level);

  private:
    QByteArray select(const EscPosStyle& style);

    PrinterPaperSize m_paper;
    EscPosProfile m_profile;
    EscPosFont m_font = EscPosFont::a;
};
