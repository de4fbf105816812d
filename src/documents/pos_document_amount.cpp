/*
 * Does decimal arithmetic on whole millionths. Text is reduced to a plain literal and read digit
 * by digit, and the operators calculate in 128 bits and narrow the result through saturate().
 * Reading drops surplus decimals, while multiplying, dividing and formatting round halves away
 * from zero. Results are built with fromMicros(), which keeps the range symmetric.
 */
#include "documents/pos_document_amount.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Wide enough for the product of any two 64-bit values, so the operators can calculate first and
// saturate afterwards.
__extension__ typedef __int128 Wide;

constexpr std::int64_t kMicrosPerUnit = 1000000;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = -kMax;
// Millionths of more digits than this are beyond the range (19 digits) and
// saturate; 20 digits still fit the wide integer they are gathered in.
constexpr int kMaxDigits = 20;

std::int64_t saturate(Wide value) {
    if (value > Wide(kMax)) {
        return kMax;
    }
    if (value < Wide(kMin)) {
        return kMin;
    }
    return std::int64_t(value);
}

// numerator / denominator, halves away from zero; denominator above 0.
Wide divideRounded(Wide numerator, Wide denominator) {
    // Rounds the magnitude because integer division cuts towards zero: -5 / 2 becomes (5 + 1) / 2
    // = 3, then -3.
    const bool negative = numerator < 0;
    const Wide magnitude = negative ? -numerator : numerator;
    const Wide quotient = (magnitude + denominator / 2) / denominator;
    return negative ? -quotient : quotient;
}

bool isDigit(QChar c) {
    // ASCII digits only; QChar's own test also accepts digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A plain literal with a decimal point: sign, digits around an optional point
// (at least one digit), an optional exponent. Saturates past the range.
std::optional<std::int64_t> microsOfLiteral(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    QString digits;
    int fractionDigits = 0;
    bool seenPoint = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            digits.append(c);
            fractionDigits += seenPoint ? 1 : 0;
        } else if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
        } else {
            // A second point stops the scan here, and the check for leftover text then refuses the
            // literal, as in "1.2.3".
            break;
        }
    }
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    int exponent = 0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            negativeExponent = text[i] == QLatin1Char('-');
            ++i;
        }
        const qsizetype start = i;
        for (; i < n && isDigit(text[i]); ++i) {
            // The cap keeps a long exponent from overflowing int; 100000 is already far past the
            // range for literals of ordinary length.
            exponent = std::min(exponent * 10 + text[i].digitValue(), 100000);
        }
        // An "e" without digits after it, as in "1e+", is not a number.
        if (i == start) {
            return std::nullopt;
        }
        exponent = negativeExponent ? -exponent : exponent;
    }
    if (i != n) {
        return std::nullopt;
    }

    // Leading zeros would count towards kMaxDigits. "0.05" gathers "005" and keeps "5";
    // fractionDigits stays 2.
    while (digits.size() > 1 && digits.front() == QLatin1Char('0')) {
        digits.remove(0, 1);
    }
    // value = digits x 10^shift millionths
    const int shift = exponent - fractionDigits + 6;
    Wide micros = 0;
    // Zero is handled apart, otherwise "0e50" would saturate on its exponent.
    if (digits == QLatin1String("0")) {
        micros = 0;
    } else if (shift >= 0) {
        if (digits.size() + shift > kMaxDigits) {
            return negative ? kMin : kMax;
        }
        // "12.5" gives digits 125 and shift 5, so 125 gains five zeros: 12500000 millionths.
        for (QChar c : digits) {
            micros = micros * 10 + c.digitValue();
        }
        for (int k = 0; k < shift; ++k) {
            micros *= 10;
        }
    } else {
        // Drops digits past the sixth decimal without rounding: "1.0049999" has shift -1, keeps 7
        // of 8 digits and gives 1004999. With "0.0000001" nothing is kept and the result is 0.
        const qsizetype kept = digits.size() + shift;
        if (kept > kMaxDigits) {
            return negative ? kMin : kMax;
        }
        for (qsizetype k = 0; k < kept; ++k) {
            micros = micros * 10 + digits[k].digitValue();
        }
    }
    // Twenty digits can still exceed 64 bits, so the value is narrowed by saturating; negating it
    // afterwards cannot overflow.
    const std::int64_t magnitude = saturate(micros);
    return negative ? -magnitude : magnitude;
}

QString fixedText(std::int64_t micros, int decimals, QChar point) {
    std::int64_t unit = 1;
    for (int k = decimals; k < 6; ++k) {
        unit *= 10;
    }
    // At 2 decimals the unit is 10000 millionths: 1005000 becomes 100.5, rounded to 101, and
    // prints as "1.01".
    const Wide scaled = divideRounded(Wide(micros), Wide(unit));
    // The sign is read after rounding, so -0.004 at 2 decimals prints "0.00".
    const bool negative = scaled < 0;
    const auto magnitude = std::uint64_t(negative ? -scaled : scaled);
    std::uint64_t divisor = 1;
    for (int k = 0; k < decimals; ++k) {
        divisor *= 10;
    }
    QString text = negative ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / divisor);
    if (decimals > 0) {
        text += point;
        // Padding keeps the zeros after the point: 105 hundredths split into 1 and 5, written
        // "1.05".
        text += QString::number(magnitude % divisor).rightJustified(decimals, QLatin1Char('0'));
    }
    return text;
}

}  // namespace

PosDocumentAmount PosDocumentAmount::read(QStringView text) {
    QString compact;
    compact.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace()) {
            compact.append(c);
        }
    }
    // "1.234,50" becomes "1234.50", but "1.234" without a comma stays a little over one. Two
    // commas leave two points, which reads as 0.
    if (compact.contains(QLatin1Char(','))) {
        if (compact.contains(QLatin1Char('.'))) {
            compact.remove(QLatin1Char('.'));
        }
        compact.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    return fromMicros(microsOfLiteral(compact).value_or(0));
}

PosDocumentAmount PosDocumentAmount::abs() const {
    return fromMicros(m_micros < 0 ? -m_micros : m_micros);
}

QString PosDocumentAmount::moneyText() const {
    return pointText(2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString PosDocumentAmount::pointText(int decimals) const {
    // The clamp keeps fixedText() within the six decimals that are stored.
    return fixedText(m_micros, std::clamp(decimals, 0, 6), QLatin1Char('.'));
}

PosDocumentAmount operator+(PosDocumentAmount a, PosDocumentAmount b) {
    return PosDocumentAmount::fromMicros(saturate(Wide(a.m_micros) + b.m_micros));
}

PosDocumentAmount operator-(PosDocumentAmount a, PosDocumentAmount b) {
    return PosDocumentAmount::fromMicros(saturate(Wide(a.m_micros) - b.m_micros));
}

PosDocumentAmount operator-(PosDocumentAmount a) {
    return PosDocumentAmount::fromMicros(-a.m_micros);
}

PosDocumentAmount operator*(PosDocumentAmount a, PosDocumentAmount b) {
    // The raw product is in millionths of a millionth, so one factor is divided out: 1.5 x 2 is
    // 1500000 x 2000000 / 1000000 = 3000000.
    return PosDocumentAmount::fromMicros(
        saturate(divideRounded(Wide(a.m_micros) * b.m_micros, kMicrosPerUnit)));
}

PosDocumentAmount operator/(PosDocumentAmount a, PosDocumentAmount b) {
    if (b.m_micros == 0) {
        return {};
    }
    // Scaled up before dividing to keep six decimals: 1 / 3 is 1000000000000 / 3000000, or 333333
    // millionths.
    Wide numerator = Wide(a.m_micros) * kMicrosPerUnit;
    Wide denominator = b.m_micros;
    // divideRounded() needs a denominator above 0, so a negative sign moves to the numerator.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return PosDocumentAmount::fromMicros(saturate(divideRounded(numerator, denominator)));
}
