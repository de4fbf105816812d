/*
 * Tests the invoice and text tickets that ThermalTicketBuilder makes for 58 mm and 80 mm paper.
 * Each test builds bytes from a fixture, decodes them into printed lines with EscPosDecoder, and
 * checks text, order, font, alignment and QR data on those lines rather than on raw bytes. The 58
 * mm tests take their expected text from the Portugal formatter, while the 80 mm tests spell out
 * the expected rows. The QR tests go one step further: they draw the decoded lines as a picture
 * and read the symbol back from it. Some tests also save such pictures under fixed names.
 */
#include "documents/pos_invoice_portugal_text_formatter.h"
#include "documents/thermal_ticket_builder.h"
#include "foundation/pos_exception.h"
#include "support/esc_pos_decoder.h"
#include "support/esc_pos_ticket_picture.h"
#include "support/qr_image_reader.h"

#include <QTest>

namespace {

// A simplified invoice with everything a ticket can show.
PosInvoice fiscalInvoice() {
    // The figures agree with each other, so change them together: 1234,5 x 0,80 = 987,60, which is
    // 802,93 base plus 184,67 VAT; 802,93 + 5,00 = 807,93 net; 807,93 + 184,67 = 992,60 total; and
    // the payment parts 500 + 492,6 give the same total.
    PosInvoice invoice;
    invoice.company = {.name = u"Cafe Central Lda"_qs,
                       .address = u"Rua Augusta 10, Lisboa"_qs,
                       .vatNumber = u"509999999"_qs};
    invoice.customer = {.name = u"Joana Silva"_qs, .vatNumber = u"123456789"_qs};
    // The two items cover opposite cases. The first has a reference, a thousands dot and a single
    // decimal in its quantity. The second has an empty reference and VAT rate, carries a detail
    // and a law text, and is named so that a search for lines merely starting with "TOTAL" would
    // take it for the total row.
    invoice.items = {
        {.reference = u"CAF"_qs,
         .description = u"Caf\u00E9"_qs,
         .quantity = u"1.234,5"_qs,
         .unitPrice = u"0,80"_qs,
         .vatRate = u"23"_qs,
         .lineTotal = u"987,60"_qs},
        {.reference = u""_qs,
         .description = u"TOTAL MENU"_qs,
         .quantity = u"1"_qs,
         .unitPrice = u"5,00"_qs,
         .vatRate = u""_qs,
         .lineTotal = u"5,00"_qs,
         .detail = u"Menu 5\u20AC \u2013 sobremesa"_qs,
         .law = u"Isento artigo 9.\u00BA"_qs},
    };
    invoice.taxSummary = {
        {.rate = u"23,00"_qs, .base = u"802,93"_qs, .vatAmount = u"184,67"_qs},
        {.rate = u"0,00"_qs, .law = u"M07"_qs, .base = u"5,00"_qs, .vatAmount = u"0,00"_qs}};
    invoice.title = u"FATURA SIMPLIFICADA"_qs;
    invoice.documentType = u"FS"_qs;
    invoice.number = u"12"_qs;
    invoice.uniqueId = u"FS A/12"_qs;
    invoice.table = u"5"_qs;
    invoice.date = QDateTime(QDate(2026, 12, 16), QTime(10, 30));
    invoice.grossSubtotal = u"807,93"_qs;
    invoice.netSubtotal = u"807,93"_qs;
    invoice.discounts = u"0,00"_qs;
    invoice.serviceFee = u"0,00"_qs;
    invoice.taxes = u"184,67"_qs;
    invoice.total = u"992,60"_qs;
    invoice.atcud = u"JFQ3XY-12"_qs;
    invoice.qrText =
        u"A:509999999*B:123456789*C:PT*D:FS*E:N*F:20261216*G:FS A/12*H:JFQ3XY-12*O:992.60*Q:abcd"_qs;
    invoice.payment = PosInvoicePayment{
        .methodLabel = u"Multiplos"_qs,
        .amountPaid = u"992,60"_qs,
        .status = u"Totalmente pago"_qs,
        .parts = {{.typeCode = u"NU"_qs, .methodLabel = u"Numerario"_qs, .amount = u"500"_qs},
                  {.typeCode = u"MB"_qs, .methodLabel = u"Multibanco"_qs, .amount = u"492,6"_qs}}};
    invoice.footer = u"Obrigado pela sua visita"_qs;
    invoice.certificationText = u"Processado por programa certificado"_qs;
    invoice.atSubmissionText = u"Enviado para a AT \u00E0s 2026-12-16 10:31:02."_qs;
    return invoice;
}

// A fiscal QR text with three VAT rates, cut or filled with digits to the size.
QString fiscalQrText(int bytes) {
    // The text is 161 characters long before the fit, all ASCII, so characters and bytes count the
    // same. A size of 120 cuts it inside the I7 field, 170 adds nine zeros and 250 adds 89. The
    // last argument of leftJustified is what allows the cut; without it, sizes below 161 would all
    // give the same 161-byte text.
    return u"A:509999999*B:123456789*C:PT*D:FS*E:N*F:20261216*G:FS A/12*H:JFQ3XY-12*I1:PT*"
           u"I3:100.00*I4:6.00*I5:50.00*I6:6.50*I7:200.00*I8:46.00*N:58.50*O:408.50*Q:abcd*"
           u"R:1234"_qs.leftJustified(bytes, u'0', true);
}

// The same paper size goes to the builder and to the decoder, because fonts, columns and positions
// only make sense against one paper width. Tests that expect a refusal call the builder directly
// instead, as there is nothing to decode.
QList<PrintedLine> print(const PosInvoice& invoice, PrinterPaperSize paper,
                         PosDocumentLanguage language = PosDocumentLanguage::none) {
    return EscPosDecoder::decode(
        ThermalTicketBuilder::_buildInvoiceTicket(invoice, paper, language), paper);
}

// Compares the whole text of a line, not a part of it, so "TOTAL MENU" is never found by a search
// for "TOTAL". Returns -1 when nothing matches, also when from is already past the last line,
// which lets callers pass "found + 1" without a check.
qsizetype indexOf(const QList<PrintedLine>& lines, const QString& text, qsizetype from = 0) {
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (lines[i].text() == text) {
            return i;
        }
    }
    return -1;
}

// Gives the first line of that kind or -1. Callers compare the result with 0 before they use it as
// an index, or expect -1 to show that no such line was printed.
qsizetype indexOfKind(const QList<PrintedLine>& lines, PrintedLine::Kind kind) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == kind) {
            return i;
        }
    }
    return -1;
}

// The total row: "TOTAL" and the amount, bold and double height.
bool isTotalRow(const PrintedLine& line, const QString& amount) {
    return line.spans.size() == 2 && line.spans[0].text == u"TOTAL"_qs &&
           line.spans[1].text == amount && line.spans[0].doubleHeight &&
           line.spans[1].doubleHeight && line.spans[0].bold && line.spans[1].bold;
}

// Looser than isTotalRow on purpose of counting: it ignores the amount, the bold style and the
// number of spans, so a second total row with another amount would still be counted. The text must
// equal "TOTAL" exactly, and the double height keeps ordinary lines out.
qsizetype countTotalRows(const QList<PrintedLine>& lines) {
    return std::count_if(lines.begin(), lines.end(), [](const PrintedLine& line) {
        return !line.spans.isEmpty() && line.spans[0].text == u"TOTAL"_qs &&
               line.spans[0].doubleHeight;
    });
}

// Leaves out blank lines, QR codes and the cut, so the result can be matched by index against the
// lines that were sent. Each line kept has text, which lets callers read its first span.
QList<PrintedLine> textLines(const QList<PrintedLine>& lines) {
    QList<PrintedLine> out;
    for (const PrintedLine& line : lines) {
        if (!line.isEmptyText() && line.kind == PrintedLine::Kind::text) {
            out.append(line);
        }
    }
    return out;
}

// Feed 3, five empty lines, the cut.
void checkEnding(const QList<PrintedLine>& lines) {
    // A ticket needs at least ten lines: one with text, eight blank ones (3 + 5) and the cut. The
    // size is checked first because the last check reads index size - 10, which is 0 for the
    // shortest ticket. A failed check returns from this helper only; Qt Test records the failure,
    // but the calling test goes on with its next statement.
    QVERIFY(lines.size() > 9);
    QCOMPARE(lines.last().kind, PrintedLine::Kind::cut);
    for (qsizetype i = lines.size() - 9; i < lines.size() - 1; ++i) {
        QVERIFY2(lines[i].isEmptyText(), qPrintable(QString::number(i)));
    }
    // The line before the feed must have text, so a ninth blank line fails as well as a missing
    // one. The paper fed out is exactly as long as expected.
    QVERIFY(!lines[lines.size() - 10].isEmptyText());
}

}  // namespace

// Qt Test runs the private slots one by one. A slot whose name ends in _data is not a test: it
// fills the table for the slot with the same name without the suffix, which then runs once per
// row. Renaming one of a pair without the other breaks that link, and QFETCH finds no data.
class TstThermalTicketBuilder : public QObject {
    Q_OBJECT

  private slots:
    void ticket58PrintsTheFormattersLinesInFontB();
    void ticket58StylesTitlesAndSectionHeads_data();
    void ticket58StylesTitlesAndSectionHeads();
    void ticket58PrintsTheQrCodeWhereItsLineStood_data();
    void ticket58PrintsTheQrCodeWhereItsLineStood();
    void ticket58WithoutQrTextPrintsNothingForIt();
    void ticket58SecondLanguageTotalLabelFollowsTheRow();
    void ticket80PrintsInTheDocumentsOrder();
    void ticket80TablePreviewLeavesLaterLinesInFontB();
    void ticket80CreditNoteAndDeliveryNote();
    void ticket80SecondLanguage();
    void ticketsRefuseCharactersOutsideTheTable_data();
    void ticketsRefuseCharactersOutsideTheTable();
    void controlBytesInTextsPrintAsBlanks_data();
    void controlBytesInTextsPrintAsBlanks();
    void textTicketPrintsEachLineWhole_data();
    void textTicketPrintsEachLineWhole();
    void textTicketRefusesCharactersOutsideTheTable();
    void qrTextControlBytesBecomeBlanks_data();
    void qrTextControlBytesBecomeBlanks();
    void qrCodeFitsThePaper_data();
    void qrCodeFitsThePaper();
    void qrCodeShrunkToFitKeepsThirtyMillimetres();
};

void TstThermalTicketBuilder::textTicketPrintsEachLineWhole_data() {
    QTest::addColumn<PrinterPaperSize>("paper");
    QTest::addColumn<int>("width");
    // Font B is narrower, so 58 mm paper takes 42 columns of it, while 80 mm paper takes 48
    // columns of font A. The width column sets the length of the full-width report lines.
    QTest::addColumn<EscPosFont>("font");
    QTest::newRow("58 mm") << PrinterPaperSize::mm58 << 42 << EscPosFont::b;
    QTest::newRow("80 mm") << PrinterPaperSize::mm80 << 48 << EscPosFont::a;
}

void TstThermalTicketBuilder::textTicketPrintsEachLineWhole() {
    QFETCH(PrinterPaperSize, paper);
    QFETCH(int, width);
    QFETCH(EscPosFont, font);
    // Three of the lines fill the paper exactly, for example 34 + 8 = 42 columns for the one with
    // the price, so a builder that wrapped one column too early would split them and change the
    // line count. The euro sign and the dash are in Windows-1252 but not in Latin-1, which shows
    // that the text goes through the printer's own table.
    const QList<QString> report{
        u"Relat\u00F3rio de vendas"_qs,
        QString(width, u'='),
        u"Caf\u00E9"_qs.leftJustified(width - 8) + u"  12,50"_qs.rightJustified(8),
        u"Menu 5\u20AC \u2013 \u00E0 la carte"_qs,
        QString(width, u'-'),
    };
    const QList<PrintedLine> lines =
        EscPosDecoder::decode(ThermalTicketBuilder::_buildTextTicket(report, paper), paper);
    const QList<PrintedLine> printed = textLines(lines);
    // Must come before the loop, which reads printed by the indexes of report.
    QCOMPARE(printed.size(), report.size());
    for (qsizetype i = 0; i < report.size(); ++i) {
        QCOMPARE(printed[i].text(), report[i]);
        QCOMPARE(printed[i].spans[0].font, font);
        QCOMPARE(printed[i].spans[0].bold, false);
        QCOMPARE(printed[i].align, EscPosAlign::left);
    }
    checkEnding(lines);
}

void TstThermalTicketBuilder::textTicketRefusesCharactersOutsideTheTable() {
    try {
        // The first line can be printed and the second cannot, so one bad character anywhere
        // refuses the whole ticket. QFAIL is reached only if nothing was thrown.
        ThermalTicketBuilder::_buildTextTicket({u"ok"_qs, u"\u4E2D"_qs}, PrinterPaperSize::mm80);
        QFAIL("printed a character outside Windows-1252");
    } catch (const PlainException& error) {
        QCOMPARE(error.message(), u"A impressora nao imprime o caracter \"\u4E2D\" (U+4E2D)."_qs);
    }
}

void TstThermalTicketBuilder::ticket58PrintsTheFormattersLinesInFontB() {
    const PosInvoice invoice = fiscalInvoice();
    const QList<PrintedLine> lines = print(invoice, PrinterPaperSize::mm58);
    EscPosTicketPicture::save(lines, PrinterPaperSize::mm58, u"thermal_ticket_58mm"_qs);
    checkEnding(lines);

    // Every formatter line prints as it is, in order, but the total line and
    // the QR placeholder, which become the total row and the QR code.
    QList<QString> expected;
    // The expected lines come from the formatter itself, run on the same invoice and language. A
    // change of wording there does not break this test; a line that the builder drops, adds,
    // reorders or alters does.
    for (const PosTicketTextLine& line :
         PosInvoicePortugalTextFormatter::formatLines(invoice, PosDocumentLanguage::none)) {
        if (line.kind == PosTicketTextLine::Kind::text) {
            expected.append(line.text);
        }
    }
    QList<QString> printed;
    // Takes off the last nine lines, the eight blank ones of the feed and the cut, which the
    // formatter knows nothing about. Blank lines inside the ticket stay and must match.
    for (const PrintedLine& line : lines.mid(0, lines.size() - 9)) {
        if (line.kind != PrintedLine::Kind::text || isTotalRow(line, u"992,60 EUR"_qs)) {
            continue;
        }
        // A blank line has no span and is recorded as an empty string, which compares equal to the
        // formatter's empty line. Other lines are recorded by their first span alone, so a line
        // split into several spans would not match its formatter line.
        printed.append(line.spans.isEmpty() ? QString() : line.spans[0].text);
        for (const PrintedSpan& span : line.spans) {
            QCOMPARE(span.font, EscPosFont::b);
            QCOMPARE(span.doubleHeight, false);
        }
        QCOMPARE(line.align, EscPosAlign::left);
    }
    QCOMPARE(printed, expected);

    // One total row only: the item named "TOTAL MENU" is an ordinary line.
    QCOMPARE(countTotalRows(lines), 1);
    const qsizetype menu = indexOf(lines, u"TOTAL MENU"_qs);
    QVERIFY(menu >= 0);
    QCOMPARE(lines[menu].spans[0].doubleHeight, false);
    QVERIFY(indexOf(lines, u"Menu 5\u20AC \u2013 sobremesa"_qs) > menu);
}

void TstThermalTicketBuilder::ticket58StylesTitlesAndSectionHeads_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("titleBold");
    QTest::newRow("simplified invoice") << u"FATURA SIMPLIFICADA"_qs << true;
    // This title is expected in normal weight, so the row shows that bold depends on the title's
    // text and not on its place in the ticket.
    QTest::newRow("invoice receipt") << u"FACTURA RECIBO"_qs << false;
}

void TstThermalTicketBuilder::ticket58StylesTitlesAndSectionHeads() {
    QFETCH(QString, title);
    QFETCH(bool, titleBold);
    PosInvoice invoice = fiscalInvoice();
    invoice.title = title;
    const QList<PrintedLine> lines = print(invoice, PrinterPaperSize::mm58);
    // Compares trimmed text because the 58 mm ticket prints the formatter's lines with their
    // padding, left aligned. The first match decides. The searched texts are not empty, so a
    // matching line has at least one span to read.
    const auto boldOf = [&lines](const QString& trimmedText) {
        for (const PrintedLine& line : lines) {
            if (line.text().trimmed() == trimmedText) {
                return line.spans[0].bold;
            }
        }
        qWarning() << "no line" << trimmedText;
        return false;
    };
    QCOMPARE(boldOf(title), titleBold);
    QVERIFY(boldOf(u"CLIENTE"_qs));
    QVERIFY(boldOf(u"IVA"_qs));
    QVERIFY(boldOf(u"PAGAMENTO"_qs));
    QVERIFY(boldOf(u"ATCUD: JFQ3XY-12"_qs));
    QVERIFY(!boldOf(u"JOANA SILVA"_qs));
    QVERIFY(!boldOf(u"Obrigado pela sua visita"_qs));
}

void TstThermalTicketBuilder::ticket58PrintsTheQrCodeWhereItsLineStood_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("moduleSize");
    QTest::newRow("FS") << u"FS"_qs << 8;
    // The blanks and small letters show that the document type is matched after trimming and
    // without regard to case; otherwise this row would get size 8 like the one above.
    QTest::newRow("VM") << u" vm "_qs << 6;
}

void TstThermalTicketBuilder::ticket58PrintsTheQrCodeWhereItsLineStood() {
    QFETCH(QString, type);
    QFETCH(int, moduleSize);
    PosInvoice invoice = fiscalInvoice();
    invoice.documentType = type;
    const QList<PrintedLine> lines = print(invoice, PrinterPaperSize::mm58);
    const qsizetype qr = indexOfKind(lines, PrintedLine::Kind::qrCode);
    // Greater than 0 rather than at least 0, because the line before the code is read below.
    QVERIFY(qr > 0);
    QCOMPARE(lines[qr].qrData, invoice.qrText->toLatin1());
    QCOMPARE(lines[qr].qrModuleSize, moduleSize);
    QCOMPARE(lines[qr].qrLevel, 0);
    QCOMPARE(lines[qr].align, EscPosAlign::center);
    QCOMPARE(lines[qr - 1].text().trimmed(), u"ATCUD: JFQ3XY-12"_qs);
    // The formatter marks the place of the code with this placeholder text. It must be replaced by
    // the code, never printed beside it.
    QCOMPARE(indexOf(lines, u"__POS_INVOICE_QR_CODE__"_qs), -1);
}

void TstThermalTicketBuilder::ticket58WithoutQrTextPrintsNothingForIt() {
    PosInvoice invoice = fiscalInvoice();
    invoice.qrText = std::nullopt;
    const QList<PrintedLine> lines = print(invoice, PrinterPaperSize::mm58);
    QCOMPARE(indexOfKind(lines, PrintedLine::Kind::qrCode), -1);
    const auto atcud = std::find_if(lines.begin(), lines.end(), [](const PrintedLine& line) {
        return line.text().trimmed() == u"ATCUD: JFQ3XY-12"_qs;
    });
    QVERIFY(atcud != lines.end());
    // The certification text follows the ATCUD line directly, so a missing code leaves neither a
    // placeholder nor a blank line behind.
    QVERIFY((atcud + 1)->text().contains(u"Processado por programa"_qs));
}

void TstThermalTicketBuilder::ticket58SecondLanguageTotalLabelFollowsTheRow() {
    const QList<PrintedLine> lines =
        print(fiscalInvoice(), PrinterPaperSize::mm58, PosDocumentLanguage::deDe);
    EscPosTicketPicture::save(lines, PrinterPaperSize::mm58, u"thermal_ticket_58mm_de"_qs);
    QCOMPARE(countTotalRows(lines), 1);
    qsizetype total = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isTotalRow(lines[i], u"992,60 EUR"_qs)) {
            total = i;
        }
    }
    QVERIFY(total > 0);
    // The total row has no room made for a second label, so the translation stands on the line
    // right below it, back in font B and at normal height. This also shows that the row's double
    // height is switched off again.
    QCOMPARE(lines[total + 1].text(), u"/ GESAMT"_qs);
    QCOMPARE(lines[total + 1].spans[0].font, EscPosFont::b);
    QCOMPARE(lines[total + 1].spans[0].doubleHeight, false);
}

void TstThermalTicketBuilder::ticket80PrintsInTheDocumentsOrder() {
    const QList<PrintedLine> lines = print(fiscalInvoice(), PrinterPaperSize::mm80);
    EscPosTicketPicture::save(lines, PrinterPaperSize::mm80, u"thermal_ticket_80mm"_qs);
    checkEnding(lines);
    // Expected rows join the left and right parts with one blank. They also show how values are
    // reworked: "1.234,5" prints as 1234,50, an empty VAT rate as 0,00%, the customer's name in
    // capitals, and the item without a reference without the " - " prefix.
    const QList<QString> order{
        u"Cafe Central Lda"_qs,
        QString(48, u'-'),
        u"FATURA SIMPLIFICADA"_qs,
        u"Documento: FS A/12"_qs,
        u"Data: 16/12/2026"_qs,
        u"Mesa/Comanda: 5"_qs,
        QString(48, u'-'),
        u"CLIENTE"_qs,
        u"JOANA SILVA"_qs,
        u"NIF: 123456789"_qs,
        QString(48, u'-'),
        u"CAF - Caf\u00E9"_qs,
        u"Qtd. 1234,50 Preco 0,80"_qs,
        u"IVA 23,00% Valor 987,60"_qs,
        u"TOTAL MENU"_qs,
        u"Qtd. 1,00 Preco 5,00"_qs,
        u"IVA 0,00% Valor 5,00"_qs,
        u"Menu 5\u20AC \u2013 sobremesa"_qs,
        u"Lei: Isento artigo 9.\u00BA"_qs,
        QString(24, u'-'),
        u"IVA"_qs,
        u"Incid. Taxa% IVA"_qs,
        u"802,93 23,00 184,67"_qs,
        u"5,00 0,00 0,00"_qs,
        u"Lei: M07"_qs,
        QString(),
        u"Sub Total 807,93"_qs,
        u"IVA 184,67"_qs,
        QString(24, u'-'),
        u"PAGAMENTO"_qs,
        u"Numerario 500,00"_qs,
        u"Multibanco 492,60"_qs,
        u"Valor pago 992,60"_qs,
        u"Estado: Totalmente pago"_qs,
        u"TOTAL 992,60 EUR"_qs,
        QString(24, u'-'),
        u"ATCUD: JFQ3XY-12"_qs,
    };
    qsizetype at = 0;
    // Each search starts after the line found last, so the repeated rules and the second "IVA"
    // match their own later lines. Other lines may stand between two entries. A missing text gives
    // -1, which is below at and fails the check too.
    for (const QString& text : order) {
        const qsizetype found = indexOf(lines, text, at);
        QVERIFY2(found >= at, qPrintable(u"missing or out of order: "_qs + text));
        at = found + 1;
    }
    const qsizetype qr = indexOfKind(lines, PrintedLine::Kind::qrCode);
    // At this point at is the index right after the ATCUD line, so the code must follow it with
    // nothing between.
    QCOMPARE(qr, at);
    QCOMPARE(lines[qr].qrModuleSize, 8);
    QCOMPARE(lines[qr].align, EscPosAlign::center);

    // The footers after the code, each small and centred.
    QList<QString> footers = PosInvoicePortugalTextFormatter::footerCertificationLines(48);
    // Trimmed because centring is done here by the printer's alignment, checked below, and not by
    // blanks in the text.
    for (QString& line : footers) {
        line = line.trimmed();
    }
    // The submission text loses its final full stop in print: the invoice holds "10:31:02." and
    // the ticket shows "10:31:02".
    footers += {u"Enviado para a AT \u00E0s 2026-12-16 10:31:02"_qs,
                u"Emitente: Cafe Central Lda"_qs, u"NIF do emitente: 509999999"_qs,
                u"Rua Augusta 10, Lisboa"_qs, u"Obrigado pela sua visita"_qs};
    for (const QString& text : footers) {
        const qsizetype found = indexOf(lines, text, at);
        QVERIFY2(found >= at, qPrintable(u"missing or out of order: "_qs + text));
        QCOMPARE(lines[found].align, EscPosAlign::center);
        QCOMPARE(lines[found].spans[0].font, EscPosFont::b);
        at = found + 1;
    }
    QVERIFY(lines[at].text().startsWith(u'@'));

    const qsizetype header = indexOf(lines, u"Cafe Central Lda"_qs);
    QCOMPARE(lines[header].align, EscPosAlign::center);
    QVERIFY(lines[header].spans[0].bold);
    QVERIFY(isTotalRow(lines[indexOf(lines, u"TOTAL 992,60 EUR"_qs)], u"992,60 EUR"_qs));
    const PrintedLine& amount = lines[indexOf(lines, u"IVA 23,00% Valor 987,60"_qs)];
    QVERIFY(!amount.spans[0].bold);
    QVERIFY(amount.spans[1].bold);
    QCOMPARE(amount.spans[1].font, EscPosFont::a);
    // A font A character is 12 dots wide and 48 x 12 = 576 dots is the full width of the paper.
    // The right part must end exactly at that edge, whatever its length.
    QCOMPARE(amount.spans[1].x + amount.spans[1].text.size() * 12, 576);
}

void TstThermalTicketBuilder::ticket80TablePreviewLeavesLaterLinesInFontB() {
    PosInvoice invoice = fiscalInvoice();
    invoice.documentType = u"VM"_qs;
    invoice.title = u"VISUALIZACAO DE MESA"_qs;
    const QList<PrintedLine> lines = print(invoice, PrinterPaperSize::mm80);
    EscPosTicketPicture::save(lines, PrinterPaperSize::mm80,
                              u"thermal_ticket_80mm_table_preview"_qs);
    const qsizetype notice = indexOf(lines, u"NAO E DOCUMENTO FISCAL"_qs);
    QVERIFY(notice > 0);
    QCOMPARE(lines[notice].spans[0].font, EscPosFont::b);
    QCOMPARE(lines[notice].align, EscPosAlign::center);
    // Lines before the notice are still in font A, so the change of font begins with the notice
    // and not at the top of the ticket.
    QCOMPARE(lines[notice - 2].spans[0].font, EscPosFont::a);
    QCOMPARE(indexOf(lines, QString(48, u'-'), notice), -1);
    // Rules follow the font: 64 columns of 9 dots and 48 columns of 12 dots both fill 576 dots.
    // After the notice only the 64-column rule may appear; a 48-column one would stop short of the
    // right edge.
    QVERIFY(indexOf(lines, QString(64, u'-'), notice) > notice);
    QCOMPARE(lines[indexOf(lines, u"CLIENTE"_qs)].spans[0].font, EscPosFont::b);
    QCOMPARE(lines[indexOfKind(lines, PrintedLine::Kind::qrCode)].qrModuleSize, 6);
}

void TstThermalTicketBuilder::ticket80CreditNoteAndDeliveryNote() {
    PosInvoice credit = fiscalInvoice();
    credit.documentType = u"NC"_qs;
    credit.title = u"DEVOLUCAO BALCAO"_qs;
    // The blanks around the origin, the reason and the payment method must be gone in print, and
    // the fee "1,5" must print as 1,50.
    credit.originDocument = u" FS A/11 "_qs;
    credit.creditReason = u" Artigo danificado "_qs;
    credit.discounts = u"10,00"_qs;
    // The gross subtotal rises with the discount, 817,93 - 10,00 = 807,93, so the net subtotal and
    // the total of the fixture still hold.
    credit.grossSubtotal = u"817,93"_qs;
    credit.serviceFee = u"1,5"_qs;
    // This payment has no parts, so the method itself is printed as "Forma: Numerario" instead of
    // one row per part.
    credit.payment = PosInvoicePayment{.methodLabel = u" Numerario "_qs,
                                       .amountPaid = u"992,6"_qs,
                                       .status = u"Totalmente pago"_qs};
    QList<PrintedLine> lines = print(credit, PrinterPaperSize::mm80);
    const qsizetype origin = indexOf(lines, u"DOCUMENTO DE ORIGEM"_qs);
    QVERIFY(origin > 0);
    QVERIFY(lines[origin].spans[0].bold);
    QCOMPARE(lines[origin + 1].text(), u"FS A/11"_qs);
    QCOMPARE(lines[origin + 2].text(), u"Motivo: Artigo danificado"_qs);
    const qsizetype gross = indexOf(lines, u"Total bruto 817,93"_qs);
    QVERIFY(gross > 0);
    QCOMPARE(lines[gross + 1].text(), u"Descontos 10,00"_qs);
    QVERIFY(indexOf(lines, u"Taxa servico 1,50"_qs) > gross);
    QVERIFY(indexOf(lines, u"Forma: Numerario"_qs) > gross);

    PosInvoice delivery = fiscalInvoice();
    delivery.documentType = u"TL"_qs;
    delivery.title = u"TALAO DE ENTREGA"_qs;
    // The code is left out here, yet the ATCUD line is still expected below: the two do not depend
    // on each other. The delivery note also shows quantities without prices, no total row and no
    // payment section.
    delivery.qrText = std::nullopt;
    lines = print(delivery, PrinterPaperSize::mm80);
    QVERIFY(indexOf(lines, u"Qtd. 1234,50"_qs) > 0);
    QCOMPARE(indexOf(lines, u"Qtd. 1234,50 Preco 0,80"_qs), -1);
    QCOMPARE(countTotalRows(lines), 0);
    QCOMPARE(indexOf(lines, u"PAGAMENTO"_qs), -1);
    QVERIFY(indexOf(lines, u"ATCUD: JFQ3XY-12"_qs) > 0);
}

void TstThermalTicketBuilder::ticket80SecondLanguage() {
    const QList<PrintedLine> lines =
        print(fiscalInvoice(), PrinterPaperSize::mm80, PosDocumentLanguage::deDe);
    EscPosTicketPicture::save(lines, PrinterPaperSize::mm80, u"thermal_ticket_80mm_de"_qs);
    // Short labels share a line with their translation after a slash, while rows with several
    // columns are printed again below in the second language with the same figures. The total row
    // stays as it is and gets its label underneath.
    const QList<QString> order{
        u"FATURA SIMPLIFICADA"_qs,
        u"Coupon"_qs,
        u"Data / Datum: 16/12/2026"_qs,
        u"CLIENTE / KUNDE"_qs,
        u"Qtd. 1234,50 Preco 0,80"_qs,
        u"Menge 1234,50 Preis 0,80"_qs,
        u"IVA 23,00% Valor 987,60"_qs,
        u"MwSt. 23,00% Betrag 987,60"_qs,
        u"Lei / Gesetz: Isento artigo 9.\u00BA"_qs,
        u"RESUMO DE IMPOSTOS / STEUER\u00DCBERSICHT"_qs,
        u"Incid. Taxa% IVA"_qs,
        u"Bemessungsgrundlage Satz% MwSt."_qs,
        u"Subtotal / Zwischensumme 807,93"_qs,
        u"PAGAMENTO / ZAHLUNG"_qs,
        u"TOTAL 992,60 EUR"_qs,
        u"GESAMT EUR"_qs,
    };
    qsizetype at = 0;
    for (const QString& text : order) {
        const qsizetype found = indexOf(lines, text, at);
        QVERIFY2(found >= at, qPrintable(u"missing or out of order: "_qs + text));
        at = found + 1;
    }
}

void TstThermalTicketBuilder::ticketsRefuseCharactersOutsideTheTable_data() {
    QTest::addColumn<PrinterPaperSize>("paper");
    QTest::newRow("58 mm") << PrinterPaperSize::mm58;
    QTest::newRow("80 mm") << PrinterPaperSize::mm80;
}

void TstThermalTicketBuilder::ticketsRefuseCharactersOutsideTheTable() {
    QFETCH(PrinterPaperSize, paper);
    PosInvoice invoice = fiscalInvoice();
    // The accented letter is in Windows-1252 and the cup is not, so the message must name the cup
    // and not simply the first character outside ASCII.
    invoice.items[0].description = u"Ch\u00E1 \u2615"_qs;
    try {
        ThermalTicketBuilder::_buildInvoiceTicket(invoice, paper, PosDocumentLanguage::none);
        QFAIL("printed a character outside Windows-1252");
    } catch (const PlainException& error) {
        // userText puts "Exception: " before the message, unlike message() in the text ticket
        // test.
        QCOMPARE(error.userText(),
                 u"Exception: A impressora nao imprime o caracter \"\u2615\" (U+2615)."_qs);
    }
}

void TstThermalTicketBuilder::controlBytesInTextsPrintAsBlanks_data() {
    // Called directly as a plain function, so this test gets the same two paper rows and stays in
    // step with that table.
    ticketsRefuseCharactersOutsideTheTable_data();
}

void TstThermalTicketBuilder::controlBytesInTextsPrintAsBlanks() {
    QFETCH(PrinterPaperSize, paper);
    PosInvoice invoice = fiscalInvoice();
    // ESC p would open the cash drawer; the decoder refuses any command it does not know.
    invoice.items[0].reference = QString();
    invoice.items[0].description = u"Bolo\x1Bp0\x1DV"_qs;
    const QList<PrintedLine> lines = print(invoice, paper);
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const PrintedLine& line) {
        return line.text().trimmed() == u"Bolo p0 V"_qs;
    }));
    QCOMPARE(lines.last().kind, PrintedLine::Kind::cut);
    // One cut in all: the GS V inside the description must not have become a second one.
    QCOMPARE(
        std::count_if(lines.begin(), lines.end(),
                      [](const PrintedLine& line) { return line.kind == PrintedLine::Kind::cut; }),
        1);
}

void TstThermalTicketBuilder::qrTextControlBytesBecomeBlanks_data() {
    ticketsRefuseCharactersOutsideTheTable_data();
}

void TstThermalTicketBuilder::qrTextControlBytesBecomeBlanks() {
    QFETCH(PrinterPaperSize, paper);
    PosInvoice invoice = fiscalInvoice();
    // DLE DC4 pulses the cash drawer at once, ESC p opens it, GS V cuts, ESC t
    // changes the code table, FF and CAN end or drop the page.
    invoice.qrText =
        u"A:509999999*\x10\x14\x01\x00\x01*\x1Bp\x00\x19\xFA*\x1DV\x00*\x1Bt\x02*\x0C*"
        u"\x18*\u0085*O:1.60"_qs;
    const QList<PrintedLine> lines = print(invoice, paper);
    const qsizetype qr = indexOfKind(lines, PrintedLine::Kind::qrCode);
    QVERIFY(qr > 0);
    // Each control character becomes one blank, so the length stays the same: the five after the
    // first field give five blanks. U+0085 counts as a control character too, while 0xFA is an
    // ordinary Latin-1 letter and stays.
    QCOMPARE(lines[qr].qrData, QByteArray("A:509999999*     * p  \xFA* V * t * * * *O:1.60"));
    QCOMPARE(lines.last().kind, PrintedLine::Kind::cut);
}

void TstThermalTicketBuilder::qrCodeFitsThePaper_data() {
    QTest::addColumn<PrinterPaperSize>("paper");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("moduleSize");
    // 384 dots across 58 mm paper: versions 6, 8 and 10 at level L, 41, 49
    // and 57 modules wide.
    QTest::newRow("58 mm, 120 bytes") << PrinterPaperSize::mm58 << u"FS"_qs << 120 << 8;
    QTest::newRow("58 mm, 170 bytes") << PrinterPaperSize::mm58 << u"FS"_qs << 170 << 7;
    QTest::newRow("58 mm, 250 bytes") << PrinterPaperSize::mm58 << u"FS"_qs << 250 << 6;
    QTest::newRow("58 mm, table preview, 120 bytes")
        << PrinterPaperSize::mm58 << u"VM"_qs << 120 << 6;
    QTest::newRow("58 mm, table preview, 250 bytes")
        << PrinterPaperSize::mm58 << u"VM"_qs << 250 << 6;
    QTest::newRow("80 mm, 120 bytes") << PrinterPaperSize::mm80 << u"FS"_qs << 120 << 8;
    QTest::newRow("80 mm, 170 bytes") << PrinterPaperSize::mm80 << u"FS"_qs << 170 << 8;
    QTest::newRow("80 mm, 250 bytes") << PrinterPaperSize::mm80 << u"FS"_qs << 250 << 8;
}

void TstThermalTicketBuilder::qrCodeFitsThePaper() {
    QFETCH(PrinterPaperSize, paper);
    QFETCH(QString, type);
    QFETCH(int, bytes);
    QFETCH(int, moduleSize);
    PosInvoice invoice = fiscalInvoice();
    invoice.documentType = type;
    invoice.qrText = fiscalQrText(bytes);
    const QList<PrintedLine> lines = print(invoice, paper);
    const qsizetype qr = indexOfKind(lines, PrintedLine::Kind::qrCode);
    QVERIFY(qr > 0);
    QCOMPARE(lines[qr].qrModuleSize, moduleSize);
    // Printed at the head's width, the symbol is read back whole (a wider one
    // loses its edges) and measured from the paper.
    const QImage picture = EscPosTicketPicture::draw(lines, paper);
    if (type == u"FS") {
        // An empty result from save counts as a failure. Only the fiscal rows save a picture; its
        // name holds the paper and the byte count, so the rows do not overwrite each other.
        QVERIFY(!EscPosTicketPicture::save(lines, paper,
                                           QStringLiteral("thermal_ticket_qr_%1mm_%2_bytes")
                                               .arg(paper == PrinterPaperSize::mm58 ? 58 : 80)
                                               .arg(bytes))
                     .isEmpty());
    }
    const QrSymbol read = readQrSymbol(picture);
    QCOMPARE(read.text, *invoice.qrText);
    const QString seen = QStringLiteral("%1 dots from %2").arg(read.width).arg(read.left);
    // The picture has a margin beside the paper, so positions are measured from kPaperLeft. Both
    // edges of the symbol must lie within the printable dots.
    QVERIFY2(read.left >= EscPosTicketPicture::kPaperLeft &&
                 read.left + read.width <=
                     EscPosTicketPicture::kPaperLeft + EscPosGenerator::paperDots(paper),
             qPrintable(seen));
    // Whole modules of the size sent; 30 mm at 8 dots a millimetre.
    QCOMPARE(read.width % moduleSize, 0);
    QVERIFY2(type == u"VM" || read.width >= 240, qPrintable(seen));
}

void TstThermalTicketBuilder::qrCodeShrunkToFitKeepsThirtyMillimetres() {
    // Every size of QR text a printer takes, on both papers.
    for (const PrinterPaperSize paper : {PrinterPaperSize::mm58, PrinterPaperSize::mm80}) {
        // 2953 bytes is the most a QR code holds at level L in byte mode. Steps of 37 from 100 end
        // at 2949, which still needs the largest version, 177 modules wide: 2 dots each give 354
        // on 58 mm paper and 3 give 531 on 80 mm.
        for (int bytes = 100; bytes <= 2953; bytes += 37) {
            PosInvoice invoice = fiscalInvoice();
            invoice.qrText = fiscalQrText(bytes);
            const QList<PrintedLine> lines = print(invoice, paper);
            const PrintedLine& qr = lines[indexOfKind(lines, PrintedLine::Kind::qrCode)];
            const QrSymbol read = readQrSymbol(EscPosTicketPicture::draw(lines, paper));
            const int width = read.width;
            const QString seen = QStringLiteral("%1 bytes: %2 dots at %3")
                                     .arg(bytes)
                                     .arg(width)
                                     .arg(qr.qrModuleSize);
            QVERIFY2(read.text == *invoice.qrText, qPrintable(seen));
            QVERIFY2(width <= EscPosGenerator::paperDots(paper), qPrintable(seen));
            QVERIFY2(width >= 240, qPrintable(seen));
            // Width divided by module size is the number of modules, so the sum is the width at
            // the next larger size. It must overflow the paper unless the size is already 8, which
            // proves the code was not shrunk more than needed. Example: 343 + 343 / 7 = 392, over
            // 384.
            QVERIFY2(qr.qrModuleSize == 8 ||
                         width + width / qr.qrModuleSize > EscPosGenerator::paperDots(paper),
                     qPrintable(seen));
        }
    }
}

// The test class is declared in this source file, so the generated moc code has to be included
// after it; without that include the class has no meta-object and the program does not link.
QTEST_MAIN(TstThermalTicketBuilder)
#include "tst_thermal_ticket_builder.moc"
