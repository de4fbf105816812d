#include "client/pos_money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Sign, digits with an optional point (at least one digit on some side), and
// an optional exponent. Nothing else: no words, no hexadecimal, no blanks.
bool isDecimalLiteral(const std::string& text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < n && isAsciiDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isAsciiDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        std::size_t exponentDigits = 0;
        while (i < n && isAsciiDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    return i == n;
}

std::int64_t powerOfTen(int exponent) {
    std::int64_t result = 1;
    for (int i = 0; i < exponent; ++i) {
        result *= 10;
    }
    return result;
}

std::int64_t powerOfFive(int exponent) {
    std::int64_t result = 1;
    for (int i = 0; i < exponent; ++i) {
        result *= 5;
    }
    return result;
}

}  // namespace

std::optional<double> PosMoney::readDecimal(QStringView literal) {
    std::string text;
    text.reserve(std::size_t(literal.size()));
    for (QChar c : literal) {
        if (c.unicode() > 0x7F) {
            return std::nullopt;
        }
        text.push_back(char(c.unicode()));
    }
    return readAscii(text);
}

std::optional<double> PosMoney::readAscii(const std::string& text) {
    if (!isDecimalLiteral(text)) {
        return std::nullopt;
    }
    // from_chars takes no leading "+"; it is locale-independent, unlike strtod.
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (*begin == '+') {
        ++begin;
    }
    double value = 0;
    const auto [ptr, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (error != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double PosMoney::parseMoney(QStringView text) {
    // Read as ASCII straight away: a ticket's every line passes here.
    std::string compact;
    compact.reserve(std::size_t(text.size()));
    bool comma = false;
    for (QChar c : text) {
        if (c.isSpace()) {
            continue;
        }
        if (c.unicode() > 0x7F) {
            return 0;
        }
        comma = comma || c == QLatin1Char(',');
        compact.push_back(char(c.unicode()));
    }
    if (compact.empty()) {
        return 0;
    }
    if (comma) {
        std::erase(compact, '.');
        std::replace(compact.begin(), compact.end(), ',', '.');
    }
    return readAscii(compact).value_or(0.0);
}

QString PosMoney::formatFixed(double value, int decimals) {
    if (!std::isfinite(value)) {
        value = 0;
    }
    decimals = qBound(0, decimals, 3);

    // The value is exactly halfway between two results only when
    // value * 2^(decimals + 1) is an odd integer (a tie needs a power of two in
    // the denominator). Scaling by a power of two is exact, so this is decided on
    // the stored binary value itself. printf-style rounding would send ties to
    // the even digit; here they go away from zero.
    const double scaled = std::ldexp(value, decimals + 1);
    if (std::trunc(scaled) == scaled && std::fmod(scaled, 2.0) != 0.0) {
        // |scaled| is odd, hence below 2^53: the integer arithmetic stays exact.
        const auto halves = std::int64_t(std::fabs(scaled));
        const std::int64_t units = (halves * powerOfFive(decimals) + 1) / 2;
        const std::int64_t unit = powerOfTen(decimals);
        QString text = value < 0 ? QStringLiteral("-") : QString();
        text += QString::number(units / unit);
        if (decimals > 0) {
            text += QLatin1Char(',');
            text += QString::number(units % unit).rightJustified(decimals, QLatin1Char('0'));
        }
        return text;
    }

    // The largest finite double has 309 integer digits: 400 always suffices.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    Q_ASSERT(result.ec == std::errc());
    const char* end = result.ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString PosMoney::formatMoney(double value) {
    return formatFixed(value, 2);
}

QString PosMoney::formatQuantity(double value) {
    QString text = formatFixed(value, 3);
    if (text.contains(QLatin1Char(','))) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char(','))) {
            text.chop(1);
        }
    }
    return text;
}
