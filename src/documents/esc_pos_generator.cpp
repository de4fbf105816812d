/*
 * Turns texts, rows, rules and QR codes into printer command bytes. Nothing is sent from here: the
 * command methods return bytes, which the caller must pass on in the order of the calls, because
 * m_font records the font the printer will have at that point. reset() and select() are where
 * m_font changes, and text(), rule() and row() reach the printer's style through select(). rule()
 * and row() also read m_font to work out how many characters fit.
 */
#include "documents/esc_pos_generator.h"

#include "documents/esc_pos_text_encoder.h"
#include "foundation/pos_exception.h"
#include "platform/qr_encoder.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;

// The most bytes a QR code holds at each error-correction level (version 40).
constexpr std::array<int, 4> kQrCapacity{2953, 2331, 1663, 1273};

// The length is passed explicitly because several commands contain zero bytes: {GS, 'V', 0} has to
// stay three bytes long.
QByteArray command(std::initializer_list<char> bytes) {
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

char alignCode(EscPosAlign align) {
    switch (align) {
        case EscPosAlign::center:
            return 1;
        case EscPosAlign::right:
            return 2;
        case EscPosAlign::left:
            break;
    }
    return 0;
}

// GS ( k: function fn of the QR code symbol, with its parameters.
QByteArray qrFunction(char fn, const QByteArray& parameters) {
    // The length counts '1' and fn besides the parameters and goes out low byte first. Storing 300
    // data bytes makes 301 parameter bytes with the leading '0', so the length is 303 (0x012F),
    // sent as 0x2F, 0x01.
    const qsizetype length = parameters.size() + 2;
    QByteArray out = command({GS, '(', 'k', char(length & 0xFF), char(length >> 8), '1', fn});
    return out + parameters;
}

// Greedy word filling; a word longer than a line is split into pieces.
QStringList wrapped(const QString& text, int width) {
    // A text that fits keeps its spacing untouched; a longer one loses repeated blanks, as the
    // split skips empty parts.
    if (text.size() <= width) {
        return {text};
    }
    QStringList lines;
    QString line;
    for (QString word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The 1 is the blank between the words. At width 10, "Cafe com leite" gives "Cafe com" (4
        // + 1 + 3 = 8), then "leite", since 8 + 1 + 5 is too wide.
        if (!line.isEmpty() && line.size() + 1 + word.size() <= width) {
            line += u' ' + word;
            continue;
        }
        if (!line.isEmpty()) {
            lines.append(line);
        }
        // A word of 25 characters at width 10 gives two full pieces and leaves 5 characters, which
        // start a line that the next word may still join.
        while (word.size() > width) {
            lines.append(word.left(width));
            word.remove(0, width);
        }
        line = word;
    }
    // A long text of blanks alone has no words; it gives one empty line, so the list is never
    // empty.
    if (!line.isEmpty() || lines.isEmpty()) {
        lines.append(line);
    }
    return lines;
}

// Both checks are needed: widths of 14 and -2 add up to 12 but cannot be placed. A row without
// columns is refused too, as its sum is 0.
void checkWidths(const QList<EscPosColumn>& columns) {
    int sum = 0;
    for (const EscPosColumn& column : columns) {
        if (column.width < 1 || column.width > 12) {
            throw ArgumentError(
                QStringLiteral("Largura de coluna fora de 1 a 12: %1.").arg(column.width),
                QStringLiteral("columns"));
        }
        sum += column.width;
    }
    if (sum != 12) {
        throw ArgumentError(QStringLiteral("As larguras das colunas somam %1 e nao 12.").arg(sum),
                            QStringLiteral("columns"));
    }
}

}  // namespace

EscPosGenerator::EscPosGenerator(PrinterPaperSize paper, EscPosProfile profile)
    : m_paper(paper), m_profile(std::move(profile)) {}

int EscPosGenerator::paperDots(PrinterPaperSize paper) {
    return paper == PrinterPaperSize::mm80 ? 576 : 384;
}

int EscPosGenerator::cellWidth(EscPosFont font) {
    return font == EscPosFont::b ? 9 : 12;
}

int EscPosGenerator::charsPerLine(PrinterPaperSize paper, EscPosFont font) {
    // Whole cells only: 384 dots in font b give 42 characters and leave 6 dots unused.
    return paperDots(paper) / cellWidth(font);
}

QByteArray EscPosGenerator::reset() {
    m_font = EscPosFont::a;
    return command({ESC, '@'});
}

// The code table is looked up before anything else, so an unknown name throws with m_font
// unchanged. Bold and double height are sent whether on or off, so neither carries over from the
// text before.
QByteArray EscPosGenerator::select(const EscPosStyle& style) {
    QByteArray out;
    if (!style.codeTable.isEmpty()) {
        const std::optional<int> page = m_profile.codePage(style.codeTable);
        if (!page) {
            throw ArgumentError(
                QStringLiteral("Tabela de caracteres desconhecida: %1.").arg(style.codeTable),
                QStringLiteral("codeTable"));
        }
        out += command({ESC, 't', char(*page)});
    }
    if (style.font) {
        m_font = *style.font;
        out += command({ESC, 'M', char(m_font == EscPosFont::b ? 1 : 0)});
    }
    out += command({ESC, 'E', char(style.bold ? 1 : 0)});
    // Only the height is doubled, so cellWidth() stays right for double-height text too.
    out += command({GS, '!', char(style.doubleHeight ? 0x01 : 0x00)});
    return out;
}

QByteArray EscPosGenerator::text(const QString& text, const EscPosStyle& style) {
    QByteArray out = select(style);
    out += command({ESC, 'a', alignCode(style.align)});
    out += EscPosTextEncoder::printable(text);
    out += LF;
    return out;
}

QByteArray EscPosGenerator::rule() {
    // The count is taken from the current font and the plain style names none, so the dashes print
    // in the font they were counted for.
    return text(QString(charsPerLine(m_paper, m_font), u'-'), EscPosStyle{});
}

// Works in two passes: the first gives each column its dots and splits its text into pieces, the
// second prints the pieces line by line, moving to an absolute position before each one.
QByteArray EscPosGenerator::row(const QList<EscPosColumn>& columns, EscPosRowMode mode) {
    checkWidths(columns);
    struct Placed {
        int start = 0;
        int area = 0;
        EscPosFont font = EscPosFont::a;
        QStringList pieces;
    };
    const int paper = paperDots(m_paper);
    QList<Placed> placed;
    int units = 0;
    EscPosFont font = m_font;
    qsizetype lines = 1;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const EscPosColumn& column = columns[i];
        Placed p;
        // One unit is 32 dots on 58 mm paper and 48 on 80 mm. Widths 6, 3, 3 on 58 mm start at 0,
        // 192 and 288, with areas of 187, 91 and 96 dots: the gap is taken from all but the last
        // column.
        p.start = paper * units / 12;
        units += column.width;
        const bool last = i == columns.size() - 1;
        p.area = paper * units / 12 - p.start - (last ? 0 : columnGapDots);
        font = column.style.font.value_or(font);
        p.font = font;
        // wrapped() would never finish with a width of 0, as it would cut nothing off a long word.
        // The narrowest area, one unit less the gap on 58 mm paper, is 27 dots, or two cells of
        // font a.
        const int fits = std::max(1, p.area / cellWidth(font));
        p.pieces = mode == EscPosRowMode::multiLine ? wrapped(column.text, fits)
                                                    : QStringList{column.text.left(fits)};
        lines = std::max(lines, p.pieces.size());
        placed.append(p);
    }
    QByteArray out;
    for (qsizetype line = 0; line < lines; ++line) {
        // Positions count from the left edge, so an alignment left by an earlier text or QR code
        // must be undone; the columns' own alignment is worked into x below.
        out += command({ESC, 'a', 0});
        for (qsizetype i = 0; i < columns.size(); ++i) {
            // Selected even when the column has nothing on this line, because a later column that
            // names no font or code table takes over what is in force.
            out += select(columns[i].style);
            const Placed& p = placed[i];
            if (line >= p.pieces.size() || p.pieces[line].isEmpty()) {
                continue;
            }
            const QByteArray bytes = EscPosTextEncoder::printable(p.pieces[line]);
            // printable() gives one byte per character, so bytes count cells. "12,50" in font a
            // takes 60 of 187 dots and leaves 127: right alignment adds 127 to the start, centring
            // adds 63.
            const int free = std::max(0, p.area - int(bytes.size()) * cellWidth(p.font));
            int x = p.start;
            if (columns[i].style.align == EscPosAlign::right) {
                x += free;
            } else if (columns[i].style.align == EscPosAlign::center) {
                x += free / 2;
            }
            out += command({ESC, '$', char(x & 0xFF), char(x >> 8)});
            out += bytes;
        }
        out += LF;
    }
    return out;
}

QByteArray EscPosGenerator::feed(int lines) {
    // The line count travels in a single byte.
    if (lines < 0 || lines > 255) {
        throw ArgumentError(
            QStringLiteral("Avanco de papel fora de 0 a 255 linhas: %1.").arg(lines),
            QStringLiteral("lines"));
    }
    return command({ESC, 'd', char(lines)});
}

QByteArray EscPosGenerator::cut() {
    return QByteArray(5, LF) + command({GS, 'V', 0});
}

QByteArray EscPosGenerator::qrCode(const QString& data, int moduleSize, EscPosQrLevel level) {
    if (moduleSize < 1 || moduleSize > 16) {
        throw ArgumentError(
            QStringLiteral("Tamanho do modulo do codigo QR fora de 1 a 16: %1.").arg(moduleSize),
            QStringLiteral("moduleSize"));
    }
    // Encoded before the length check, because the capacity counts bytes. A character outside
    // Latin-1 throws here.
    const QByteArray bytes = EscPosTextEncoder::latin1(data);
    // The order l, m, q, h serves both the capacity table and the printer's digit: q is 2, so it
    // allows 1663 bytes and is sent as '2'.
    const int levelIndex = int(level);
    if (bytes.size() > kQrCapacity[std::size_t(levelIndex)]) {
        throw PlainException(
            QStringLiteral("O texto do codigo QR e longo demais para imprimir (%1 bytes).")
                .arg(bytes.size()));
    }
    // Model, module size and level come before the data is stored ('P'), and printing ('Q') comes
    // last. The centring stays in force afterwards; text() and row() set their own alignment.
    QByteArray out = command({ESC, 'a', 1});
    out += qrFunction('A', command({'2', 0}));
    out += qrFunction('C', command({char(moduleSize)}));
    out += qrFunction('E', command({char('0' + levelIndex)}));
    out += qrFunction('P', '0' + bytes);
    out += qrFunction('Q', command({'0'}));
    return out;
}

int EscPosGenerator::qrModules(const QString& data, EscPosQrLevel level) {
    static constexpr std::array kLevels{QrEncoder::Level::l, QrEncoder::Level::m,
                                        QrEncoder::Level::q, QrEncoder::Level::h};
    // Encodes the same Latin-1 bytes as qrCode(), so the size belongs to the symbol printed; the
    // same characters are refused.
    return QrEncoder::encode(EscPosTextEncoder::latin1(data), kLevels[std::size_t(level)]).width;
}
