// Document amounts are exact: read from the server's text, summed and
// compared without binary rounding, written as money text.
#include "documents/pos_document_amount.h"

#include <QTest>

// Feeds texts to PosDocumentAmount and checks the whole number of millionths it holds, then its
// arithmetic, its comparisons and its two ways of writing. Values that cannot be read count as
// zero, and values too large stop at the end of the 64-bit range instead of wrapping round. The
// read() table fixes what a text means; the later tests build on that by making their operands
// with read().
class TstPosDocumentAmount : public QObject {
    Q_OBJECT

  private slots:
    // One unit is 1,000,000 micros, so "12,5" is 12,500,000.
    void read_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("micros");

        QTest::newRow("comma decimal") << "12,5" << 12500000LL;
        QTest::newRow("point decimal") << "12.5" << 12500000LL;
        QTest::newRow("lone point is decimal") << "1.234" << 1234000LL;
        // The comma decides: beside one, points only group digits, so this is 1234.56, while the
        // lone point in the row above gives 1.234.
        QTest::newRow("both: points group") << "1.234,56" << 1234560000LL;
        QTest::newRow("blanks anywhere, no-break too")
            << QStringLiteral(" 1\u00A0234,5 ") << 1234500000LL;
        QTest::newRow("sign and exponent") << "-1,5e2" << -150000000LL;
        // Decimals past the sixth are cut off, not rounded: 0,0000019 would round to 2 micros but
        // reads as 1. The next row shows the same cut towards zero below it.
        QTest::newRow("seventh decimal dropped") << "0,0000019" << 1LL;
        QTest::newRow("negative seventh decimal") << "-0,0000019" << -1LL;
        QTest::newRow("tiny exponent") << "1e-9" << 0LL;
        QTest::newRow("empty") << "" << 0LL;
        // Text that is not a number as a whole gives zero; no leading part such as the 12 of "12
        // EUR" is kept.
        QTest::newRow("two commas") << "1,2,3" << 0LL;
        QTest::newRow("letters") << "12 EUR" << 0LL;
        QTest::newRow("Infinity") << "Infinity" << 0LL;
        QTest::newRow("point alone") << "." << 0LL;
        QTest::newRow("largest exact")
            << "9.223.372.036.854,775807" << std::numeric_limits<qlonglong>::max();
        QTest::newRow("huge saturates") << "1e400" << std::numeric_limits<qlonglong>::max();
        // The negative end is minus the maximum, one short of the type's minimum, so the result
        // can still be negated.
        QTest::newRow("20 digits saturate")
            << "-99999999999999999999" << -std::numeric_limits<qlonglong>::max();
    }
    void read() {
        QFETCH(QString, text);
        QFETCH(qlonglong, micros);
        QCOMPARE(PosDocumentAmount::read(text).micros(), micros);
    }

    void moneyText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("money");

        QTest::newRow("grouping dropped") << "1234.5"
                                          << "1234,50";
        // Halves round away from zero in both directions. The binary double nearest to 1.005 lies
        // just below it and would give 1,00.
        QTest::newRow("half a cent up") << "1,005"
                                        << "1,01";
        QTest::newRow("half a cent down when negative") << "-1,005"
                                                        << "-1,01";
        QTest::newRow("below half a cent") << "1,0049999"
                                           << "1,00";
        // A negative amount that rounds to nothing loses its sign as well.
        QTest::newRow("never -0,00") << "-0,004"
                                     << "0,00";
        QTest::newRow("zero") << "abc"
                              << "0,00";
    }
    void moneyText() {
        QFETCH(QString, text);
        QFETCH(QString, money);
        QCOMPARE(PosDocumentAmount::read(text).moneyText(), money);
    }

    // The comparisons that binary floating point gets wrong.
    void thresholdsAreExact() {
        const auto a = [](const char* text) {
            return PosDocumentAmount::read(QString::fromLatin1(text));
        };
        // With doubles, 1.02 - 1.01 comes out slightly above 0.01 and the equality would fail.
        QCOMPARE((a("1,02") - a("1") * a("1,01")).abs(), PosDocumentAmount::fromCents(1));
        QVERIFY(!((a("1,03") - (a("1,02") - a("0,01"))) > PosDocumentAmount::fromCents(2)));
        QVERIFY(a("1,005") + PosDocumentAmount::fromMicros(5000) >= a("1,01"));
        QCOMPARE((a("0,1") + a("0,2")).moneyText(), QStringLiteral("0,30"));
        // Multiplying first gives 2829, and 2829 / 123 is 23 with nothing lost.
        QCOMPARE(a("123") * a("23") / (a("100") + a("23")), a("23"));
        // Dividing by zero gives zero, so a caller has no exception or infinity to handle.
        QCOMPARE(a("1") / a("0"), PosDocumentAmount());
        // The minimum has no positive counterpart in 64 bits, so abs() stops at the maximum.
        QCOMPARE(
            PosDocumentAmount::fromMicros(std::numeric_limits<qlonglong>::min()).abs().micros(),
            std::numeric_limits<qlonglong>::max());
        // Each factor fits in the range, but the product of 1e24 does not and stays at the
        // maximum.
        QCOMPARE(a("1e12") * a("1e12"),
                 PosDocumentAmount::fromMicros(std::numeric_limits<qlonglong>::max()));
    }

    void pointText() {
        // The decimals are filled up to the number asked for, whatever the input wrote.
        QCOMPARE(PosDocumentAmount::read(u"13,5").pointText(2), QStringLiteral("13.50"));
        QCOMPARE(PosDocumentAmount::read(u"23").pointText(0), QStringLiteral("23"));
        // Written zeros do not make a fraction; a single thousandth does.
        QVERIFY(PosDocumentAmount::read(u"23,000").isWhole());
        QVERIFY(!PosDocumentAmount::read(u"23,001").isWhole());
    }
};

QTEST_GUILESS_MAIN(TstPosDocumentAmount)
#include "tst_pos_document_amount.moc"
