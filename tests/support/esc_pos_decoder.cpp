/*
 * Interprets a printer's byte stream one command at a time and collects the lines, QR codes and
 * cuts it would leave on paper. run() reads a first byte and hands on to escape(), group() or
 * print(), which change the printer's state or the line being built. endLine() closes that line,
 * places it by the justification and moves it to the output. Anything outside the accepted
 * commands ends in fail(), which throws, so no partial result comes back.
 */
#include "support/esc_pos_decoder.h"

#include <array>
#include <stdexcept>

namespace {

constexpr std::array<char16_t, 128> kPc437High{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Windows-1252 bytes 0x80 to 0x9F; 0 where the table is empty.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The advance of one character in dots. At 576 dots a line holds 48 characters of font A or 64 of
// font B; at 384 dots, 32 or 42.
int cellWidth(EscPosFont font) {
    return font == EscPosFont::b ? 9 : 12;
}

// One printer for one stream: the state is never rewound, so run() is meant to be called once. The
// bytes are held by reference and must outlive the object.
class Printer {
  public:
    Printer(const QByteArray& bytes, PrinterPaperSize paper)
        : m_bytes(bytes), m_paperDots(paper == PrinterPaperSize::mm80 ? 576 : 384) {}

    QList<PrintedLine> run() {
        while (m_at < m_bytes.size()) {
            // Kept apart from m_at so that an error names the first byte of the sequence, not the
            // parameter where reading stopped.
            m_start = m_at;
            const quint8 b = next();
            if (b == 0x0A) {
                endLine();
            } else if (b == 0x1B) {
                escape();
            } else if (b == 0x1D) {
                group();
            } else if (b >= 0x20) {
                print(character(b));
            } else {
                fail("control byte");
            }
        }
        // A line comes out only when something ends it, so a stream must feed its last line. A
        // position set by ESC $ above zero counts as an open line too.
        if (m_x > 0) {
            fail("text left in the buffer at the end");
        }
        return m_out;
    }

  private:
    [[noreturn]] void fail(const char* what) const {
        const QByteArray around = m_bytes.mid(m_start, 8).toHex(' ');
        throw std::runtime_error(QStringLiteral("unknown printer sequence (%1) at byte %2: %3")
                                     .arg(QLatin1String(what))
                                     .arg(m_start)
                                     .arg(QString::fromLatin1(around))
                                     .toStdString());
    }

    // Every single-byte read goes through here, so a command cut off at the end of the stream
    // fails instead of reading past it.
    quint8 next() {
        if (m_at >= m_bytes.size()) {
            fail("sequence cut short");
        }
        return quint8(m_bytes[m_at++]);
    }

    void escape() {
        const quint8 c = next();
        switch (c) {
            case '@':
                // Text still in the buffer has not reached the output, so a reset there is
                // refused. The QR settings and stored data are left as they are.
                if (m_x > 0) {
                    fail("reset with text in the buffer");
                }
                m_font = EscPosFont::a;
                m_bold = false;
                m_doubleHeight = false;
                m_align = EscPosAlign::left;
                m_page = 0;
                return;
            case 't': {
                const quint8 page = next();
                // character() takes page 0 for PC437 and any other value for Windows-1252, so a
                // further page needs a table there before it is let through here.
                if (page != 0 && page != 16) {
                    fail("code page");
                }
                m_page = page;
                return;
            }
            case 'M': {
                const quint8 n = next();
                if (n != 0 && n != 1 && n != '0' && n != '1') {
                    fail("font");
                }
                // The number and its ASCII digit share the low bit: 1 and '1' (0x31) both give
                // font B.
                m_font = (n & 1) ? EscPosFont::b : EscPosFont::a;
                return;
            }
            case 'E':
                m_bold = next() & 1;
                return;
            case 'a': {
                const quint8 n = next();
                if (n > 2 && (n < '0' || n > '2')) {
                    fail("justification");
                }
                if (m_x > 0) {
                    fail("justification inside a line");
                }
                // The low two bits turn both 2 and '2' (0x32) into 2. The cast relies on
                // EscPosAlign numbering left, center and right as 0, 1 and 2.
                m_align = EscPosAlign(n & 3);
                return;
            }
            case '$': {
                // The low byte is read in its own statement because C++ leaves the order of two
                // calls within one sum open. Bytes 0x2C 0x01 give 44 + 256 = 300.
                const int x = next();
                const int position = x + 256 * next();
                // endLine() shifts centred and right-aligned lines, which would move a position
                // given as absolute; hence left only.
                if (position >= m_paperDots || m_align != EscPosAlign::left) {
                    fail("absolute position");
                }
                m_x = position;
                m_newSpan = true;
                return;
            }
            case 'd': {
                const int lines = next();
                // The first feed ends the line in the buffer: with text waiting, a count of 3
                // gives that line and two empty ones. A count of 0 leaves the buffer open.
                for (int i = 0; i < lines; ++i) {
                    endLine();
                }
                return;
            }
            default:
                fail("ESC command");
        }
    }

    void group() {
        const quint8 c = next();
        if (c == '!') {
            const quint8 n = next();
            if (n > 1) {
                fail("character size other than normal or double height");
            }
            m_doubleHeight = n == 1;
        } else if (c == 'V') {
            const quint8 m = next();
            if ((m != 0 && m != '0') || m_x > 0) {
                fail("cut");
            }
            m_out.append(PrintedLine{.kind = PrintedLine::Kind::cut});
        } else if (c == '(') {
            symbol();
        } else {
            fail("GS command");
        }
    }

    // GS ( k: the QR code functions.
    void symbol() {
        if (next() != 'k') {
            fail("GS ( function");
        }
        const int low = next();
        const int length = low + 256 * next();
        // The length counts the '1', the function byte and the parameters, hence at least 2. It is
        // checked against the stream before next() moves m_at, so the mid() below gets all its
        // bytes.
        if (length < 2 || m_at + length > m_bytes.size() || next() != '1') {
            fail("QR code function");
        }
        const quint8 fn = next();
        const QByteArray parameters = m_bytes.mid(m_at, length - 2);
        m_at += length - 2;
        switch (fn) {
            case 'A':
                if (parameters.size() != 2 || (parameters[0] < '1' || parameters[0] > '3')) {
                    fail("QR model");
                }
                return;
            case 'C':
                if (parameters.size() != 1 || parameters[0] < 1 || parameters[0] > 16) {
                    fail("QR module size");
                }
                m_qrModuleSize = parameters[0];
                return;
            case 'E':
                if (parameters.size() != 1 || parameters[0] < '0' || parameters[0] > '3') {
                    fail("QR error correction");
                }
                m_qrLevel = parameters[0] - '0';
                return;
            case 'P':
                if (parameters.isEmpty() || parameters[0] != '0') {
                    fail("QR store");
                }
                // The leading '0' is not part of the data. What is stored stays after printing, so
                // a second print command repeats the symbol.
                m_qrData = parameters.mid(1);
                return;
            case 'Q':
                // A symbol takes an output entry of its own, so it may not interrupt a line that
                // has begun, and data must have been stored before.
                if (parameters != "0" || m_x > 0 || m_qrData.isEmpty()) {
                    fail("QR print");
                }
                m_out.append(PrintedLine{.kind = PrintedLine::Kind::qrCode,
                                         .align = m_align,
                                         .qrData = m_qrData,
                                         .qrModuleSize = m_qrModuleSize,
                                         .qrLevel = m_qrLevel});
                return;
            default:
                fail("QR function");
        }
    }

    // Expects a byte of 0x20 or more, as run() ensures. Byte 0x80 is entry 0 of either table; from
    // 0xA0 on, Windows-1252 matches Latin-1 and needs no table.
    QChar character(quint8 b) const {
        if (b < 0x7F) {
            return QChar(b);
        }
        if (b == 0x7F) {
            fail("DEL byte");
        }
        if (m_page == 0) {
            return QChar(kPc437High[b - 0x80]);
        }
        if (b >= 0xA0) {
            return QChar(char16_t(b));
        }
        const char16_t c = kCp1252High[b - 0x80];
        if (c == 0) {
            fail("byte outside code page 16");
        }
        return QChar(c);
    }

    void print(QChar c) {
        const int cell = cellWidth(m_font);
        // The wrap waits for a character that does not fit. On 576 dots the 48th of font A ends
        // exactly at 576, and a line feed then gives one line; a 49th starts a new one.
        if (m_x + cell > m_paperDots) {
            // The paper is full: the printer prints the line and goes on below.
            endLine();
        }
        // A span has one x for its start and its text follows without gaps, so ESC $ forces a new
        // span even where the style is unchanged.
        const bool sameRun = !m_newSpan && !m_line.spans.isEmpty() &&
                             m_line.spans.last().font == m_font &&
                             m_line.spans.last().bold == m_bold &&
                             m_line.spans.last().doubleHeight == m_doubleHeight;
        if (!sameRun) {
            m_line.spans.append(PrintedSpan{m_x, {}, m_font, m_bold, m_doubleHeight});
        }
        m_newSpan = false;
        m_line.spans.last().text += c;
        m_x += cell;
    }

    // Appends a line even when it has no spans; that is a fed line. Ten characters of font A
    // centred on 576 dots leave 456 free and move right by 228; right-aligned they move by 456.
    void endLine() {
        PrintedLine line = std::move(m_line);
        line.align = m_align;
        if (!line.spans.isEmpty() && m_align != EscPosAlign::left) {
            const int free = m_paperDots - m_x;
            const int shift = m_align == EscPosAlign::center ? free / 2 : free;
            for (PrintedSpan& span : line.spans) {
                span.x += shift;
            }
        }
        m_out.append(line);
        m_line = {};
        m_x = 0;
        m_newSpan = false;
    }

    const QByteArray& m_bytes;
    const int m_paperDots;
    qsizetype m_at = 0;
    qsizetype m_start = 0;
    QList<PrintedLine> m_out;
    PrintedLine m_line;
    int m_x = 0;
    bool m_newSpan = false;
    EscPosFont m_font = EscPosFont::a;
    bool m_bold = false;
    bool m_doubleHeight = false;
    EscPosAlign m_align = EscPosAlign::left;
    int m_page = 0;
    QByteArray m_qrData;
    int m_qrModuleSize = 3;
    int m_qrLevel = 0;
};

}  // namespace

// A gap of any width becomes one blank. Five characters of font A at x 0 end at 60: a span at 60
// joins directly, one at 300 follows a blank. Double height does not change the width.
QString PrintedLine::text() const {
    QString out;
    int end = 0;
    for (const PrintedSpan& span : spans) {
        if (!out.isEmpty() && span.x > end) {
            out += u' ';
        }
        out += span.text;
        end = span.x + int(span.text.size()) * cellWidth(span.font);
    }
    return out;
}

QList<PrintedLine> EscPosDecoder::decode(const QByteArray& bytes, PrinterPaperSize paper) {
    return Printer(bytes, paper).run();
}
