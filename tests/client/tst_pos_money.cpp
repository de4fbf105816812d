/*
 * Pins down how PosMoney reads amounts typed with comma or point and how it writes them back with
 * a decimal comma. Reading is lenient in parseMoney, which gives 0 for what it cannot read, and
 * strict in readDecimal, which gives no value. Writing goes through formatMoney with two decimals,
 * formatQuantity with up to three, and formatFixed with a chosen number. The round trip joins both
 * directions.
 */
#include "client/pos_money.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestPosMoney : public QObject {
    Q_OBJECT

  private slots:
    void parseMoney_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");

        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("blanks only") << " \t " << 0.0;
        QTest::newRow("comma decimal") << "12,5" << 12.5;
        QTest::newRow("point decimal") << "12.5" << 12.5;
        // Text such as "1.234" could mean a thousand; without a comma the point is the decimal
        // mark, so it reads as 1.234.
        QTest::newRow("lone point is decimal, never grouping") << "1.234" << 1.234;
        QTest::newRow("both: points group, comma is decimal") << "1.234,56" << 1234.56;
        // Points are removed whenever a comma is present, whatever their order: "1,234.56" becomes
        // "1,23456" and reads as 1.23456, not as 1234.56.
        QTest::newRow("both, comma first: points still go") << "1,234.56" << 1.23456;
        QTest::newRow("three decimals") << "0,125" << 0.125;
        QTest::newRow("negative small") << "-0,001" << -0.001;
        QTest::newRow("plus sign") << "+3,5" << 3.5;
        QTest::newRow("blanks around and inside") << "  1 234,50 " << 1234.5;
        QTest::newRow("no-break space inside") << QStringLiteral("1\u00A0234,50") << 1234.5;
        QTest::newRow("leading point") << ",5" << 0.5;
        QTest::newRow("trailing point") << "7," << 7.0;
        QTest::newRow("exponent") << "1,5e3" << 1500.0;
        // No guess is made about grouping by commas; a second comma makes the whole text
        // unreadable.
        QTest::newRow("two commas") << "1,234,5" << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("currency suffix") << "12,50 EUR" << 0.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("point alone") << "." << 0.0;
        QTest::newRow("dangling exponent") << "1e" << 0.0;
        QTest::newRow("hexadecimal") << "0x10" << 0.0;
        QTest::newRow("Infinity") << "Infinity" << 0.0;
        QTest::newRow("-Infinity") << "-Infinity" << 0.0;
        QTest::newRow("inf") << "inf" << 0.0;
        QTest::newRow("NaN") << "NaN" << 0.0;
        // Well-formed text, but the value does not fit a double. It has to end as 0 and not as
        // infinity, which would spoil later sums.
        QTest::newRow("overflow to infinity") << "1e999" << 0.0;
        QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << 0.0;
    }

    void parseMoney() {
        QFETCH(QString, text);
        QFETCH(double, value);
        const double read = PosMoney::parseMoney(text);
        QVERIFY(std::isfinite(read));
        // QCOMPARE allows doubles a tiny relative difference, but an expected 0.0 is matched by
        // zero alone.
        QCOMPARE(read, value);
    }

    void formatMoney_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("zero") << 0.0 << "0,00";
        QTest::newRow("one decimal") << 12.5 << "12,50";
        QTest::newRow("negative whole") << -3.0 << "-3,00";
        QTest::newRow("no grouping") << 1234.5 << "1234,50";
        // 0.125 is exact in binary, so this is a true tie. Ties go away from zero, where the usual
        // round-half-to-even would give 0,12.
        QTest::newRow("exact half goes up") << 0.125 << "0,13";
        QTest::newRow("exact half, negative, goes down") << -0.125 << "-0,13";
        QTest::newRow("exact half 0.375") << 0.375 << "0,38";
        QTest::newRow("exact half 2.625") << 2.625 << "2,63";
        QTest::newRow("1.005 is stored below the half") << 1.005 << "1,00";
        // The stored value lies just under 2.675, so 2,67 is right. Multiplying by 100 first would
        // round the product to exactly 267.5 and wrongly give 2,68.
        QTest::newRow("2.675 is stored below the half") << 2.675 << "2,67";
        QTest::newRow("2.345 is stored above the half") << 2.345 << "2,35";
        QTest::newRow("quarter is exact, no rounding") << 0.25 << "0,25";
        QTest::newRow("sign kept on tiny negative") << -0.001 << "-0,00";
        // At this size neighbouring doubles are 0.125 apart, so .875 is still exact, while the
        // value times 100 no longer is.
        QTest::newRow("large exact half") << 562949953421312.875 << "562949953421312,88";
        // 1e20 is beyond a 64-bit integer, so the digits cannot be produced by way of one.
        QTest::newRow("very large") << 1e20 << "100000000000000000000,00";
        QTest::newRow("infinity shows zero") << std::numeric_limits<double>::infinity() << "0,00";
        QTest::newRow("nan shows zero") << std::numeric_limits<double>::quiet_NaN() << "0,00";
    }

    void formatMoney() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(PosMoney::formatMoney(value), text);
    }

    void formatQuantity_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("half") << 2.5 << "2,5";
        QTest::newRow("three decimals") << 0.125 << "0,125";
        QTest::newRow("tenth") << 0.1 << "0,1";
        // Trailing zeros may be dropped after the comma but not before it: "100,000" becomes
        // "100", not "1".
        QTest::newRow("zeros of the integer stay") << 100.0 << "100";
        QTest::newRow("ten") << 10.0 << "10";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("exact half of the last decimal") << 0.0625 << "0,063";
        // Rounding comes before the zeros are dropped: 1.9996 becomes "2,000" and then "2", with
        // no comma left behind.
        QTest::newRow("rounds to whole") << 1.9996 << "2";
        QTest::newRow("negative") << -1.5 << "-1,5";
    }

    void formatQuantity() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(PosMoney::formatQuantity(value), text);
    }

    void formatFixedKeepsZeros() {
        QCOMPARE(PosMoney::formatFixed(2.5, 3), QStringLiteral("2,500"));
        // With no decimals the comma goes too, and the tie again moves away from zero.
        QCOMPARE(PosMoney::formatFixed(2.5, 0), QStringLiteral("3"));
        QCOMPARE(PosMoney::formatFixed(-2.5, 0), QStringLiteral("-3"));
    }

    // Whatever the text, what is written back reads as the same amount.
    void moneyRoundTrip_data() {
        // Cases here need at most two decimals, because formatMoney rounds: "0,125" would be
        // written as "0,13" and read back as 0.13.
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped") << "1.234,56";
        QTest::newRow("point") << "99.99";
        QTest::newRow("negative") << "-0,5";
    }

    void moneyRoundTrip() {
        QFETCH(QString, text);
        const double value = PosMoney::parseMoney(text);
        QCOMPARE(PosMoney::parseMoney(PosMoney::formatMoney(value)), value);
    }

    void readDecimal_data() {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");

        QTest::newRow("plain") << "12.5" << true << 12.5;
        // Unlike parseMoney, readDecimal does not translate the comma, so a literal must already
        // use a point.
        QTest::newRow("comma is not a point here") << "12,5" << false << 0.0;
        QTest::newRow("blank inside") << "1 2" << false << 0.0;
        QTest::newRow("Infinity") << "Infinity" << false << 0.0;
        QTest::newRow("NaN") << "NaN" << false << 0.0;
        QTest::newRow("overflow") << "-1e400" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }

    void readDecimal() {
        QFETCH(QString, literal);
        QFETCH(bool, reads);
        QFETCH(double, value);
        const std::optional<double> read = PosMoney::readDecimal(literal);
        QCOMPARE(read.has_value(), reads);
        // When nothing was read there is no value to dereference; the 0.0 in those rows is a
        // filler.
        if (reads) {
            QCOMPARE(*read, value);
        }
    }
};

QTEST_APPLESS_MAIN(TestPosMoney)
#include "tst_pos_money.moc"
