// The on-screen document sheet: its text rules, its blocks in order, and the
// sheet as a person sees it.
#include "documents/document_paper.h"
#include "documents/drawn_document_fixtures.h"
#include "documents/pos_invoice_portugal_text_formatter.h"
#include "support/page_snapshot.h"
#include "support/qr_image_reader.h"

#include <QApplication>
#include <QFile>
#include <QRawFont>
#include <QTest>

namespace {

using Paper = DocumentPaper;

// Where `wanted` stand in `texts`, in that order, each after the one before;
// the index of the first one missing, or -1.
int missingInOrder(const QStringList& texts, const QStringList& wanted) {
    // `at` is where the next search begins. It moves one past each hit, so a text wanted twice
    // must also stand twice in the list. With texts {a, b, a} and wanted {a, a}, the hits are 0
    // and 2 and the result is -1; with texts {a, b} the second search finds nothing and the result
    // is 1.
    qsizetype at = 0;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        at = texts.indexOf(wanted[i], at);
        if (at < 0) {
            return int(i);
        }
        ++at;
    }
    return -1;
}

// Gives the texts of an on-screen sheet in block order without making a widget, so the tests can
// check wording and order alone. The layout width is always 286; the QR check in
// fiscalDocumentInOrder relies on the same number for its centre.
QStringList sheetTexts(const PosInvoice& invoice, PosDocumentLanguage language,
                       bool compact = true) {
    return DocumentLayout::build(invoice, DocumentForm::sheet(compact), language, 286).texts();
}

// The sheet's width in sheetAsSeen before the shadow margins are added on both sides. It equals
// the 370 - 32 that laidOutOncePerChange works out.
constexpr int kColumn = 338;

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in `_data` fills a table, and
// the slot of the same name without the ending runs once for each row, reading the columns with
// QFETCH.
class TstDocumentPaper : public QObject {
    Q_OBJECT

  private slots:
    // The `rule` column picks the function that textRules calls, and an unknown rule name falls
    // through to the title rule. A new rule therefore needs its own branch there, or its rows
    // would test the title instead.
    void textRules_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("clean edges") << "clean"
                                     << " ;, Sem gelo ;"
                                     << "Sem gelo";
        // A detail made only of separators cleans to an empty string, which _or then treats as
        // absent.
        QTest::newRow("clean only punctuation") << "clean"
                                                << "  - ;. "
                                                << "";
        QTest::newRow("clean em dash") << "clean" << QStringLiteral("\u2014") << "";
        // A blank groups thousands and the comma marks decimals, so "1 234,56" reads as 1234.56.
        // The number rows are shown with six decimals to make any lost digit visible.
        QTest::newRow("number grouped with blank") << "number"
                                                   << "1 234,56"
                                                   << "1234.560000";
        // A point with no comma after it is a decimal point, so this is a little over one and not
        // one thousand two hundred and thirty-four. The "money grouped" row holds the other case:
        // in "1.234,5" the comma is the decimal sign and the point only groups.
        QTest::newRow("number lone point") << "number"
                                           << "1.234"
                                           << "1.234000";
        // Several commas leave no single decimal sign, so the text counts as unreadable and gives
        // zero instead of a partial number such as 1.2.
        QTest::newRow("number commas") << "number"
                                       << "1,2,3"
                                       << "0.000000";
        QTest::newRow("number empty") << "number"
                                      << ""
                                      << "0.000000";
        QTest::newRow("money whole") << "money"
                                     << "3"
                                     << "3,00";
        QTest::newRow("money grouped") << "money"
                                       << "1.234,5"
                                       << "1234,50";
        QTest::newRow("money point") << "money"
                                     << "2.5"
                                     << "2,50";
        // Unreadable money still prints as an amount, because the number behind it falls back to
        // zero.
        QTest::newRow("money unreadable") << "money"
                                          << "abc"
                                          << "0,00";
        QTest::newRow("rate") << "rate"
                              << "23"
                              << "23,00%";
        QTest::newRow("rate zero") << "rate"
                                   << "0"
                                   << "0,00%";
        // An empty rate stays empty, unlike "0", which prints as 0,00%. The sheet can so tell a
        // missing rate from a zero rate; deliveryNote expects the empty one in its tax row.
        QTest::newRow("rate empty") << "rate"
                                    << ""
                                    << "";
        // An existing country prefix is recognised in lower case too and kept as typed, so no
        // second "PT" is put before it.
        QTest::newRow("country kept") << "country"
                                      << "pt 123456789"
                                      << "pt 123456789";
        QTest::newRow("country added") << "country"
                                       << "999999990"
                                       << "PT 999999990";
        QTest::newRow("atcud kept") << "atcud"
                                    << "atcud:ABCD-12"
                                    << "atcud:ABCD-12";
        // The blanks around the code go before the prefix is added; otherwise they would stand
        // between "ATCUD: " and the code.
        QTest::newRow("atcud added") << "atcud"
                                     << "  ABCD-12 "
                                     << "ATCUD: ABCD-12";
        // Each word gets one capital, and the run of two blanks shrinks to one. The layout tests
        // look for titles in this form, not in the capitals of the invoice.
        QTest::newRow("title words") << "title"
                                     << " FATURA  SIMPLIFICADA "
                                     << "Fatura Simplificada";
        QTest::newRow("title delivery") << "title"
                                        << "TALAO DE ENTREGA"
                                        << "Talao De Entrega";
        QTest::newRow("title blank") << "title"
                                     << "  "
                                     << "";
    }
    // The input also serves as the invoice title, since _documentTitle takes a whole invoice and
    // not a string.
    void textRules() {
        QFETCH(QString, rule);
        QFETCH(QString, input);
        QFETCH(QString, output);
        PosInvoice invoice;
        invoice.title = input;
        const QString result = rule == u"clean"     ? Paper::_cleanDetail(input)
                               : rule == u"number"  ? Paper::_number(input).pointText(6)
                               : rule == u"money"   ? Paper::_money(input)
                               : rule == u"rate"    ? Paper::_rate(input)
                               : rule == u"country" ? Paper::_countryPrefix(input)
                               : rule == u"atcud"   ? Paper::_atcud(input)
                                                    : Paper::_documentTitle(invoice);
        QCOMPARE(result, output);
        // Checked on every row, whatever its rule, so quantities must follow money even for odd
        // input: "1,2,3" has to give the same text from both functions.
        QCOMPARE(Paper::_qty(input), Paper::_money(input));
    }

    void documentFields() {
        QVERIFY(!Paper::_has(std::nullopt));
        // The fallback is chosen after cleaning: " ; " is not empty, but nothing of it survives,
        // so "x" is taken.
        QCOMPARE(Paper::_or(QStringLiteral(" ; "), QStringLiteral("x")), QStringLiteral("x"));
        // One minute before midnight shows that the time is dropped without rounding to the next
        // day.
        QCOMPARE(Paper::_date(QDateTime(QDate(2024, 5, 1), QTime(23, 59))),
                 QStringLiteral("2024-05-01"));

        PosInvoice invoice;
        // The unique id wins over the number as soon as it is set, and both are trimmed. With
        // neither, the result is empty and the sheet leaves out the whole "Documento:" line
        // instead of printing the label alone.
        invoice.number = QStringLiteral(" FS 1/2 ");
        QCOMPARE(Paper::_documentNumber(invoice), QStringLiteral("FS 1/2"));
        invoice.uniqueId = QStringLiteral(" FS A/9 ");
        QCOMPARE(Paper::_documentNumber(invoice), QStringLiteral("FS A/9"));
        invoice.uniqueId.clear();
        invoice.number.reset();
        QCOMPARE(Paper::_documentNumber(invoice), QString());
        QVERIFY(!sheetTexts(invoice, PosDocumentLanguage::none)
                     .join(QLatin1Char('\n'))
                     .contains(QStringLiteral("Documento:")));
        // No header, name, address or NIF: the sheet opens with the fallback.
        QCOMPARE(sheetTexts(invoice, PosDocumentLanguage::none).first(), QStringLiteral("Empresa"));

        // A name that looks like a code gives way to the header. The header is split at <br> and
        // its NIF line is passed over, which leaves "Loja Centro". When the header holds nothing
        // but the NIF, the code is used after all.
        invoice.company.name = QStringLiteral("A1");
        invoice.company.header = QStringLiteral("NIF: 123<br>Loja Centro");
        QVERIFY(Paper::_looksLikeCompanyCode(invoice.company.name));
        QCOMPARE(Paper::_emitterName(invoice), QStringLiteral("Loja Centro"));
        invoice.company.header = QStringLiteral("NIF: 123");
        QCOMPARE(Paper::_emitterName(invoice), QStringLiteral("A1"));
        // This name is no code, so it is taken as it stands.
        invoice.company.name = QStringLiteral("Padaria Sol");
        QCOMPARE(Paper::_emitterName(invoice), QStringLiteral("Padaria Sol"));
    }

    void fiscalDocumentInOrder() {
        // The list below is a subsequence of the sheet: other texts may stand between its entries,
        // but none of them may be missing or out of turn. Values that repeat, such as "23,00%" for
        // an item and again for its tax row, are matched at a later place each time, so moving a
        // section breaks the check.
        const QStringList texts = sheetTexts(fixtures::fiscalDocument(), PosDocumentLanguage::none);
        const QStringList wanted = {
            QStringLiteral("Mercearia Boa Vida"),
            QStringLiteral("Largo do Carmo 3, Porto"),
            QStringLiteral("NIF: 501234567"),
            QStringLiteral("Fatura Simplificada"),
            QStringLiteral("Documento: FS B/22"),
            QStringLiteral("Data"),
            QStringLiteral("2024-05-01"),
            QStringLiteral("CLIENTE"),
            QStringLiteral("Ana Lopes"),
            QStringLiteral("NIF: PT 123456789"),
            QStringLiteral("ARTIGOS / SERVIÇOS"),
            QStringLiteral("Qtd."),
            QStringLiteral("Preço"),
            QStringLiteral("IVA"),
            QStringLiteral("Valor"),
            QStringLiteral("CAF01 - Café expresso"),
            QStringLiteral("2,00"),
            QStringLiteral("0,80 €"),
            QStringLiteral("23,00%"),
            QStringLiteral("1,60 €"),
            QStringLiteral("Sem açúcar"),
            QStringLiteral("- - Água 1,5 L"),
            QStringLiteral("13,50 €"),
            QStringLiteral("13,50%"),
            QStringLiteral("Lei: Art. 9.º do CIVA"),
            QStringLiteral("RESUMO DE IMPOSTOS"),
            QStringLiteral("Taxa"),
            QStringLiteral("Incidência"),
            QStringLiteral("23,00%"),
            QStringLiteral("1,30 €"),
            QStringLiteral("0,30 €"),
            QStringLiteral("0,00%"),
            QStringLiteral("Lei: M07"),
            QStringLiteral("Subtotal"),
            QStringLiteral("14,80 €"),
            QStringLiteral("Impostos"),
            QStringLiteral("PAGAMENTO"),
            QStringLiteral("Numerário"),
            QStringLiteral("12,50 €"),
            QStringLiteral("Cartão"),
            QStringLiteral("0,00 €"),
            QStringLiteral("Valor pago"),
            QStringLiteral("15,10 €"),
            QStringLiteral("Estado"),
            QStringLiteral("Pago"),
            QStringLiteral("TOTAL EUR"),
            QStringLiteral("15,10 €"),
            QStringLiteral("ATCUD: ABCD1234-22"),
            PosInvoicePortugalTextFormatter::footerCertificationLines(80).first(),
            PosInvoicePortugalTextFormatter::footerCertificationLines(80).last(),
            PosInvoicePortugalTextFormatter::footerAtSubmissionLines(
                QStringLiteral("2024-05-01 12:31:02"), 80)
                .first(),
            QString(27, QLatin1Char(' ')) + QStringLiteral("   2024-05-01 12:31:02"),
            QStringLiteral("Emitente: Mercearia Boa Vida"),
            QStringLiteral("NIF do emitente: 501234567"),
            QStringLiteral("Largo do Carmo 3, Porto"),
            QStringLiteral("Obrigado pela sua visita"),
            QStringLiteral("Zarozi"),
        };
        // On success `missing` is -1. value() gives an empty string for an index outside the list,
        // where at() would not allow it, so the message can be built in either case.
        const int missing = missingInOrder(texts, wanted);
        QVERIFY2(missing < 0,
                 qPrintable(QStringLiteral("missing in order: ") + wanted.value(missing) +
                            QStringLiteral("\n") + texts.join(QLatin1Char('\n'))));
        // The search above would accept texts after the last wanted one; this line makes it the
        // true end of the sheet.
        QCOMPARE(texts.last(), QStringLiteral("Zarozi"));

        const DocumentLayout layout = DocumentLayout::build(
            fixtures::fiscalDocument(), DocumentForm::sheet(true), PosDocumentLanguage::none, 286);
        // The code has no text, so it is absent from texts() and has to be found among the blocks
        // by kind.
        const auto qr = std::find_if(
            layout.blocks().cbegin(), layout.blocks().cend(),
            [](const DocumentBlock& b) { return b.kind == DocumentBlock::Kind::qrCode; });
        // QVERIFY leaves the test on failure, so the lines after it do not read through the end
        // iterator.
        QVERIFY(qr != layout.blocks().cend());
        QCOMPARE(qr->rect.size(), QSizeF(150, 150));
        // Half of the layout width of 286: the 150 wide code runs from 68 to 218.
        QCOMPARE(qr->rect.center().x(), 143.0);
        // Blocks run down the sheet.
        for (qsizetype i = 1; i < layout.blocks().size(); ++i) {
            // Compares a block's bottom with the top of the one before, not with its bottom,
            // because the cells of one row stand side by side. It fails only when a block ends
            // above the place where its predecessor starts.
            QVERIFY(layout.blocks()[i].rect.bottom() >= layout.blocks()[i - 1].rect.top());
        }
    }

    void deliveryNote() {
        const QStringList texts = sheetTexts(fixtures::deliveryNote(), PosDocumentLanguage::none);
        // The tax table is read by offsets from this header cell. One more header follows at +1,
        // the single row fills +2 to +4, and "Subtotal" at +5 proves that no second row comes
        // between.
        const qsizetype taxHeader = texts.indexOf(QStringLiteral("Incidência"));
        // Also rejects -1, with which the offsets below would read texts from the top of the
        // sheet.
        QVERIFY(taxHeader > 0);
        // One row: no rate, then base and VAT.
        QCOMPARE(texts.mid(taxHeader + 2, 3),
                 (QStringList{QString(), QStringLiteral("0,00 €"), QStringLiteral("0,00 €")}));
        QCOMPARE(texts.at(taxHeader + 5), QStringLiteral("Subtotal"));
        QVERIFY(!texts.contains(QStringLiteral("PAGAMENTO")));
        QVERIFY(texts.contains(QStringLiteral("Talao De Entrega")));
        QVERIFY(texts.contains(QStringLiteral("Documento: TL 1/7")));
        // The missing QR code is checked on a wide sheet with a second language, so the block has
        // to be absent in that form as well as the one used above.
        const DocumentLayout layout = DocumentLayout::build(
            fixtures::deliveryNote(), DocumentForm::sheet(false), PosDocumentLanguage::esEs, 278);
        QVERIFY(std::none_of(
            layout.blocks().cbegin(), layout.blocks().cend(),
            [](const DocumentBlock& b) { return b.kind == DocumentBlock::Kind::qrCode; }));
    }

    void secondLanguage() {
        const QStringList spanish =
            sheetTexts(fixtures::fiscalDocument(), PosDocumentLanguage::esEs);
        const qsizetype title = spanish.indexOf(QStringLiteral("Fatura Simplificada"));
        // Needed before reading the text after it: a title not found gives -1, and the next line
        // would then look at the first text of the sheet.
        QVERIFY(title > 0);
        QCOMPARE(spanish.at(title + 1), QStringLiteral("Venta"));
        // A field label carries both languages in one text, while the section heading and the
        // total label stay in Portuguese alone.
        QVERIFY(missingInOrder(spanish, {QStringLiteral("Data / Fecha"), QStringLiteral("CLIENTE"),
                                         QStringLiteral("TOTAL EUR")}) < 0);
        // Joined into one string because contains() on the list would demand a whole text, and
        // this one may be only part of a longer label.
        QVERIFY(spanish.join(QLatin1Char('\n')).contains(QStringLiteral("Incidência / Base")));

        PosInvoice receipt = fixtures::fiscalDocument();
        // This title has no second-language line, so the document number follows it directly,
        // where the simplified invoice has "Venta" in between.
        receipt.title = QStringLiteral("FACTURA RECIBO");
        const QStringList other = sheetTexts(receipt, PosDocumentLanguage::esEs);
        QCOMPARE(other.at(other.indexOf(QStringLiteral("Factura Recibo")) + 1),
                 QStringLiteral("Documento: FS B/22"));

        // Portuguese as the second language translates nothing, and adds no title.
        QCOMPARE(sheetTexts(fixtures::fiscalDocument(), PosDocumentLanguage::ptPt),
                 sheetTexts(fixtures::fiscalDocument(), PosDocumentLanguage::none));
    }

    void formsDiffer_data() {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("small");
        QTest::addColumn<qreal>("titleSize");
        QTest::addColumn<qreal>("totalSize");
        QTest::addColumn<qreal>("ruleWeight");
        QTest::addColumn<QString>("amount");
        // The wide sheet scales the compact sizes by 1.03: 18 becomes 18.54 and 15.5 becomes
        // 15.965. The rule weight does not scale, and the PDF forms have sizes of their own.
        QTest::newRow("sheet compact") << true << true << 18.0 << 15.5 << 1.0 << "1,60 €";
        QTest::newRow("sheet wide") << true << false << 18.54 << 15.965 << 1.0 << "1,60 €";
        QTest::newRow("pdf narrow") << false << true << 13.5 << 12.5 << 0.8 << "1,60";
        QTest::newRow("pdf wide") << false << false << 15.0 << 14.0 << 0.8 << "1,60";
    }
    void formsDiffer() {
        QFETCH(bool, sheet);
        QFETCH(bool, small);
        QFETCH(qreal, titleSize);
        QFETCH(qreal, totalSize);
        QFETCH(qreal, ruleWeight);
        QFETCH(QString, amount);
        const DocumentForm form = sheet ? DocumentForm::sheet(small) : DocumentForm::pdf(small);
        const DocumentLayout layout =
            DocumentLayout::build(fixtures::fiscalDocument(), form, PosDocumentLanguage::none, 200);
        // Returns a copy of the first block with exactly this text. A text that occurs several
        // times is judged by its first place in block order, so the line total is found in the
        // items, ahead of the taxes and totals.
        const auto blockOf = [&layout](const QString& text) {
            return *std::find_if(layout.blocks().cbegin(), layout.blocks().cend(),
                                 [&text](const DocumentBlock& b) { return b.text == text; });
        };
        const DocumentBlock title = blockOf(QStringLiteral("Fatura Simplificada"));
        // Compared with a tolerance because the scaled sizes are products of floating-point
        // numbers and may differ in the last bits.
        QVERIFY(qAbs(title.style.size - titleSize) < 1e-9);
        QCOMPARE(title.style.face, DocumentFonts::Face::medium);
        QCOMPARE(title.alignment, Qt::AlignHCenter);
        QVERIFY(qAbs(blockOf(QStringLiteral("TOTAL EUR")).style.size - totalSize) < 1e-9);
        // The first block is smaller than the title by a fixed step, which scales with the sheet:
        // 18 - 4.5 = 13.5 when compact and 18.54 - 4.635 = 13.905 when wide. In the PDF the step
        // is 2 at both widths, giving 11.5 and 13.
        QVERIFY(qAbs(layout.blocks().first().style.size - titleSize +
                     (sheet ? 4.5 * (small ? 1 : 1.03) : 2)) < 1e-9);
        // The line total: bold with " €" on the sheet, plain without a sign in the PDF.
        const DocumentBlock lineTotal = blockOf(amount);
        QCOMPARE(lineTotal.style.face,
                 sheet ? DocumentFonts::Face::medium : DocumentFonts::Face::regular);
        QCOMPARE(lineTotal.alignment, Qt::AlignRight);
        // The layout was built 200 wide, so the amount must end flush with the right edge.
        QVERIFY(qAbs(lineTotal.rect.right() - 200) < 1e-6);
        QVERIFY(blockOf(QStringLiteral("Sem açúcar")).style.italic);
        // Counts only rules of the expected weight, so one drawn too thick or too thin shows up as
        // a wrong count.
        const auto rules = std::count_if(layout.blocks().cbegin(), layout.blocks().cend(),
                                         [ruleWeight](const DocumentBlock& b) {
                                             return b.kind == DocumentBlock::Kind::rule &&
                                                    qAbs(b.rect.height() - ruleWeight) < 1e-9;
                                         });
        // Header, date, customer, items, total (in two pieces on the sheet), footer, thanks.
        QCOMPARE(rules, sheet ? 8 : 7);
    }

    void drawnWithTheAssetFaces() {
        // Reads the `head` table straight from the font file in the resources. That table carries
        // a checksum of the whole font, which makes it a fingerprint of the file; the size of 10
        // has no influence on it. A file that cannot be opened gives an empty array.
        const auto assetHead = [](const char* path) {
            QFile file(QString::fromLatin1(path));
            return file.open(QIODevice::ReadOnly) ? QRawFont(file.readAll(), 10).fontTable("head")
                                                  : QByteArray();
        };
        const DocumentLayout layout = DocumentLayout::build(
            fixtures::fiscalDocument(), DocumentForm::sheet(true), PosDocumentLanguage::none, 286);
        for (const DocumentBlock& block : layout.blocks()) {
            // Rules, the QR code and empty texts have no glyphs to compare.
            if (block.kind != DocumentBlock::Kind::text || block.text.isEmpty()) {
                continue;
            }
            const bool medium = block.style.face == DocumentFonts::Face::medium;
            // A system font put in place of the asset would have another table, even if its family
            // name were the same.
            QCOMPARE(
                block.glyphs.rawFont().fontTable("head"),
                assetHead(medium ? ":/assets/Roboto-Medium.ttf" : ":/assets/Roboto-Regular.ttf"));
            // Glyph 0 is the box a font draws for a character it lacks, so this fails if a letter
            // or sign of the document has no glyph in its face.
            QVERIFY(!block.glyphs.glyphIndexes().contains(0));
        }
    }

    // The language travels as an int and is cast back in the test. The row names become part of
    // the snapshot names, as in document_paper_wide_spanish, so renaming a row renames its
    // picture.
    void sheetAsSeen_data() {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("language");
        QTest::newRow("compact") << true << int(PosDocumentLanguage::none);
        QTest::newRow("wide") << false << int(PosDocumentLanguage::none);
        QTest::newRow("compact_german") << true << int(PosDocumentLanguage::deDe);
        QTest::newRow("wide_spanish") << false << int(PosDocumentLanguage::esEs);
    }
    void sheetAsSeen() {
        QFETCH(bool, compact);
        QFETCH(int, language);
        // Declared before the paper so that it is destroyed after it. The other way round, the
        // parent would delete a child that lives on the stack.
        QWidget column;
        // The parent runs right to left, yet the paper must keep left to right, or its columns
        // could swap sides.
        column.setLayoutDirection(Qt::RightToLeft);
        DocumentPaper paper(fixtures::fiscalDocument(), compact, PosDocumentLanguage::Id(language),
                            &column);
        // The widget is wider than the sheet, since the shadow is painted inside the widget's own
        // area.
        const int width =
            kColumn + DocumentPaper::kShadowMargins.left() + DocumentPaper::kShadowMargins.right();
        // No layout manager is at work here, so the height is asked for and set by hand before
        // painting.
        const int height = paper.heightForWidth(width);
        paper.setGeometry(0, 0, width, height);
        QCOMPARE(paper.layoutDirection(), Qt::LeftToRight);
        const QImage picture = renderPage(&paper, QSize(width, height));
        saveSnapshot(
            &paper, QSize(width, height),
            QStringLiteral("document_paper_") + QString::fromLatin1(QTest::currentDataTag()));
        // Decodes the code from the painted pixels, which covers what the layout tests cannot:
        // that it is drawn, sharp enough and in the right place to be read.
        QCOMPARE(readQrCode(picture), *fixtures::fiscalDocument().qrText);
        // A white sheet over a shadow that darkens only just below it.
        const int sheetBottom = height - DocumentPaper::kShadowMargins.bottom();
        // Four pixels inside the sheet's lower left corner, clear of its text.
        QCOMPARE(picture.pixelColor(DocumentPaper::kShadowMargins.left() + 4, sheetBottom - 4),
                 QColor(Qt::white));
        // value() is the brightest of the three colour parts. Between 226 and 254 means that a
        // shadow is there but stays faint.
        const QColor shadow = picture.pixelColor(width / 2, sheetBottom + 4);
        QVERIFY2(shadow.value() < 255 && shadow.value() > 225, qPrintable(shadow.name()));
    }

    // Follows one paper through painting and two setters. Painting must leave the texts as they
    // were, and each setter must show in the very next call of layout(), with no repaint or resize
    // in between.
    void laidOutOncePerChange() {
        DocumentPaper paper(fixtures::fiscalDocument(), true, PosDocumentLanguage::none);
        paper.resize(370, paper.heightForWidth(370));
        const DocumentLayout* first = &paper.layout();
        const QStringList before = first->texts();
        // Painting goes through the same layout; the texts saved beforehand are a copy, so they
        // can be compared whatever happens to the layout object.
        renderPage(&paper, paper.size());
        QCOMPARE(paper.layout().texts(), before);
        paper.setLanguage(PosDocumentLanguage::deDe);
        QVERIFY(paper.layout().texts().contains(QStringLiteral("Data / Datum")));
        // The widget keeps its width of 370, where the limit is 370 - 32 - 52 = 286. A layout
        // narrower than that shows that the wide form leaves less room for its contents.
        paper.setCompact(false);
        QVERIFY(paper.layout().width() < 370 - 32 - 52);
    }
};

// Starts a QApplication, without which no QWidget may be created. The include below it brings in
// the meta-object code that Q_OBJECT needs for a class defined in a source file.
QTEST_MAIN(TstDocumentPaper)
#include "tst_document_paper.moc"
