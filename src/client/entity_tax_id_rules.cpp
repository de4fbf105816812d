/*
 * Judges a VAT number without the network, by check digits where a rule computes them and by shape
 * alone elsewhere. check compares the country code exactly, so it must come in upper case and
 * without blanks. The rules that calculate confirm length and digits first, which digitAt and
 * toInt rely on.
 */
#include "client/entity_tax_id_rules.h"

#include <QRegularExpression>

namespace {

// Accepts ASCII digits only; a digit of another script would give digitAt a value outside 0 to 9.
bool isDigits(QStringView text, qsizetype length) {
    if (text.size() != length) {
        return false;
    }
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

int digitAt(QStringView text, qsizetype index) {
    return text[index].unicode() - u'0';
}

// anchoredPattern groups the whole pattern, so both halves of an alternation, as in the Irish
// rule, must match from start to end.
bool matches(const QString& pattern, const QString& number) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
        .match(number)
        .hasMatch();
}

bool portugueseValid(const QString& n) {
    if (!isDigits(n, 9)) {
        return false;
    }
    // The two numbers that stand for a final consumer carry no check digit.
    if (n == u"999999990" || n == u"999999999") {
        return true;
    }
    if (!QStringView(u"12356789").contains(n[0])) {
        return false;
    }
    // The weights run from 9 down to 2. For 123456789 the sum is 156, 156 % 11 is 2, and 11 - 2
    // gives the last digit, 9.
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        sum += digitAt(n, i) * (9 - i);
    }
    const int check = 11 - sum % 11;
    // Remainders 0 and 1 give 11 and 10, which are no single digit and count as 0.
    return (check >= 10 ? 0 : check) == digitAt(n, 8);
}

bool italianValid(const QString& n) {
    if (!isDigits(n, 11)) {
        return false;
    }
    // Every second digit is doubled, less 9 when above 9. For 12345678903 the sum is 47, so the
    // check digit is 3.
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        int digit = digitAt(n, i);
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9) {
                digit -= 9;
            }
        }
        sum += digit;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
    return (10 - sum % 10) % 10 == digitAt(n, 10);
}

bool belgianValid(const QString& n) {
    if (!isDigits(n, 10)) {
        return false;
    }
    // For 0123456749, 1234567 % 97 is 48, and 48 + 49 is 97, so it passes.
    return n.left(8).toInt() % 97 + n.right(2).toInt() == 97;
}

bool luxembourgValid(const QString& n) {
    if (!isDigits(n, 8)) {
        return false;
    }
    // For 12345613, 123456 % 89 is 13, the last two digits.
    return n.left(6).toInt() % 89 == n.right(2).toInt();
}

bool spanishValid(const QString& n) {
    if (matches(QStringLiteral("[0-9]{8}[A-Z]"), n)) {
        // The remainder by 23 indexes this string, so its order matters: 12345678 % 23 is 14,
        // which gives Z.
        static const QString letters = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");
        return n[8] == letters[n.left(8).toInt() % 23];
    }
    // These two forms are tested by shape only; their last character is not calculated.
    return matches(QStringLiteral("[XYZ][0-9]{7}[A-Z]"), n) ||
           matches(QStringLiteral("[ABCDEFGHJNPQRSUVW][0-9]{7}[0-9A-J]"), n);
}

}  // namespace

std::optional<bool> EntityTaxIdRules::check(const QString& countryCode, const QString& number) {
    if (countryCode == u"PT") {
        return portugueseValid(number);
    }
    if (countryCode == u"IT") {
        return italianValid(number);
    }
    if (countryCode == u"BE") {
        return belgianValid(number);
    }
    if (countryCode == u"LU") {
        return luxembourgValid(number);
    }
    if (countryCode == u"FR") {
        return matches(QStringLiteral("[A-Z0-9]{2}[0-9]{9}"), number);
    }
    if (countryCode == u"ES") {
        return spanishValid(number);
    }
    if (countryCode == u"NL") {
        return matches(QStringLiteral("[0-9]{9}B[0-9]{2}"), number);
    }
    if (countryCode == u"IE") {
        return matches(QStringLiteral("[0-9]{7}[A-Z]{1,2}|[0-9][A-Z][0-9]{5}[A-Z]{2}"), number);
    }
    if (countryCode == u"AT") {
        return matches(QStringLiteral("U?[0-9]{8}"), number);
    }
    // Having no rule differs from failing one: the caller may still go on to ask VIES.
    return std::nullopt;
}
