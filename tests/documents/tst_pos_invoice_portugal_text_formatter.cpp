// The 32-column fiscal ticket text: whole tickets against text fixtures, the
// primitives through small documents, the AT footer and the print gate.
#include "documents/pos_invoice_portugal_text_formatter.h"
#include "foundation/pos_exception.h"
#include "settings/build_settings.h"

#include <QFile>
#include <QTest>

namespace {

using Formatter = PosInvoicePortugalTextFormatter;
using Kind = PosTicketTextLine::Kind;

// The base that the other sample documents copy and change. Its amounts agree: the tax bases 1,30
// and 11,01 make the net 12,31, the taxes 0,30 and 1,49 make 1,79, and with the service fee of
// 0,50 the total is 14,60, which the payments of 10,00 and 4.60 cover. Some numbers use a point
// and some a comma, so the formatter meets both. A change to a value here changes what several
// fixtures must hold.
PosInvoice fiscalInvoice() {
    return PosInvoice{
        .company = {.name = QStringLiteral("Loja do Mar"),
                    .address = QStringLiteral("Rua Nova, 5, 1000-001 Lisboa"),
                    .vatNumber = QStringLiteral("509876543"),
                    .header = QStringLiteral("<p><b>Loja do Mar</b></p><p>Rua Nova, 5</p>"
                                             "<p>1000-001 Lisboa</p><p>NIF: 509876543</p>")},
        .customer = {.name = QStringLiteral("Ana Silva"), .vatNumber = QStringLiteral("501234567")},
        .items = {{"CAFE", "Café", "2", "0,80", "23", "1,60", "", ""},
                  {"MENU1", "Menu do dia com sobremesa e bebida", "1", "12,50", "13.50", "12,50",
                   ";sem sal; bem passado;", "Isento artigo 9.º do CIVA"}},
        .taxSummary = {{"23,00", "", "1,30", "0,30"}, {"13,50", "M07", "11,01", "1,49"}},
        .title = QStringLiteral("FATURA SIMPLIFICADA"),
        .internalId = QStringLiteral("1001"),
        .documentType = QStringLiteral("FS"),
        .number = QStringLiteral("12"),
        .uniqueId = QStringLiteral("FS A/12"),
        .originDocument = QString(),
        .creditReason = QString(),
        .table = QStringLiteral("7"),
        .date = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)),
        .observations = QString(),
        .grossSubtotal = QStringLiteral("13,31"),
        .netSubtotal = QStringLiteral("12,31"),
        .discounts = QStringLiteral("1,00"),
        .serviceFee = QStringLiteral("0,50"),
        .taxes = QStringLiteral("1,79"),
        .total = QStringLiteral("14,60"),
        .atcud = QStringLiteral("ATCUD:JJABC123-12"),
        .qrText = QStringLiteral("A:509876543*B:501234567*C:PT*D:FS"),
        .payment = PosInvoicePayment{"Multiplos",
                                     "14,60",
                                     "Totalmente pago",
                                     {{"NU", "Numerário", "10,00"}, {"MB", "Multibanco", "4.60"}}},
        .footer = QStringLiteral("Obrigado pela sua visita"),
        .certificationText = QStringLiteral("Processado por programa certificado n.º 0000/AT"),
        .atSubmissionText = QStringLiteral("Enviado para a AT às 2024-03-05 09:07:02."),
    };
}

// A table that has not been invoiced: what only an issued document has is removed, from the unique
// id and number to the QR text, ATCUD, payment and certification. The discount and fee are set to
// zero rather than removed, and the customer keeps a tax number but loses the name.
PosInvoice tablePreview() {
    PosInvoice invoice = fiscalInvoice();
    invoice.title = QStringLiteral("VISUALIZACAO DE MESA");
    invoice.documentType = QStringLiteral("VM");
    invoice.uniqueId.clear();
    invoice.number.reset();
    invoice.table = QStringLiteral("12");
    invoice.items = {invoice.items.first()};
    invoice.discounts = QStringLiteral("0,00");
    invoice.serviceFee = QStringLiteral("0,00");
    invoice.payment.reset();
    invoice.atcud.reset();
    invoice.qrText.reset();
    invoice.certificationText.clear();
    invoice.atSubmissionText.clear();
    invoice.customer = {QString(), QStringLiteral("999999990")};
    invoice.observations = QStringLiteral("Mesa junto à janela");
    return invoice;
}

PosInvoice deliveryNote() {
    PosInvoice invoice = fiscalInvoice();
    invoice.title = QStringLiteral("TALAO DE ENTREGA");
    invoice.documentType = QStringLiteral("TL");
    invoice.uniqueId = QStringLiteral("TL A/3");
    // The 23 digits make a quantity too long for its line. The delivery-note row of wholeTickets
    // therefore exempts lines that start with "Qtd. " or "Menge " from the width check.
    invoice.items.last().quantity = QStringLiteral("12345678901234567890123");
    invoice.taxSummary.clear();
    invoice.payment.reset();
    invoice.qrText.reset();
    return invoice;
}

// A return of the first item alone, with amounts cut down to match: 1,30 net and 0,30 tax make
// 1,60. It alone fills in the origin document and the reason. The fee is written "0" where the
// discount is "0,00", so both spellings of zero go through the formatter.
PosInvoice creditNote() {
    PosInvoice invoice = fiscalInvoice();
    invoice.title = QStringLiteral("DEVOLUCAO BALCAO");
    invoice.documentType = QStringLiteral("NC");
    invoice.uniqueId = QStringLiteral("NC A/2");
    invoice.originDocument = QStringLiteral("FS A/12");
    invoice.creditReason = QStringLiteral("Produto com defeito");
    invoice.items = {invoice.items.first()};
    invoice.taxSummary = {{"23,00", "", "1,30", "0,30"}};
    invoice.discounts = QStringLiteral("0,00");
    invoice.serviceFee = QStringLiteral("0");
    invoice.netSubtotal = QStringLiteral("1,30");
    invoice.taxes = QStringLiteral("0,30");
    invoice.total = QStringLiteral("1,60");
    invoice.payment = PosInvoicePayment{"Dinheiro", "1,60", "Totalmente pago", {}};
    return invoice;
}

QStringList fixture(const QString& name) {
    QFile file(QFINDTESTDATA(QStringLiteral("fixtures/tickets/") + name));
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened gives one line that no ticket contains, so the comparison
        // fails instead of passing on an empty list.
        return {QStringLiteral("missing fixture ") + name};
    }
    QString text = QString::fromUtf8(file.readAll());
    // Splitting "a\nb\n" would give a third, empty line. Only one line end is removed, so an empty
    // last line that belongs to the ticket can still be written in the fixture.
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text.split(QLatin1Char('\n'));
}

// A document with nothing but what a case sets.
PosInvoice bare() {
    PosInvoice invoice;
    invoice.title = QStringLiteral("FATURA SIMPLIFICADA");
    invoice.documentType = QStringLiteral("FS");
    invoice.date = QDateTime(QDate(2026, 1, 9), QTime(12, 0));
    invoice.company = {
        .name = QStringLiteral("Loja"), .address = {}, .vatNumber = {}, .header = {}};
    // The customer's name gives the line "RUI", which several rows of primitives_data use as the
    // place to start reading, just before the rule and the items.
    invoice.customer = {QStringLiteral("Rui"), QString()};
    return invoice;
}

// The unit price and the line value are both 1,00 whatever the quantity: the cases that use this
// look at the layout, not at the arithmetic.
PosInvoiceItem item(const QString& reference, const QString& description,
                    const QString& quantity = QStringLiteral("1")) {
    return {reference, description, quantity, "1,00", "23", "1,00", "", ""};
}

// The lines right after the first line equal to `after`.
QStringList linesAfter(const QStringList& lines, const QString& after, qsizetype count) {
    // Only the first match counts, so the anchor must be a line that does not appear earlier in
    // the ticket. Fewer lines than asked for come back when the ticket ends first, and the
    // comparison then fails.
    const qsizetype at = lines.indexOf(after);
    return at < 0 ? QStringList{QStringLiteral("no line ") + after} : lines.mid(at + 1, count);
}

// Counts code points. QString::size() counts UTF-16 units and would give 2 for an emoji that the
// formatter treats as one column.
qsizetype characters(const QString& text) {
    return text.toUcs4().size();
}

}  // namespace

// QFETCH and addColumn carry these types through QVariant, which needs them declared.
Q_DECLARE_METATYPE(PosDocumentLanguage)
Q_DECLARE_METATYPE(PosInvoice)

class TstPosInvoicePortugalTextFormatter : public QObject {
    Q_OBJECT

  private slots:
    // The footer takes its certificate number from these process-wide settings, so they are fixed
    // before each test: the fixtures and certificationLines expect 0000.
    void init() {
        BuildSettings::instance().makerDomain = QStringLiteral("pos.example.com");
        BuildSettings::instance().fiscalCertificateNumber = QStringLiteral("0000");
    }
    // certificationLines changes the number to 1234; resetting the shared settings keeps that from
    // reaching a later test.
    void cleanup() { BuildSettings::instance() = BuildSettings{}; }

    void wholeTickets_data() {
        QTest::addColumn<PosInvoice>("invoice");
        QTest::addColumn<PosDocumentLanguage>("language");
        QTest::addColumn<QString>("fixture");
        // The lines that may run past 32 columns, by their start.
        QTest::addColumn<QStringList>("exempt");

        QTest::newRow("fiscal simplified invoice")
            << fiscalInvoice() << PosDocumentLanguage() << "fiscal.txt" << QStringList{};
        QTest::newRow("fiscal, German second language")
            << fiscalInvoice() << PosDocumentLanguage(PosDocumentLanguage::deDe) << "fiscal_de.txt"
            << QStringList{};
        // Portuguese as second language has a fixture of its own, apart from the ticket with no
        // second language, since choosing it is not the same as choosing none.
        QTest::newRow("fiscal, Portuguese second language")
            << fiscalInvoice() << PosDocumentLanguage(PosDocumentLanguage::ptPt) << "fiscal_pt.txt"
            << QStringList{};
        QTest::newRow("table preview")
            << tablePreview() << PosDocumentLanguage() << "table_preview.txt" << QStringList{};
        QTest::newRow("delivery note, German")
            << deliveryNote() << PosDocumentLanguage(PosDocumentLanguage::deDe)
            << "delivery_note_de.txt" << QStringList{"Qtd. ", "Menge "};
        QTest::newRow("credit note")
            << creditNote() << PosDocumentLanguage() << "credit_note.txt" << QStringList{};
    }
    void wholeTickets() {
        QFETCH(PosInvoice, invoice);
        QFETCH(PosDocumentLanguage, language);
        QFETCH(QString, fixture);
        QFETCH(QStringList, exempt);
        const QStringList lines = Formatter::format(invoice, language);
        // The local variable fetched above hides the function of the same name, hence the leading
        // "::". On failure the whole ticket is printed, ready to be compared with the fixture.
        QVERIFY2(lines == ::fixture(fixture), qPrintable(lines.join(u'\n')));
        // The width is checked separately from the fixture, so a fixture saved with a line that is
        // too long does not get through.
        for (const QString& line : lines) {
            const bool mayRunPast =
                std::any_of(exempt.cbegin(), exempt.cend(),
                            [&](const QString& start) { return line.startsWith(start); });
            QVERIFY2(mayRunPast || characters(line) <= 32, qPrintable(line));
        }
    }
    // A line's kind comes from the part of the ticket that wrote it, not from its text. An item
    // named "TOTAL MENU", or one whose description is the QR placeholder itself, must stay
    // ordinary text, or it would be taken for the total or for the code.
    void lineKinds() {
        PosInvoice invoice = fiscalInvoice();
        invoice.items = {item(QString(), QStringLiteral("TOTAL MENU")),
                         item(QStringLiteral(" "), QStringLiteral("__POS_INVOICE_QR_CODE__"))};
        const QList<PosTicketTextLine> lines =
            Formatter::formatLines(invoice, PosDocumentLanguage::deDe);
        // Collecting the marked lines and comparing the whole list also proves their order and
        // that there is just one of each.
        QList<PosTicketTextLine> marked;
        for (const PosTicketTextLine& line : lines) {
            if (line.kind != Kind::text) {
                marked.append(line);
            }
        }
        QCOMPARE(marked, (QList<PosTicketTextLine>{
                             {Kind::total, QStringLiteral("TOTAL                  14,60 EUR")},
                             {Kind::qrCode, Formatter::kQrPlaceholder}}));
        QVERIFY(lines.contains(PosTicketTextLine{Kind::text, QStringLiteral("TOTAL MENU")}));
        QVERIFY(lines.contains(PosTicketTextLine{Kind::text, Formatter::kQrPlaceholder}));
        // The translated total goes onto a line of its own as plain text; only the Portuguese line
        // with the amount is marked as the total.
        QVERIFY(lines.contains(PosTicketTextLine{Kind::text, QStringLiteral("/ GESAMT")}));

        // A QR text of blanks counts as none, so no line is marked for a code.
        invoice.qrText = QStringLiteral(" ");
        for (const PosTicketTextLine& line : Formatter::formatLines(invoice, {})) {
            QVERIFY(line.kind != Kind::qrCode);
        }
    }

    // Each row names an anchor line and the lines that must follow it directly. This tests one
    // layout rule without a fixture for the whole ticket.
    void primitives_data() {
        QTest::addColumn<PosInvoice>("invoice");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("lines");

        PosInvoice longWord = bare();
        longWord.items = {item(QString(), QString(40, u'W') + QStringLiteral(" fim"))};
        // "fim" would fit after the 8 remaining letters, since 8 + 1 + 3 is 12, but the rest of a
        // split word is not joined with the next one.
        QTest::newRow("a 40-character word: 32, 8, and the next word on its own line")
            << longWord << "RUI"
            << QStringList{QString(32, u'-'), QString(32, u'W'), QString(8, u'W'), "fim"};

        PosInvoice nameless = bare();
        nameless.customer = {QString(), QStringLiteral("501234567")};
        QTest::newRow("a customer without a name leaves one empty line")
            << nameless << "CLIENTE" << QStringList{"", "NIF: 501234567"};

        PosInvoice longQuantity = bare();
        longQuantity.items = {item("A", "Arroz", QStringLiteral("12345678901234567890"))};
        // The left cell holds 16 characters with its label: "Qtd. " takes 5, which leaves 11
        // digits. Six spaces and the 10 characters of "Preco 1,00" fill the line to 32.
        QTest::newRow("a 20-digit quantity is cut at 16")
            << longQuantity << "A - Arroz" << QStringList{"Qtd. 12345678901      Preco 1,00"};

        PosInvoice ruledHeader = bare();
        ruledHeader.company.header = QStringLiteral("<p>Loja</p><p>======</p>");
        // The header's own "======" is centred like other header text, with (32 - 6) / 2 = 13
        // spaces, and is recognised as a rule, so the title follows it at once.
        QTest::newRow("a header ending in a rule gets no second rule")
            << ruledHeader << "              Loja"
            << QStringList{"             ======", "      FATURA SIMPLIFICADA"};

        PosInvoice noTable = bare();
        noTable.table = QStringLiteral(" 0 ");
        // The table is trimmed before it is compared with zero. Without a unique id the label
        // "Documento:" still stands, with nothing after it.
        QTest::newRow("table 0: no table line, no unique id: Documento:")
            << noTable << "      FATURA SIMPLIFICADA"
            << QStringList{QString(32, u'-'), "Documento:", "Data: 09/01/2026", QString(32, u'-')};

        PosInvoice blankTitle = bare();
        blankTitle.title = QStringLiteral(" ");
        blankTitle.documentType = QStringLiteral(" ");
        blankTitle.company.name = QStringLiteral(" ");
        // The anchor is the first rule, and the title must come right after it. "Documento" has 9
        // letters, so it gets 11 spaces: an odd remainder is rounded down on the left.
        QTest::newRow("an empty header starts with the rule; no title or type: Documento")
            << blankTitle << QString(32, u'-') << QStringList{"           Documento"};

        PosInvoice cleaned = bare();
        cleaned.items = {{" - ", "Sopa", "", "", " ; ", "", " ;, ", " -;. "}};
        // Text made only of blanks and punctuation counts as empty, so the reference, rate, detail
        // and law leave no trace. Empty numbers are different: they are shown as 0,00.
        QTest::newRow("values without content: no reference, rate, detail or law")
            << cleaned << "RUI"
            << QStringList{QString(32, u'-'), "Sopa", "Qtd. 0,00             Preco 0,00",
                           QString(22, u' ') + "Valor 0,00", "Sub Total                   0,00"};

        // One character but two UTF-16 units. Wrapping by units would break the line after 16 of
        // them; by characters the 40 become 32 and 8.
        const QString smile = QStringLiteral("\U0001F600");
        PosInvoice astral = bare();
        astral.items = {item(QString(), smile.repeated(40))};
        QTest::newRow("widths count characters, not UTF-16 units")
            << astral << "RUI"
            << QStringList{QString(32, u'-'), smile.repeated(32), smile.repeated(8)};
    }
    void primitives() {
        QFETCH(PosInvoice, invoice);
        QFETCH(QString, after);
        QFETCH(QStringList, lines);
        const QStringList all = Formatter::format(invoice, {});
        QVERIFY2(linesAfter(all, after, lines.size()) == lines, qPrintable(all.join(u'\n')));
    }

    // For a company named "A1" the emitter is taken from the header, skipping its tax number line,
    // which gives "Loja Centro". When the header holds nothing but that line, the name itself is
    // used after all.
    void emitterAndHeaderStart() {
        PosInvoice codeName = bare();
        codeName.company = {QStringLiteral("A1"), QString(), QString(),
                            QStringLiteral("NIF: 123<br>Loja Centro")};
        QVERIFY(
            Formatter::format(codeName, {}).contains(QStringLiteral("     Emitente: Loja Centro")));
        codeName.company.header = QStringLiteral("NIF: 123");
        QVERIFY(Formatter::format(codeName, {}).contains(QStringLiteral("          Emitente: A1")));

        PosInvoice headerless = bare();
        headerless.company = {};
        // With neither name nor header the ticket opens with the rule, not with an empty line.
        QCOMPARE(Formatter::format(headerless, {}).first(), QString(32, u'-'));
    }

    void atSubmissionLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("singleLine");
        QTest::addColumn<QStringList>("lines");

        // The two escapes are the UTF-8 bytes C3 A0 of "à" read as one character each, as happens
        // when UTF-8 text is taken for Latin-1. The formatter has to undo this before it looks for
        // the phrase.
        const QString misEncoded =
            QStringLiteral("Enviado para a AT \u00C3\u00A0s 2024-03-05 09:07:02.");
        // Each line is centred by itself: the phrase has 20 characters and the date 19, so both
        // get 6 spaces at width 32. The full stop after the date is dropped.
        QTest::newRow("repaired, two lines at 32")
            << misEncoded << 32 << false
            << QStringList{"      Enviado para a AT às", "      2024-03-05 09:07:02"};
        // Phrase, space and date make 40 characters. At 32 the single line is cut after the space
        // behind the date, and that space is kept; at 48 the same line fits with 4 spaces before
        // it.
        QTest::newRow("one line at 32 is cut")
            << misEncoded << 32 << true << QStringList{"Enviado para a AT às 2024-03-05 "};
        QTest::newRow("one line at 48")
            << misEncoded << 48 << true
            << QStringList{"    Enviado para a AT às 2024-03-05 09:07:02"};
        QTest::newRow("two lines at 80") << misEncoded << 80 << false
                                         << QStringList{QString(30, u' ') + "Enviado para a AT às",
                                                        QString(30, u' ') + "2024-03-05 09:07:02"};
        QTest::newRow("one line at 80")
            << misEncoded << 80 << true
            << QStringList{QString(20, u' ') + "Enviado para a AT às 2024-03-05 09:07:02"};
        // Once a date is found, only the date is kept, in the format it came in. The words before
        // it give way to the fixed phrase, and the double space inside it becomes one.
        QTest::newRow("dd/MM/yyyy kept") << "Comunicado em 05/03/2024  09:07:02" << 48 << false
                                         << QStringList{QString(14, u' ') + "Enviado para a AT às",
                                                        QString(14, u' ') + "05/03/2024 09:07:02"};
        // The phrase is found in spite of case, extra blanks and the missing accent, and is not
        // printed twice. The result would have 34 characters, so the cut takes the last two
        // letters of "manhã".
        QTest::newRow("no date: the opening phrase removed")
            << " ENVIADO  para a at AS   hoje de manhã. " << 32 << true
            << QStringList{"Enviado para a AT às hoje de man"};
        QTest::newRow("no date, no opening phrase: shown whole, n.º repaired")
            << "Certificado n.Âº 12/AT" << 32 << false
            << QStringList{"      Enviado para a AT às", "     Certificado n.º 12/AT"};
        QTest::newRow("nothing found: the phrase alone")
            << "Enviado para a AT às." << 48 << true
            << QStringList{QString(14, u' ') + "Enviado para a AT às"};
        // When nothing is left to show, the two-line form returns one line rather than a second,
        // empty one.
        QTest::newRow("nothing found, two-line form")
            << " ; " << 32 << false << QStringList{"      Enviado para a AT às"};
    }
    void atSubmissionLines() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, singleLine);
        QFETCH(QStringList, lines);
        QCOMPARE(Formatter::footerAtSubmissionLines(text, width, singleLine), lines);
    }

    // The wording is fixed and only the number comes from the settings, read at each call: after
    // the change to 1234 the next call shows it. Both lines have 23 characters, so they start at
    // column 12 of 48 and at column 4 of 32.
    void certificationLines() {
        QCOMPARE(Formatter::footerCertificationLines(48),
                 (QStringList{QString(12, u' ') + "Processado por programa",
                              QString(12, u' ') + "certificado n.º 0000/AT"}));
        BuildSettings::instance().fiscalCertificateNumber = QStringLiteral("1234");
        QCOMPARE(Formatter::footerCertificationLines(32).last(),
                 QStringLiteral("    certificado n.º 1234/AT"));
        PosInvoice uncertified = fiscalInvoice();
        // The document's own text decides whether the certification is printed at all; a lone dash
        // counts as empty and leaves it out.
        uncertified.certificationText = QStringLiteral(" - ");
        QVERIFY(!Formatter::format(uncertified, {})
                     .contains(QStringLiteral("    Processado por programa")));
    }

    // The gate applies to documents whose QR text starts with "A:", and names what they lack. The
    // rows build on one another: each later one starts from a document that already lacks
    // something, so a pass shows that the gate did not apply.
    void printGate_data() {
        QTest::addColumn<PosInvoice>("invoice");
        QTest::addColumn<QString>("missing");  // "" when the document may print

        QTest::newRow("complete fiscal document") << fiscalInvoice() << "";
        PosInvoice lowerCase = fiscalInvoice();
        // The leading blank and the small letter must not let the document escape the gate. The
        // next two lines then give it something to miss: an id of punctuation only, and the word
        // "null" as the customer's name, both of which count as empty.
        lowerCase.qrText = QStringLiteral(" a:509876543*B:1");
        lowerCase.uniqueId = QStringLiteral(" ; ");
        lowerCase.customer = {QStringLiteral("null"), QStringLiteral("501234567")};
        QTest::newRow("a: in lower case is gated") << lowerCase << "uNike, nome do cliente";
        PosInvoice nothing = lowerCase;
        // Losing the company adds the header and the tax number to the list. They are named
        // between the id and the customer, because the gate keeps its own fixed order.
        nothing.company = {};
        QTest::newRow("every name in order")
            << nothing << "uNike, cabecalho da empresa, NIF do emitente, nome do cliente";
        PosInvoice preview = nothing;
        // The title alone exempts a table preview, in whatever case it is written: the QR text and
        // the document type are still those of a fiscal document.
        preview.title = QStringLiteral("visualizacao de mesa");
        QTest::newRow("a table preview never") << preview << "";
        PosInvoice foreign = nothing;
        // "A:" occurs here, but not at the start, so the text is not taken for a fiscal QR code.
        foreign.qrText = QStringLiteral("B:1*A:2");
        QTest::newRow("not a Portuguese fiscal QR") << foreign << "";
    }
    // The text stays empty when nothing is thrown, so both outcomes go through one comparison.
    // Only StateError is caught; an exception of another type fails the test.
    void printGate() {
        QFETCH(PosInvoice, invoice);
        QFETCH(QString, missing);
        QString text;
        try {
            Formatter::validateFiscalPrint(invoice);
        } catch (const StateError& error) {
            text = error.userText();
        }
        QCOMPARE(text, missing.isEmpty()
                           ? QString()
                           : QStringLiteral("Bad state: Impressao fiscal bloqueada: faltam ") +
                                 missing +
                                 QStringLiteral(". Atualize os dados pelo DazUZA 2.0 antes de "
                                                "imprimir."));
    }
};

QTEST_GUILESS_MAIN(TstPosInvoicePortugalTextFormatter)
#include "tst_pos_invoice_portugal_text_formatter.moc"
