/*
 * Encodes text one code point at a time into exactly one byte each, which lets the generator
 * measure a text by its byte count. Control characters are blanked first; what the target table
 * cannot hold ends in refuse(), so no partial result is returned.
 */
#include "documents/esc_pos_text_encoder.h"

#include "foundation/pos_exception.h"

#include <QList>

#include <array>

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code table has no character.
constexpr std::array<char32_t, 32> kCp1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool isControl(char32_t c) {
    // Covers DEL and U+0080 to U+009F as well, so these become blanks before cp1252Byte() could
    // refuse them.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

char32_t plainForm(char32_t c) {
    switch (c) {
        case 0x2019:  // right single quotation mark
        case 0x00B4:  // acute accent
            return U'\'';
        case 0x00BB:  // right-pointing guillemet
            return U'"';
        case 0x2022:  // bullet
            return U'.';
        default:
            return c;
    }
}

[[noreturn]] void refuse(char32_t c) {
    const QString shown = QString::fromUcs4(&c, 1);
    throw PlainException(
        QStringLiteral("A impressora nao imprime o caracter \"%1\" (U+%2).")
            .arg(shown, QString::number(quint32(c), 16).toUpper().rightJustified(4, u'0')));
}

char cp1252Byte(char32_t c) {
    // Unicode and Windows-1252 agree in these ranges. The rest is searched by position: the euro
    // sign is at index 0 and gives 0x80. The zero entries never match, as c is at least 0x80 here.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return char(c);
    }
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == c) {
            return char(0x80 + i);
        }
    }
    refuse(c);
}

}  // namespace

QByteArray EscPosTextEncoder::printable(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const uint code : text.toUcs4()) {
        const char32_t c = code;
        bytes.append(cp1252Byte(isControl(c) ? U' ' : plainForm(c)));
    }
    return bytes;
}

QByteArray EscPosTextEncoder::latin1(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const uint code : text.toUcs4()) {
        const char32_t c = code;
        // Checked before narrowing to char, which would silently keep only the low byte.
        if (c > 0xFF) {
            refuse(c);
        }
        bytes.append(isControl(c) ? ' ' : char(c));
    }
    return bytes;
}
