#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <limits>

// An amount or quantity of a document, held exactly in millionths so that the
// document rules decide on differences of 0.01 or 0.005 as written, which
// binary floating point gets wrong (1,02 - 1 x 1,01 is not above 0.01).
// Sums, differences and products saturate at the range instead of wrapping.
class PosDocumentAmount {
  public:
    constexpr PosDocumentAmount() = default;

    // The document side's one reading of amount text: blanks anywhere are
    // ignored; with both "." and "," the points group thousands and the comma
    // is the decimal point, otherwise either one is the decimal point. A sign,
    // digits and an exponent are accepted; anything else reads as 0. Digits
    // beyond the sixth decimal are dropped, so that rounding to cents later
    // still sees 1,0049999 below the half.
    static PosDocumentAmount read(QStringView text);
    // The range is symmetric, so negating never overflows.
    static constexpr PosDocumentAmount fromMicros(std::int64_t micros) {
        PosDocumentAmount amount;
        amount.m_micros = std::max(micros, -std::numeric_limits<std::int64_t>::max());
        return amount;
    }
    // Whole hundredths: fromCents(1) is 0,01.
    static constexpr PosDocumentAmount fromCents(std::int64_t cents) {
        return fromMicros(cents * 10000);
    }

    constexpr std::int64_t micros() const { return m_micros; }
    constexpr bool isPositive() const { return m_micros > 0; }
    constexpr bool isZero() const { return m_micros == 0; }
    constexpr bool isNegative() const { return m_micros < 0; }
    // A whole number of units.
    constexpr bool isWhole() const { return m_micros % 1000000 == 0; }

    PosDocumentAmount abs() const;

    // Money text: two decimals, a decimal comma, no grouping, "-" for a value
    // below zero once rounded (never "-0,00"): 1234.5 gives "1234,50".
    QString moneyText() const;
    // Rounded to `decimals` (0 to 6) with a decimal point: 13.5 at 2 gives "13.50".
    QString pointText(int decimals) const;

    friend PosDocumentAmount operator+(PosDocumentAmount a, PosDocumentAmount b);
    friend PosDocumentAmount operator-(PosDocumentAmount a, PosDocumentAmount b);
    friend PosDocumentAmount operator-(PosDocumentAmount a);
    // Rounded to millionths, halves away from zero.
    friend PosDocumentAmount operator*(PosDocumentAmount a, PosDocumentAmount b);
    // Rounded to millionths, halves away from zero; a zero divisor gives 0.
    friend PosDocumentAmount operator/(PosDocumentAmount a, PosDocumentAmount b);
    PosDocumentAmount& operator+=(PosDocumentAmount other) { return *this = *this + other; }

    friend constexpr auto operator<=>(PosDocumentAmount, PosDocumentAmount) = default;
    friend constexpr bool operator==(PosDocumentAmount, PosDocumentAmount) = default;

  private:
    std::int64_t m_micros = 0;
};
