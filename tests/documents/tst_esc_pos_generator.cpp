/*
 * Checks the bytes sent to a receipt printer by playing them back: EscPosGenerator turns texts,
 * rows, rules, QR codes and cuts into commands, and EscPosDecoder turns these into printed lines
 * with positions and styles. The generator remembers the current font between calls, so the order
 * of calls matters, and each playback begins with the bytes of reset(). Positions are counted in
 * dots, 384 across 58 mm paper and 576 across 80 mm. The last tests feed the decoder raw bytes, to
 * show that it refuses commands and does not skip them.
 */
#include "documents/esc_pos_generator.h"
#include "foundation/pos_exception.h"
#include "support/esc_pos_decoder.h"

#include <QTest>

#include <stdexcept>

namespace {

const EscPosStyle kCp1252{.codeTable = QStringLiteral("CP1252")};

// The paper must be the one the generator was made for, since wrapping and positions depend on it;
// without an argument it is 58 mm. Bytes the decoder does not accept end in a std::runtime_error,
// which fails the calling test.
QList<PrintedLine> play(const QByteArray& bytes, PrinterPaperSize paper = PrinterPaperSize::mm58) {
    return EscPosDecoder::decode(bytes, paper);
}

}  // namespace

class TstEscPosGenerator : public QObject {
    Q_OBJECT

  private slots:
    void stylesSetWhatTheyName();
    void fontCarriesOverToLaterLines();
    void ruleFillsTheLineOfTheCurrentFont_data();
    void ruleFillsTheLineOfTheCurrentFont();
    void longTextWrapsAtThePaperWidth();
    void rowsPlaceColumnsOnTheGrid();
    void multiLineRowContinuesInItsColumn();
    void singleLineRowCutsToItsColumn();
    void rowRefusesWidthsThatDoNotMakeTwelve_data();
    void rowRefusesWidthsThatDoNotMakeTwelve();
    void feedAndCut();
    void qrCodeIsCentredWithItsSettings();
    void qrCodeTooLongFails();
    void textsPrintInWindows1252();
    void characterOutsideTheTableFailsNamingIt();
    void controlCharactersPrintAsBlanks();
    void decoderRefusesWhatNoTicketMaySend_data();
    void decoderRefusesWhatNoTicketMaySend();
};

void TstEscPosGenerator::stylesSetWhatTheyName() {
    EscPosGenerator g(PrinterPaperSize::mm80);
    QByteArray bytes = g.reset();
    bytes += g.text(QStringLiteral("Cafe"),
                    {.align = EscPosAlign::center, .bold = true, .codeTable = u"CP1252"_qs});
    bytes += g.text(QStringLiteral("Total"), {.align = EscPosAlign::right, .doubleHeight = true});
    bytes += g.text(QStringLiteral("nota"), {.font = EscPosFont::b});
    const QList<PrintedLine> lines = play(bytes, PrinterPaperSize::mm80);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].align, EscPosAlign::center);
    QCOMPARE(lines[0].spans[0].bold, true);
    // Four characters of 12 dots take 48, so the centred text starts at (576 - 48) / 2 = 264.
    QCOMPARE(lines[0].spans[0].x, (576 - 4 * 12) / 2);
    QCOMPARE(lines[1].align, EscPosAlign::right);
    // The second style does not mention bold, so the bold of the first line must have been
    // switched off again. The font behaves differently, as the next test shows.
    QCOMPARE(lines[1].spans[0].bold, false);
    QCOMPARE(lines[1].spans[0].doubleHeight, true);
    QCOMPARE(lines[1].spans[0].x, 576 - 5 * 12);
    QCOMPARE(lines[2].spans[0].font, EscPosFont::b);
    QCOMPARE(lines[2].spans[0].doubleHeight, false);
}

void TstEscPosGenerator::fontCarriesOverToLaterLines() {
    EscPosGenerator g(PrinterPaperSize::mm80);
    QByteArray bytes = g.reset();
    bytes += g.text(u"a"_qs, {});
    bytes += g.text(u"b"_qs, {.font = EscPosFont::b});
    // Names no font and so prints in the font of the line before, B. Only reset() brings back A,
    // which the fourth line shows; currentFont() has to agree with what the decoder saw.
    bytes += g.text(u"c"_qs, {});
    QCOMPARE(g.currentFont(), EscPosFont::b);
    bytes += g.reset();
    bytes += g.text(u"d"_qs, {});
    QCOMPARE(g.currentFont(), EscPosFont::a);
    const QList<PrintedLine> lines = play(bytes, PrinterPaperSize::mm80);
    QCOMPARE(lines[0].spans[0].font, EscPosFont::a);
    QCOMPARE(lines[2].spans[0].font, EscPosFont::b);
    QCOMPARE(lines[3].spans[0].font, EscPosFont::a);
}

// The length is the paper width divided by the character width, rounded down. Font A gives 384 /
// 12 = 32 and 576 / 12 = 48; the numbers for font B fit a character of 9 dots, where 384 / 9
// leaves 42 and a rest of 6 dots.
void TstEscPosGenerator::ruleFillsTheLineOfTheCurrentFont_data() {
    QTest::addColumn<PrinterPaperSize>("paper");
    QTest::addColumn<EscPosFont>("font");
    QTest::addColumn<int>("length");
    QTest::newRow("58 mm, font A") << PrinterPaperSize::mm58 << EscPosFont::a << 32;
    QTest::newRow("58 mm, font B") << PrinterPaperSize::mm58 << EscPosFont::b << 42;
    QTest::newRow("80 mm, font A") << PrinterPaperSize::mm80 << EscPosFont::a << 48;
    QTest::newRow("80 mm, font B") << PrinterPaperSize::mm80 << EscPosFont::b << 64;
}

void TstEscPosGenerator::ruleFillsTheLineOfTheCurrentFont() {
    QFETCH(PrinterPaperSize, paper);
    QFETCH(EscPosFont, font);
    QFETCH(int, length);
    EscPosGenerator g(paper);
    QByteArray bytes = g.reset();
    // rule() takes no font of its own, so a line of text has to set it first.
    bytes += g.text(u"x"_qs, {.font = font});
    bytes += g.rule();
    const QList<PrintedLine> lines = play(bytes, paper);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1].text(), QString(length, u'-'));
    QCOMPARE(lines[1].spans[0].font, font);
}

void TstEscPosGenerator::longTextWrapsAtThePaperWidth() {
    EscPosGenerator g(PrinterPaperSize::mm58);
    const QString text(40, u'x');
    QByteArray bytes = g.reset();
    bytes += g.text(text, {.align = EscPosAlign::center});
    const QList<PrintedLine> lines = play(bytes);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].text(), QString(32, u'x'));
    QCOMPARE(lines[1].text(), QString(8, u'x'));
    // The remainder is centred by itself: 8 characters take 96 dots and start at 144.
    QCOMPARE(lines[1].spans[0].x, (384 - 8 * 12) / 2);
}

// Widths are twelfths of the paper, so 4 stands for 192 of the 576 dots. With a gap of 5 dots,
// "Taxa%" ends at 379 and starts at 319, while "IVA" in the last column has no gap after it and
// starts at 540.
void TstEscPosGenerator::rowsPlaceColumnsOnTheGrid() {
    EscPosGenerator g(PrinterPaperSize::mm80);
    QByteArray bytes = g.reset();
    bytes += g.row({{u"Incid."_qs, 4, {}},
                    {u"Taxa%"_qs, 4, {.align = EscPosAlign::right, .bold = true}},
                    {u"IVA"_qs, 4, {.align = EscPosAlign::right}}});
    const QList<PrintedLine> lines = play(bytes, PrinterPaperSize::mm80);
    QCOMPARE(lines.size(), 1);
    const QList<PrintedSpan>& spans = lines[0].spans;
    QCOMPARE(spans.size(), 3);
    QCOMPARE(spans[0].x, 0);
    // A column ends the gap before the next one starts; the last reaches the edge.
    QCOMPARE(spans[1].x + 5 * 12, 384 - EscPosGenerator::columnGapDots);
    QCOMPARE(spans[1].bold, true);
    QCOMPARE(spans[2].x + 3 * 12, 576);
    QCOMPARE(lines[0].text(), u"Incid. Taxa% IVA"_qs);
}

void TstEscPosGenerator::multiLineRowContinuesInItsColumn() {
    EscPosGenerator g(PrinterPaperSize::mm58);
    // A half of 58 mm paper in font A holds (192 - 5) / 12 = 15 characters.
    QByteArray bytes = g.reset();
    // Lines break between words at 15 characters: "Bolo de chocolate" would take 17, and
    // "chocolate com nozes" 19. The price is used up on the first line, so the later lines hold a
    // single span.
    bytes += g.row({{u"Bolo de chocolate com nozes"_qs, 6, {}},
                    {u"2,50"_qs, 6, {.align = EscPosAlign::right}}});
    const QList<PrintedLine> lines = play(bytes);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].spans[0].text, u"Bolo de"_qs);
    QCOMPARE(lines[0].spans[1].text, u"2,50"_qs);
    QCOMPARE(lines[1].spans.size(), 1);
    QCOMPARE(lines[1].spans[0].x, 0);
    QCOMPARE(lines[1].spans[0].text, u"chocolate com"_qs);
    QCOMPARE(lines[2].spans[0].text, u"nozes"_qs);
}

// In this mode the text is cut at the 15 characters of its column, in the middle of a word if need
// be, and the rest is dropped.
void TstEscPosGenerator::singleLineRowCutsToItsColumn() {
    EscPosGenerator g(PrinterPaperSize::mm58);
    QByteArray bytes = g.reset();
    bytes += g.row({{u"Bolo de chocolate com nozes"_qs, 6, {}},
                    {u"2,50"_qs, 6, {.align = EscPosAlign::right}}},
                   EscPosRowMode::singleLine);
    const QList<PrintedLine> lines = play(bytes);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].spans[0].text, u"Bolo de chocola"_qs);
}

// Two of the rows do add up to twelve, 0 + 12 and 13 - 1, so checking the sum is not enough: each
// width must be positive too.
void TstEscPosGenerator::rowRefusesWidthsThatDoNotMakeTwelve_data() {
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("6 + 5") << QList<int>{6, 5};
    QTest::newRow("6 + 7") << QList<int>{6, 7};
    QTest::newRow("0 + 12") << QList<int>{0, 12};
    QTest::newRow("13 - 1") << QList<int>{13, -1};
    QTest::newRow("no columns") << QList<int>{};
}

void TstEscPosGenerator::rowRefusesWidthsThatDoNotMakeTwelve() {
    QFETCH(QList<int>, widths);
    QList<EscPosColumn> columns;
    for (int width : widths) {
        columns.append({u"x"_qs, width, {}});
    }
    EscPosGenerator g(PrinterPaperSize::mm80);
    QVERIFY_THROWS_EXCEPTION(ArgumentError, g.row(columns));
}

void TstEscPosGenerator::feedAndCut() {
    EscPosGenerator g(PrinterPaperSize::mm58);
    QByteArray bytes = g.reset();
    bytes += g.text(u"fim"_qs, {});
    bytes += g.feed(3);
    bytes += g.cut();
    const QList<PrintedLine> lines = play(bytes);
    QCOMPARE(lines.size(), 1 + 3 + 5 + 1);
    for (qsizetype i = 1; i < 9; ++i) {
        QVERIFY(lines[i].isEmptyText());
    }
    QCOMPARE(lines.last().kind, PrintedLine::Kind::cut);
}

void TstEscPosGenerator::qrCodeIsCentredWithItsSettings() {
    EscPosGenerator g(PrinterPaperSize::mm80);
    const QString data = u"A:509999999*B:999999990*C:PT*D:FS*H:ABCD-1"_qs;
    QByteArray bytes = g.reset();
    bytes += g.qrCode(data, 8, EscPosQrLevel::l);
    bytes += g.text(u"depois"_qs, {});
    const QList<PrintedLine> lines = play(bytes, PrinterPaperSize::mm80);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].kind, PrintedLine::Kind::qrCode);
    QCOMPARE(lines[0].align, EscPosAlign::center);
    QCOMPARE(lines[0].qrData, data.toLatin1());
    QCOMPARE(lines[0].qrModuleSize, 8);
    QCOMPARE(lines[0].qrLevel, 0);
    // The code is centred without being asked, and that must not carry over to the text after it.
    QCOMPARE(lines[1].align, EscPosAlign::left);
}

// The largest QR code holds 2953 bytes at level L. The exception comes from the generator, so no
// bytes are handed over for printing.
void TstEscPosGenerator::qrCodeTooLongFails() {
    EscPosGenerator g(PrinterPaperSize::mm80);
    QVERIFY_THROWS_EXCEPTION(PlainException, g.qrCode(QString(3000, u'A'), 6, EscPosQrLevel::l));
}

// Dashes, curly double quotes, the euro sign and accented letters print as they are. Three
// characters are replaced by plain ones, » by a double quote, ’ by an apostrophe and • by a full
// stop, although Windows-1252 has them.
void TstEscPosGenerator::textsPrintInWindows1252() {
    EscPosGenerator g(PrinterPaperSize::mm80);
    const QString text =
        u"Menu 5\u20AC \u2013 \u201CCaf\u00E9\u201D \u2014 Rel\u00F3rio \u00BBok\u2019s \u2022"_qs;
    QByteArray bytes = g.reset();
    bytes += g.text(text, kCp1252);
    const QList<PrintedLine> lines = play(bytes, PrinterPaperSize::mm80);
    QCOMPARE(lines[0].text(),
             u"Menu 5\u20AC \u2013 \u201CCaf\u00E9\u201D \u2014 Rel\u00F3rio \"ok's ."_qs);
}

void TstEscPosGenerator::characterOutsideTheTableFailsNamingIt() {
    EscPosGenerator g(PrinterPaperSize::mm80);
    g.reset();
    try {
        g.text(u"Feito \u2713"_qs, kCp1252);
        // Reached only if text() did not throw. The message must name the character both as itself
        // and by its code point, so that it can be found in the ticket's data.
        QFAIL("printed a character outside Windows-1252");
    } catch (const PlainException& error) {
        QCOMPARE(error.userText(),
                 u"Exception: A impressora nao imprime o caracter \"\u2713\" (U+2713)."_qs);
    }
}

// Each control character becomes exactly one blank and the letters around it stay, so the 16
// characters remain 16. The literal is split before the "b" because "\x00b" would be read as one
// longer hexadecimal escape.
void TstEscPosGenerator::controlCharactersPrintAsBlanks() {
    EscPosGenerator g(PrinterPaperSize::mm58);
    // ESC p opens the cash drawer, GS V cuts, ESC t changes the code table.
    const QString hostile =
        u"a\x1Bp\x00\x19z\x1DV\x00"
        u"b\x1Bt\x02\u0085c\u007F"_qs;
    QByteArray bytes = g.reset();
    bytes += g.text(hostile, kCp1252);
    // Sets no code table, so it prints with the one still selected. Had the ESC t in the text
    // above reached the printer, this letter would come out differently or be refused.
    bytes += g.text(u"\u00E9"_qs, {});
    const QList<PrintedLine> lines = play(bytes);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].text(), u"a p  z V b t  c "_qs);
    QCOMPARE(lines[1].text(), u"\u00E9"_qs);
}

void TstEscPosGenerator::decoderRefusesWhatNoTicketMaySend_data() {
    QTest::addColumn<QByteArray>("bytes");
    // The length is given because the bytes contain a zero, at which a plain C string would end.
    QTest::newRow("cash drawer") << QByteArray("\x1Bp\x00\x19\xFA", 5);
    QTest::newRow("real-time status") << QByteArray("\x10\x04\x01", 3);
    QTest::newRow("code page 2") << QByteArray("\x1Bt\x02", 3);
    QTest::newRow("double width") << QByteArray("\x1D!\x11", 3);
    QTest::newRow("partial cut") << QByteArray("\x1DV\x01", 3);
    // Page 16 is accepted, but Windows-1252 has no character at 0x81.
    QTest::newRow("byte missing on page 16") << QByteArray("\x1Bt\x10\x81\n", 5);
    // Text without a line feed stays in the printer's buffer, so bytes that end this way count as
    // an error.
    QTest::newRow("text never printed") << QByteArray("abc");
    QTest::newRow("cut short") << QByteArray("\x1B");
}

void TstEscPosGenerator::decoderRefusesWhatNoTicketMaySend() {
    QFETCH(QByteArray, bytes);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, play(bytes));
}

// These tests work on bytes and strings alone, so they run without a window system.
QTEST_GUILESS_MAIN(TstEscPosGenerator)
#include "tst_esc_pos_generator.moc"
