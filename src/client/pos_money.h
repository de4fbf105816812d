#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string>

// Amounts and quantities travel as text in the server's own writing; these are
// the one definition of how such text is read and how numbers are written back.
class PosMoney {
  public:
    // Lenient reading: blanks anywhere are ignored; with both "." and "," the
    // points group thousands, otherwise either one is the decimal point.
    // Unreadable text, and text that reads as infinite or not-a-number, is 0.
    static double parseMoney(QStringView text);

    // Two decimals with a decimal comma; an exact half of the stored binary
    // value goes away from zero (0.125 gives "0,13", 1.005 gives "1,00").
    static QString formatMoney(double value);

    // Up to three decimals with a decimal comma, trailing zeros dropped.
    static QString formatQuantity(double value);

    // Fixed notation with exactly `decimals` decimals (0 to 3) and a decimal
    // comma, halves away from zero as in formatMoney. Not-finite values read 0.
    static QString formatFixed(double value, int decimals);

    // A plain decimal literal (sign, digits, optional point and exponent) as a
    // finite number; anything else is none: "Infinity", "NaN", a comma, blanks,
    // and literals beyond the range of a double.
    static std::optional<double> readDecimal(QStringView literal);

  private:
    static std::optional<double> readAscii(const std::string& text);
};
