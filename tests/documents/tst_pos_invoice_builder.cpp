// The document model built from a closed ticket: one table of inputs and the
// fields they give per rule of the builder.
#include "documents/pos_document_rules.h"
#include "documents/pos_invoice_builder.h"
#include "documents/thermal_ticket_builder.h"
#include "support/esc_pos_decoder.h"
#include "support/manual_clock.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Only the description and the header ever reach an expectation here: the description is the
// company name a document falls back to when the fiscal data brings none, and the header feeds the
// address and NIF cases of company_data(). With no argument the header is a null string.
GlobalData session(const QString& header = QString()) {
    GlobalData::Fields fields;
    fields.empresa = QStringLiteral("01");
    fields.description = QStringLiteral("Loja da Sessão");
    fields.header = header;
    return GlobalData(fields);
}

// What a caller hands over, with the sales terminal's usual values.
struct Pedido {
    // The tables fill this struct with designated initializers, which C++ accepts only in
    // declaration order, so a new field must go where the existing initializers still compile.
    // Apart from sessionHeader, the order is that of the arguments of fromPedido().
    std::optional<QString> customerVat = std::nullopt;
    QString discounts = QStringLiteral("0");
    std::optional<QString> documentType = QStringLiteral("FS");
    PosFiscalData::Values fiscal{};
    QString taxes = QStringLiteral("0");
    QList<PosIvaSummary> ivaRows{};
    QList<LinhaPos> lines{};
    std::optional<QString> table = QStringLiteral("0");
    // These optionals start as nullopt, not "0", so a case can tell a value that was not handed
    // over from one that is zero or blank.
    std::optional<QString> paidAmount = std::nullopt;
    std::optional<QString> paymentCode = std::nullopt;
    std::optional<QString> net = std::nullopt;
    std::optional<QString> ticketId = std::nullopt;
    QString serviceFee = QStringLiteral("0");
    std::optional<QString> total = std::nullopt;
    PosInvoiceBuilder::Options options{};
    // This does not reach the builder as an argument of its own: build() wraps it into the
    // session's GlobalData.
    QString sessionHeader{};
};

// Every test goes through this one call. Several neighbouring arguments share a type (net, ticket
// id, service fee and total, for instance), so swapping two of them would still compile and only
// show up as wrong amounts.
PosInvoice build(const Pedido& p) {
    return PosInvoiceBuilder::fromPedido(p.customerVat, session(p.sessionHeader), p.discounts,
                                         p.documentType, PosFiscalData(p.fiscal), p.taxes,
                                         p.ivaRows, p.lines, p.table, p.paidAmount, p.paymentCode,
                                         p.net, p.ticketId, p.serviceFee, p.total, p.options);
}

// The description carries an underscore and a trailing space, and the flavours an underscore, so
// that items() can check both are tidied for display. The law starts empty; a test for an exempt
// line sets it afterwards.
LinhaPos line(const QString& quantity, const QString& unit, const QString& total,
              const QString& tax = QStringLiteral("23")) {
    return LinhaPos{.referencia = QStringLiteral("A1"),
                    .descricao = QStringLiteral("Café_duplo "),
                    .quantidade = quantity,
                    .valor = unit,
                    .valorLinhaTotal = total,
                    .percentagemImposto = tax,
                    .flavours = QStringLiteral("sem_açúcar"),
                    .lei = QString()};
}

// The law comes last here so that it can be left out, while the PosIvaSummary constructor takes it
// before the VAT amount; the body puts them back in that order.
PosIvaSummary iva(const QString& base, const QString& rate, const QString& vat,
                  const QString& law = QString()) {
    return PosIvaSummary(QStringLiteral("IVA"), base, rate, law, vat);
}

// Builds the untyped name and value pairs that travel beside the typed fiscal values. The names
// are matched by exact case, as the customer and payment tables check.
PosFieldMap raw(std::initializer_list<PosFieldMap::Field> fields) {
    return PosFieldMap(fields);
}

}  // namespace

// Qt Test stores the cells of a data table as meta types, so the types used in addColumn() and
// QFETCH() are declared here. The macro specialises a Qt template and therefore has to stand
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Pedido)
Q_DECLARE_METATYPE(LinhaPos)
Q_DECLARE_METATYPE(PosInvoiceCompany)
Q_DECLARE_METATYPE(std::optional<PosInvoicePayment>)

class TstPosInvoiceBuilder : public QObject {
    Q_OBJECT

  private slots:
    // A line total given by the caller is kept while it lies within 0.01 of quantity times unit
    // price; beyond that, or when it is blank, the product replaces it.
    void items_data() {
        QTest::addColumn<LinhaPos>("given");
        QTest::addColumn<QString>("lineTotal");

        QTest::newRow("half a unit is an item") << line("0,5", "2", "1") << "1,00";
        QTest::newRow("given total kept") << line("2", "1,50", "3,00") << "3,00";
        QTest::newRow("0.01 off is not above 0.01") << line("2", "1,50", "3,01") << "3,01";
        // 2 x 1,50 is 3,00, and 3,02 lies 0.02 away, so the product is shown. The row above, at
        // 3,01, marks the last distance that is still accepted.
        QTest::newRow("0.02 off takes q x p") << line("2", "1,50", "3,02") << "3,00";
        QTest::newRow("blank total takes q x p") << line("2", "1,50", " ") << "3,00";
        QTest::newRow("zero unit value ignores the server's total")
            << line("1", "0", "5,00") << "0,00";
        // The distance is 1,02 - 1,01 = 0.01, which has to count as equal to the limit. A
        // comparison in plain doubles would see slightly more than 0.01 and print 1,01 instead, so
        // this row guards decimal arithmetic in the builder.
        QTest::newRow("exactly 0.01 above 1 x 1,01 stays (binary says 0.0100000000000000009)")
            << line("1", "1,01", "1,02") << "1,02";
        // The text reads as 0, so the product is 1 x 0 = 0 and the given 4,00 is too far from it
        // to be kept.
        QTest::newRow("unreadable unit value is 0") << line("1", "abc", "4,00") << "0,00";
        // With both signs present the point groups thousands and the comma marks decimals: 1.234,5
        // is read as 1234.5 and written back with two decimals and no grouping.
        QTest::newRow("point decimals, thousands") << line("1", "1.234,5", "") << "1234,50";
    }
    void items() {
        QFETCH(LinhaPos, given);
        QFETCH(QString, lineTotal);
        const PosInvoice invoice = build({.lines = {given}});
        // QCOMPARE leaves the function when it fails, so first() below is not reached on an empty
        // list.
        QCOMPARE(invoice.items.size(), 1);
        const PosInvoiceItem& item = invoice.items.first();
        QCOMPARE(item.lineTotal, lineTotal);
        QCOMPARE(item.description, QStringLiteral("Café duplo"));
        QCOMPARE(item.detail, QStringLiteral("sem açúcar"));
        // The quantity is shown as the caller wrote it, apart from outer spaces: "0,5" does not
        // become "0,50", unlike the prices.
        QCOMPARE(item.quantity, given.quantidade.trimmed());
    }

    // Zero, blank and negative quantities are dropped without an error, even when the line has a
    // total of its own. Of the four lines only the one with 0,5 is left, so the threshold is above
    // zero and not one whole unit.
    void onlyPositiveQuantitiesAreItems() {
        const PosInvoice invoice = build({.lines = {line("0", "1", "1"), line(" ", "1", "1"),
                                                    line("-1", "1", "-1"), line("0,5", "1", "")}});
        QCOMPARE(invoice.items.size(), 1);
        QCOMPARE(invoice.items.first().quantity, QStringLiteral("0,5"));
        QCOMPARE(invoice.items.first().unitPrice, QStringLiteral("1,00"));
    }

    // Line rate, exemption law and summary rows: the summary's single rate
    // stands in only for a rate the server did not give; an exempt line
    // keeps its own 0.
    void itemRate_data() {
        QTest::addColumn<QString>("lineRate");
        QTest::addColumn<QString>("law");
        QTest::addColumn<QList<PosIvaSummary>>("rows");
        QTest::addColumn<QString>("shown");

        // The rows are shared by the cases below. Only the exempt one has a law, and its rate of 0
        // is what a line without a law can match.
        const PosIvaSummary rate23 = iva("10", "23", "2,3");
        const PosIvaSummary rate13 = iva("5", "13", "0,65");
        const PosIvaSummary exempt = iva("4", "0", "0", "M07");
        QTest::newRow("own rate") << "23"
                                  << "" << QList<PosIvaSummary>{} << "23";
        // A whole rate is shown without decimals, any other with two and a decimal point, so
        // "13,5" becomes "13.50". The amounts of the document use a comma instead.
        QTest::newRow("own rate with decimals") << "13,5"
                                                << "" << QList<PosIvaSummary>{} << "13.50";
        QTest::newRow("own rate beside a 0 % row") << "13"
                                                   << "" << QList{rate13, exempt} << "13";
        // Two summary rows with the same rate count as one rate, so 23 can still stand in for the
        // line's 0.
        QTest::newRow("0, rows 23 and 23") << "0"
                                           << "" << QList{rate23, iva("5", "23", "1")} << "23";
        // With 23 and 13 both present there is no single rate to borrow, and a blank is shown
        // rather than a guess.
        QTest::newRow("0, rows 23 and 13") << "0"
                                           << "" << QList{rate23, rate13} << "";
        QTest::newRow("0 with its law, beside 23") << "0"
                                                   << "M07" << QList{rate23, exempt} << "0";
        QTest::newRow("0 with its law, beside 13") << "0"
                                                   << "M07" << QList{rate13, exempt} << "0";
        QTest::newRow("0 with its law, rows 23 and 13")
            << "0"
            << "M07" << QList{rate23, rate13, exempt} << "0";
        QTest::newRow("0 with its law, no 0 % row") << "0"
                                                    << "M07" << QList{rate23} << "0";
        // Without a law on the line, a 0 % row in the summary is enough to confirm that its 0 is
        // meant, so the 23 of the other row is not borrowed.
        QTest::newRow("0 matching a 0 % row") << "0"
                                              << "" << QList{rate23, exempt} << "0";
        QTest::newRow("0,00 matching a 0,00 % row")
            << "0,00"
            << "" << QList{rate23, iva("4", "0,00", "0,00")} << "0";
        // A blank rate is not read as zero here. If it were, this line would match a 0 % row and
        // show 0 instead of 23.
        QTest::newRow("0, a row without a rate is no 0 % row")
            << "0"
            << "" << QList{rate23, iva("4", "", "0")} << "23";
        // The 0 % row does not count as a second rate when the single one is looked for. It also
        // does not claim the line, because a rate that is missing is treated differently from a
        // rate of 0.
        QTest::newRow("not given, rows 23 and 0") << ""
                                                  << "" << QList{rate23, exempt} << "23";
        QTest::newRow("not given, one row") << " "
                                            << "" << QList{rate23} << "23";
        // The law alone marks the line as exempt, so a missing rate becomes 0 even though the
        // summary offers 23.
        QTest::newRow("not given, with its law") << ""
                                                 << "M07" << QList{rate23} << "0";
        QTest::newRow("no rate anywhere") << ""
                                          << "" << QList<PosIvaSummary>{} << "";
    }
    void itemRate() {
        QFETCH(QString, lineRate);
        QFETCH(QString, law);
        QFETCH(QList<PosIvaSummary>, rows);
        QFETCH(QString, shown);
        LinhaPos exemptOrNot = line("1", "1", "1", lineRate);
        exemptOrNot.lei = law;
        // One line is built at a time, so the result depends on nothing but its own rate, its law
        // and the summary rows.
        const PosInvoice invoice = build({.ivaRows = rows, .lines = {exemptOrNot}});
        QCOMPARE(invoice.items.first().vatRate, shown);
        QCOMPARE(invoice.items.first().law, law);
    }

    // An exempt line beside a taxed one, as the ticket prints them on either
    // paper (the preview and the PDF draw the same rate).
    void exemptLineBesideATaxedOne_data() {
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QStringList>("shown");
        // The narrow paper prints whole rates as "23%" and the wide one as "23,00%", hence one
        // pair of expectations for each width. Each text is the line's reference followed by the
        // first two words of its rate row.
        QTest::newRow("beside 23 %, 58 mm")
            << PrinterPaperSize::mm58 << u"23"_s << QStringList{u"TAX IVA 23%"_s, u"PAO IVA 0%"_s};
        QTest::newRow("beside 13 %, 58 mm")
            << PrinterPaperSize::mm58 << u"13"_s << QStringList{u"TAX IVA 13%"_s, u"PAO IVA 0%"_s};
        QTest::newRow("beside 23 %, 80 mm") << PrinterPaperSize::mm80 << u"23"_s
                                            << QStringList{u"TAX IVA 23,00%"_s, u"PAO IVA 0,00%"_s};
        QTest::newRow("beside 13 %, 80 mm") << PrinterPaperSize::mm80 << u"13"_s
                                            << QStringList{u"TAX IVA 13,00%"_s, u"PAO IVA 0,00%"_s};
    }
    void exemptLineBesideATaxedOne() {
        QFETCH(PrinterPaperSize, paper);
        QFETCH(QString, rate);
        QFETCH(QStringList, shown);
        LinhaPos taxed = line(u"1"_s, u"2,46"_s, u"2,46"_s, rate);
        // The references are distinct so that the printed rows can be told apart further down. The
        // search is case sensitive, so the description "Pão de ló" is not mistaken for the
        // reference "PAO".
        taxed.referencia = u"TAX"_s;
        LinhaPos cake = line(u"1"_s, u"4,00"_s, u"4,00"_s, u"0"_s);
        cake.referencia = u"PAO"_s;
        cake.descricao = u"Pão de ló"_s;
        cake.lei = u"M07"_s;
        // The total is the sum of both bases and the tax: 2 + 0,46 + 4 = 6,46. The amounts stay
        // the same for both taxed rates, as only the printed rate is under test.
        const PosInvoice invoice =
            build({.taxes = u"0,46"_s,
                   .ivaRows = {iva(u"2"_s, rate, u"0,46"_s), iva(u"4"_s, u"0"_s, u"0"_s, u"M07"_s)},
                   .lines = {taxed, cake},
                   .total = u"6,46"_s});
        // The exempt row comes last because the summary keeps the order of the rows given. Its
        // rate has two decimals here, while the item's own rate is plain "0".
        QCOMPARE(invoice.taxSummary.last().rate, u"0,00"_s);
        QCOMPARE(invoice.taxSummary.last().law, u"M07"_s);

        // The ticket is built as printer bytes and decoded back into lines for the same paper
        // size, so the check covers what is printed and not just the model.
        const QList<PrintedLine> printed = EscPosDecoder::decode(
            ThermalTicketBuilder::_buildInvoiceTicket(invoice, paper, {}), paper);
        // The rate printed with each line: its row of "IVA", before the next line.
        QStringList rates;
        // The position is shared by both searches and never moves back, so the taxed line has to
        // be printed before the exempt one, in the order the lines were given.
        qsizetype at = 0;
        for (const QString& reference : {u"TAX"_s, u"PAO"_s}) {
            while (at < printed.size() && !printed[at].text().startsWith(reference)) {
                ++at;
            }
            // If no rate row follows the reference, this placeholder stays in the list, and the
            // comparison then shows which line lacks its rate instead of just a shorter list.
            QString rateRow = reference + u" -"_s;
            // The first step moves past the row holding the reference itself; without it the
            // search for "PAO" would stop at once on its own row. Stopping at the next "PAO" keeps
            // the exempt line's rate from being credited to the taxed one.
            for (++at; at < printed.size() && !printed[at].text().startsWith(u"PAO"_s); ++at) {
                if (printed[at].text().startsWith(u"IVA "_s)) {
                    // Keeps the first two words of the row, so "IVA 23%" remains and whatever
                    // follows on the same row is dropped.
                    rateRow = reference + u' ' + printed[at].text().section(u' ', 0, 1);
                    break;
                }
            }
            rates << rateRow;
        }
        QCOMPARE(rates, shown);
    }

    // The codes are matched without regard to case ("nc", "ft", "FacRec"), and a blank or unknown
    // code falls back to the title of the simplified invoice.
    void titles_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        // Whether the printed layouts leave its amounts out.
        QTest::addColumn<bool>("deliveryNote");
        QTest::newRow("credit") << "nc"
                                << "DEVOLUCAO BALCAO" << false;
        QTest::newRow("counter return") << "DB"
                                        << "DEVOLUCAO BALCAO" << false;
        QTest::newRow("delivery") << "TL"
                                  << "TALAO DE ENTREGA" << true;
        QTest::newRow("table preview") << "VM"
                                       << "VISUALIZACAO DE MESA" << false;
        QTest::newRow("invoice-receipt") << "FR"
                                         << "FACTURA RECIBO" << false;
        QTest::newRow("VR") << "VR"
                            << "FACTURA RECIBO" << false;
        QTest::newRow("simplified") << "FS"
                                    << "FATURA SIMPLIFICADA" << false;
        QTest::newRow("blank") << ""
                               << "FATURA SIMPLIFICADA" << false;
        // What the payment screen closes with, the company's type included.
        QTest::newRow("invoice") << "ft"
                                 << "FATURA" << false;
        // This type also has a delivery title, yet it does not count as a delivery note for the
        // layouts: only "TL" does in this table.
        QTest::newRow("delivery ticket button") << "TE"
                                                << "NOTA DE ENTREGA" << false;
        QTest::newRow("transport guide") << "GT"
                                         << "GUIA DE TRANSPORTE" << false;
        QTest::newRow("entry guide") << "GE"
                                     << "GUIA DE ENTRADA" << false;
        QTest::newRow("invoice-receipt button") << "FacRec"
                                                << "FACTURA RECIBO" << false;
        QTest::newRow("unknown") << "XY"
                                 << "FATURA SIMPLIFICADA" << false;
    }
    void titles() {
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(bool, deliveryNote);
        const PosInvoice invoice = build({.documentType = type});
        QCOMPARE(invoice.title, title);
        // The type is kept in the spelling it came in, so "nc" stays "nc" although the title was
        // found for it. Code that reads documentType has to allow for case itself.
        QCOMPARE(invoice.documentType, type);
        QCOMPARE(PosDocumentRules::isDeliveryNote(invoice), deliveryNote);
    }

    // The type in the fiscal data outranks the caller's and is trimmed first; the title follows
    // from the winner, not from the caller's "FS".
    void fiscalTypeComesFirst() {
        const PosInvoice invoice = build({.documentType = QStringLiteral("FS"),
                                          .fiscal = {.documentType = QStringLiteral(" FR ")}});
        QCOMPARE(invoice.documentType, QStringLiteral("FR"));
        QCOMPARE(invoice.title, QStringLiteral("FACTURA RECIBO"));
    }

    // In the row names S is the total, T the taxes and N the net. The net is corrected when it is
    // 0 or more than 0.02 above S - T. The gross subtotal is the net plus the discounts.
    void amounts_data() {
        QTest::addColumn<Pedido>("pedido");
        QTest::addColumn<QStringList>("expected");  // discounts, taxes, net, gross, total

        QTest::newRow("consistent") << Pedido{.taxes = "23", .net = "100", .total = "123"}
                                    << QStringList{"0,00", "23,00", "100,00", "100,00", "123,00"};
        QTest::newRow("net 0.03 above S - T is replaced")
            << Pedido{.taxes = "23", .net = "100,03", .total = "123"}
            << QStringList{"0,00", "23,00", "100,00", "100,00", "123,00"};
        QTest::newRow("net 0.02 above S - T stays")
            << Pedido{.taxes = "23", .net = "100,02", .total = "123"}
            << QStringList{"0,00", "23,00", "100,02", "100,02", "123,00"};
        // S - T is 1,02 - 0,01 = 1,01, so a net of 1,03 is exactly 0.02 above and must stay.
        // Doubles would put it just over the limit and replace it with 1,01.
        QTest::newRow("exactly 0.02 above stays (binary says above)")
            << Pedido{.taxes = "0,01", .net = "1,03", .total = "1,02"}
            << QStringList{"0,00", "0,01", "1,03", "1,03", "1,02"};
        QTest::newRow("net 0 takes S - T")
            << Pedido{.taxes = "23", .net = "0", .total = "123"}
            << QStringList{"0,00", "23,00", "100,00", "100,00", "123,00"};
        // The correction works in one direction only: a net of 99 is 1 below S - T and is still
        // left alone.
        QTest::newRow("net below S - T stays")
            << Pedido{.taxes = "23", .net = "99", .total = "123"}
            << QStringList{"0,00", "23,00", "99,00", "99,00", "123,00"};
        // A total of 0 counts as missing, so it is worked out as 100,03 + 23 = 123,03. With no S
        // to check against, the net is not corrected.
        QTest::newRow("no total: N + T, net unchanged")
            << Pedido{.taxes = "23", .net = "100,03", .total = "0"}
            << QStringList{"0,00", "23,00", "100,03", "100,03", "123,03"};
        // The fiscal values agree among themselves, 50 + 11,5 = 61,5, and the gross is 50 + 5 =
        // 55. None of the caller's four amounts may leak into the result.
        QTest::newRow("fiscal amounts first, caller's discounts ignored when the fiscal has them")
            << Pedido{.discounts = "9",
                      .fiscal = {.netAmount = "50",
                                 .taxAmount = "11,5",
                                 .discounts = "5",
                                 .total = "61.5"},
                      .taxes = "23",
                      .net = "0",
                      .total = "123"}
            << QStringList{"5,00", "11,50", "50,00", "55,00", "61,50"};
        // A discount that is present but blank still counts as given by the fiscal data and reads
        // as 0. Only a missing one lets the caller's 9 through.
        QTest::newRow("blank fiscal discounts are 0, the caller's are not used")
            << Pedido{.discounts = "9", .fiscal = {.discounts = ""}, .taxes = "0", .total = "10"}
            << QStringList{"0,00", "0,00", "10,00", "10,00", "10,00"};
        QTest::newRow("caller's discounts without fiscal ones")
            << Pedido{.discounts = "2.5", .taxes = "0", .net = "10", .total = "10"}
            << QStringList{"2,50", "0,00", "10,00", "12,50", "10,00"};
        // A base of 123 with 23 of VAT at 23 % fits only if the VAT is already inside: 123 - 23 =
        // 100, and 23 % of 100 is 23. The net from the rows then outranks the 90 handed over.
        QTest::newRow("VAT rows give the net: an inclusive base 123 becomes 100")
            << Pedido{.taxes = "23",
                      .ivaRows = {iva("123,00", "23", "23,00")},
                      .net = "90",
                      .total = "123"}
            << QStringList{"0,00", "23,00", "100,00", "100,00", "123,00"};
        QTest::newRow("zero total, no net anywhere")
            << Pedido{} << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"};
    }
    void amounts() {
        QFETCH(Pedido, pedido);
        QFETCH(QStringList, expected);
        const PosInvoice invoice = build(pedido);
        // The inner parentheses keep the commas of the braced list from being read as further
        // macro arguments. The order has to match the one noted beside the "expected" column.
        QCOMPARE((QStringList{invoice.discounts, invoice.taxes, invoice.netSubtotal,
                              invoice.grossSubtotal, invoice.total}),
                 expected);
    }

    // A delivery ticket loses its amounts, VAT summary, QR text and payment even when all are
    // handed over, and the lower-case "tl" is enough to trigger it.
    void deliveryTicketZeroes() {
        const PosInvoice invoice = build({.discounts = "4",
                                          .documentType = QStringLiteral("tl"),
                                          .fiscal = {.qrData = QStringLiteral("A:1*B:2")},
                                          .taxes = "23",
                                          .ivaRows = {iva("100", "23", "23")},
                                          .lines = {line("2", "1,50", "3,00")},
                                          .paidAmount = QStringLiteral("123"),
                                          .paymentCode = QStringLiteral("N"),
                                          .net = "100",
                                          .serviceFee = "1,5",
                                          .total = "123"});
        QCOMPARE(invoice.title, QStringLiteral("TALAO DE ENTREGA"));
        QCOMPARE(invoice.documentType, QStringLiteral("tl"));
        // Net, discounts, taxes and total become 0,00, but the gross subtotal still shows the 4 of
        // discounts, and the service fee is kept and merely formatted.
        QCOMPARE((QStringList{invoice.netSubtotal, invoice.discounts, invoice.taxes, invoice.total,
                              invoice.grossSubtotal, invoice.serviceFee}),
                 (QStringList{"0,00", "0,00", "0,00", "0,00", "4,00", "1,50"}));
        QVERIFY(invoice.taxSummary.isEmpty());
        QVERIFY(!invoice.qrText);
        QVERIFY(!invoice.payment);
        // The line totals are not cleared in the model; leaving them out on paper is up to the
        // layouts, through PosDocumentRules::isDeliveryNote().
        QCOMPARE(invoice.items.first().lineTotal, QStringLiteral("3,00"));
    }

    // Each expected row reads rate, law, base and VAT amount. Rows that are given are formatted
    // one by one; without rows a single one is derived, provided there are taxes and a net above
    // zero.
    void taxSummary_data() {
        QTest::addColumn<Pedido>("pedido");
        QTest::addColumn<QList<PosInvoiceTaxSummary>>("rows");

        // The base contains its VAT, so it is shown as 123 - 23 = 100. In the next case 23 % of
        // 100 is already 23, and the base stays as it is.
        QTest::newRow("VAT-inclusive base made net")
            << Pedido{.ivaRows = {iva("123,00", "23", "23,00", " M07 ")}}
            << QList<PosInvoiceTaxSummary>{{"23,00", "M07", "100,00", "23,00"}};
        QTest::newRow("net base kept")
            << Pedido{.ivaRows = {iva("100,00", "23", "23,00")}}
            << QList<PosInvoiceTaxSummary>{{"23,00", "", "100,00", "23,00"}};
        // A blank amount must not turn into "0,00", which would state a value that nobody gave.
        QTest::newRow("blank texts stay blank") << Pedido{.ivaRows = {iva("", "", "")}}
                                                << QList<PosInvoiceTaxSummary>{{"", "", "", ""}};
        // The derived row takes its rate from the items, in their form "23" and not "23,00" as on
        // a given row. Its base is the net, 12,3 - 2,3 = 10.
        QTest::newRow("no rows: one row from the totals and the items' one rate")
            << Pedido{.taxes = "2,3",
                      .lines = {line("1", "12,3", "", "23"), line("1", "0", "", "23")},
                      .net = "10",
                      .total = "12,3"}
            << QList<PosInvoiceTaxSummary>{{"23", "", "10,00", "2,30"}};
        // Items at 23 and 6 leave no common rate, so the row still shows its amounts but with a
        // blank rate.
        QTest::newRow("no rows and items of two rates")
            << Pedido{.taxes = "2",
                      .lines = {line("1", "5", "", "23"), line("1", "5", "", "6")},
                      .net = "8",
                      .total = "10"}
            << QList<PosInvoiceTaxSummary>{{"", "", "8,00", "2,00"}};
        QTest::newRow("no rows and no taxes")
            << Pedido{.taxes = "0", .net = "10", .total = "10"} << QList<PosInvoiceTaxSummary>{};
        // The net is worked out as 2,3 - 2,3 = 0, and a row without a base is not made up.
        QTest::newRow("no rows, taxes and a total that is all taxes")
            << Pedido{.taxes = "2,3",
                      .lines = {line("1", "2,3", "", "23")},
                      .net = "0",
                      .total = "2,3"}
            << QList<PosInvoiceTaxSummary>{};
        QTest::newRow("no rows, taxes and a net below zero")
            << Pedido{.taxes = "2,3", .lines = {line("1", "-5", "", "23")}, .net = "-5"}
            << QList<PosInvoiceTaxSummary>{};
    }
    void taxSummary() {
        QFETCH(Pedido, pedido);
        QFETCH(QList<PosInvoiceTaxSummary>, rows);
        QCOMPARE(build(pedido).taxSummary, rows);
    }

    // The name and the NIF are decided together: a placeholder NIF is kept for the anonymous
    // consumer but blanked once a person is named.
    void customer_data() {
        QTest::addColumn<Pedido>("pedido");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vat");

        QTest::newRow("nobody named, final-consumer NIF kept")
            << Pedido{.customerVat = "999999990"} << "Consumidor final"
            << "999999990";
        QTest::newRow("a person with the final-consumer NIF loses it")
            << Pedido{.customerVat = "999999990", .fiscal = {.customerName = "Ana Silva"}}
            << "Ana Silva"
            << "";
        // The spelling in capitals with a hyphen is still recognised as the anonymous consumer, so
        // it counts as no name and the next source is asked.
        QTest::newRow("fiscal final consumer, caller's person wins")
            << Pedido{.fiscal = {.customerName = "CONSUMIDOR-FINAL"},
                      .options = {.clienteNome = "Rui Costa"}}
            << "Rui Costa"
            << "";
        // A filled "Entidade" makes the fiscal name win over the raw one; with "0", as in the next
        // case, the order is reversed.
        QTest::newRow("an entity: the fiscal name before the raw one")
            << Pedido{.fiscal = {.customerName = "Fiscal Lda",
                                 .fields = raw({{"Entidade", "C12"}, {"Nome", "Raw Lda"}})}}
            << "Fiscal Lda"
            << "";
        QTest::newRow("entity 0: the raw name first")
            << Pedido{.fiscal = {.customerName = "Fiscal Lda",
                                 .fields = raw({{"Entidade", "0"}, {"Nome", "Raw Lda"}})}}
            << "Raw Lda"
            << "";
        // The lower-case "nome" is passed over although it comes first, and the name is read from
        // "Nome_Talao" and trimmed.
        QTest::newRow("raw names by exact case only")
            << Pedido{.fiscal = {.fields = raw({{"nome", "lower"}, {"Nome_Talao", "  Xis  "}})}}
            << "Xis"
            << "";
        // The choice of source comes before the placeholder check. The fiscal NIF wins, is
        // recognised despite its dots and spaces, and is blanked; the caller's valid-looking
        // number does not step in for it.
        QTest::newRow("fiscal NIF first, placeholder 11111111111 blanked for a person")
            << Pedido{.customerVat = "501234567",
                      .fiscal = {.customerName = "Zé", .customerVat = " 111.111.111.11 "}}
            << "Zé"
            << "";
        QTest::newRow("caller's NIF, trimmed")
            << Pedido{.customerVat = " 501234567 "} << "Consumidor final"
            << "501234567";
        QTest::newRow("ConsumidorFinal names nobody")
            << Pedido{.customerVat = "999999999", .options = {.clienteNome = "ConsumidorFinal"}}
            << "Consumidor final"
            << "999999999";
    }
    void customer() {
        QFETCH(Pedido, pedido);
        QFETCH(QString, name);
        QFETCH(QString, vat);
        const PosInvoice invoice = build(pedido);
        QCOMPARE(invoice.customer.name, name);
        QCOMPARE(invoice.customer.vatNumber, vat);
    }

    void company_data() {
        QTest::addColumn<Pedido>("pedido");
        QTest::addColumn<PosInvoiceCompany>("company");

        // The paragraphs vary on purpose: one has an attribute, one an upper-case tag and one an
        // escaped ampersand, so finding the texts must not depend on one exact way of writing
        // them.
        const QString header = QStringLiteral(
            "<p>Loja do Mar</p><p class=\"x\">Rua Nova, 5 &amp; 7</p><P>NIF: 509 876 543</P>");
        // The street is the paragraph after the name, with its entity decoded, and the NIF loses
        // its spaces. The header itself is passed on with its markup unchanged.
        QTest::newRow("three paragraphs give the NIF and the street")
            << Pedido{.fiscal = {.companyName = "Loja do Mar", .companyHeader = header}}
            << PosInvoiceCompany{"Loja do Mar", "Rua Nova, 5 & 7", "509876543", header};
        // The fiscal address contains the street from the header and adds more, so the longer text
        // is kept. The fiscal NIF outranks the one in the header, and both fiscal values are
        // trimmed.
        QTest::newRow("the longer address wins, the fiscal NIF first")
            << Pedido{.fiscal = {.companyName = "Loja do Mar",
                                 .companyAddress = " Rua Nova, 5 & 7, 1000-001 Lisboa ",
                                 .companyVat = " 500000000 ",
                                 .companyHeader = header}}
            << PosInvoiceCompany{"Loja do Mar", "Rua Nova, 5 & 7, 1000-001 Lisboa", "500000000",
                                 header};
        // Here line breaks separate the texts instead of paragraphs, in both spellings of the tag,
        // and the header is trimmed only at its ends.
        QTest::newRow("session header and name, a 9-digit line as NIF")
            << Pedido{.sessionHeader = " Loja da Sessão<br/>Av. Central<br>Tel. 212345678 "}
            << PosInvoiceCompany{"Loja da Sessão", "Av. Central", "212345678",
                                 "Loja da Sessão<br/>Av. Central<br>Tel. 212345678"};
        // A fiscal name of spaces counts as missing, so the session's description is used and the
        // other fields stay empty.
        QTest::newRow("nothing at all") << Pedido{.fiscal = {.companyName = " "}}
                                        << PosInvoiceCompany{"Loja da Sessão", "", "", ""};
    }
    void company() {
        QFETCH(Pedido, pedido);
        QFETCH(PosInvoiceCompany, company);
        QCOMPARE(build(pedido).company, company);
    }

    void identification_data() {
        QTest::addColumn<Pedido>("pedido");
        QTest::addColumn<QStringList>("expected");  // unique id, origin, reason, internal id

        // The id is put together as type, space, series, slash and number, with the type in upper
        // case and the series trimmed. The internal id loses its leading zeros, from "0077" to
        // "77".
        QTest::newRow("unique id from type, series and number")
            << Pedido{.documentType = "fs",
                      .fiscal = {.number = "12", .documentId = "0077", .series = " A "}}
            << QStringList{"FS A/12", "", "", "77"};
        // The caller's ticket id outranks the fiscal document id. A series alone is not enough to
        // make a unique id, so that stays empty.
        QTest::newRow("no number, no unique id; the ticket's id first")
            << Pedido{.fiscal = {.documentId = "77", .series = "A"}, .ticketId = "0042"}
            << QStringList{"", "", "", "42"};
        QTest::newRow("fiscal unique id; raw origin and reason")
            << Pedido{.fiscal = {.uniqueId = " FS A/9 ",
                                 .fields = raw({{"DocumentoOrigem", " FS A/3 "},
                                                {"Reason", "Troca"},
                                                {"motivo", "ignored"}})}}
            << QStringList{"FS A/9", "FS A/3", "Troca", ""};
        // What the caller passes in the options wins over the raw "uNike" and "Motivo" fields, and
        // is trimmed.
        QTest::newRow("caller's credit reference and reason first")
            << Pedido{.fiscal = {.fields = raw({{"uNike", "FS A/1"}, {"Motivo", "Raw"}})},
                      .options = {.creditReason = " Avaria ", .creditReference = " FS A/2 "}}
            << QStringList{"", "FS A/2", "Avaria", ""};
    }
    void identification() {
        QFETCH(Pedido, pedido);
        QFETCH(QStringList, expected);
        const PosInvoice invoice = build(pedido);
        // value_or() folds a missing internal id into an empty string, so these cases do not tell
        // the two apart.
        QCOMPARE((QStringList{invoice.uniqueId, invoice.originDocument, invoice.creditReason,
                              invoice.internalId.value_or(QString())}),
                 expected);
    }

    void payment_data() {
        QTest::addColumn<Pedido>("pedido");
        QTest::addColumn<std::optional<PosInvoicePayment>>("payment");

        // The parts add up to 14,996, which is 0.004 short of 15,00 and so within the half cent
        // allowed. The sum is shown rounded, while the parts keep their own texts.
        const QList<PosInvoicePaymentPart> nearly = {{"N", "Dinheiro", "10,00"},
                                                     {"MB", "Multibanco", "4,996"}};
        QTest::newRow("parts within half a cent are paid")
            << Pedido{.total = "15,00", .options = {.paymentParts = nearly}}
            << std::optional(PosInvoicePayment{"Multiplos", "15,00", "Totalmente pago", nearly});
        // Both parts use the same code and the method still reads "Multiplos", so it is the number
        // of parts that counts, not the number of different codes.
        const QList<PosInvoicePaymentPart> short_ = {{"N", "Dinheiro", "10,00"},
                                                     {"N", "Dinheiro", "5.00"}};
        QTest::newRow("a cent short is partial")
            << Pedido{.total = "15,01", .options = {.paymentParts = short_}}
            << std::optional(PosInvoicePayment{"Multiplos", "15,00", "Pagamento parcial", short_});
        // The part is exactly 0.005 short, which still counts as paid, and 1,005 is rounded up to
        // 1,01. A single part lends its own description to the payment.
        const QList<PosInvoicePaymentPart> half = {{"N", "Numerário", "1,005"}};
        QTest::newRow("1,005 against 1,01 is paid (binary sums say 1.0099999999999998)")
            << Pedido{.total = "1,01", .options = {.paymentParts = half}}
            << std::optional(PosInvoicePayment{"Numerário", "1,01", "Totalmente pago", half});
        // The code is found without regard to case. A payment code without an amount still gives a
        // payment, with 0,00 paid and therefore partial.
        QTest::newRow("code mb, blank paid")
            << Pedido{.paymentCode = "mb", .total = "10"}
            << std::optional(PosInvoicePayment{"Cartao debito", "0,00", "Pagamento parcial", {}});
        // A code with no known label is shown as it was written, trimmed but not changed to upper
        // or lower case.
        QTest::newRow("another code in its own case")
            << Pedido{.paidAmount = "10", .paymentCode = " Vale ", .total = "10"}
            << std::optional(PosInvoicePayment{"Vale", "10,00", "Totalmente pago", {}});
        // A paid amount of 0 with a blank code is treated like nothing at all: the payment is
        // absent, not an empty one.
        QTest::newRow("blank code with paid 0: none")
            << Pedido{.paidAmount = "0", .paymentCode = " ", .total = "10"}
            << std::optional<PosInvoicePayment>();
        QTest::newRow("nothing: none")
            << Pedido{.total = "10"} << std::optional<PosInvoicePayment>();
        // With nothing from the caller, the code and the amount come from the raw fiscal fields.
        // The accents and the lower case do not keep the label from being found, and "12.5" equals
        // the total "12,50".
        QTest::newRow("raw fields by exact name")
            << Pedido{.fiscal = {.fields = raw({{"Tipo_Pagamento", "cartão crédito"},
                                                {"ValorPago", "12.5"}})},
                      .total = "12,50"}
            << std::optional(PosInvoicePayment{"Cartao credito", "12,50", "Totalmente pago", {}});
        QTest::newRow("transfer by code")
            << Pedido{.paidAmount = "3", .paymentCode = "TRANSFERÊNCIA", .total = "3"}
            << std::optional(PosInvoicePayment{"Transferencia", "3,00", "Totalmente pago", {}});
    }
    void payment() {
        QFETCH(Pedido, pedido);
        QFETCH(std::optional<PosInvoicePayment>, payment);
        QCOMPARE(build(pedido).payment, payment);
    }

    void datesAndTexts() {
        // The clock is declared before the scope that refers to it, since locals are destroyed in
        // reverse order. Both have to live until the undated document is built, or its date could
        // not be predicted.
        ManualClock clock(QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7)));
        ScopedClock scoped(clock);

        // Without a fiscal date the document takes the current time, but no submission text is
        // made up from it: that text stays empty.
        const PosInvoice undated = build({.fiscal = {.certificationText = "  Processado  "}});
        QCOMPARE(undated.date, QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7)));
        QCOMPARE(undated.atSubmissionText, QString());
        QCOMPARE(undated.certificationText, QStringLiteral("Processado"));
        QCOMPARE(undated.footer, QStringLiteral("Obrigado pela sua visita"));

        const QDateTime issued(QDate(2024, 3, 5), QTime(9, 7, 2));
        const PosInvoice dated = build({.fiscal = {.date = issued, .observations = " Obs "}});
        QCOMPARE(dated.date, issued);
        // The sentence is generated from the fiscal date, with month, day and time padded to two
        // digits. A text that comes with the fiscal data, as in the last case below, replaces it
        // and is only trimmed.
        QCOMPARE(dated.atSubmissionText,
                 QStringLiteral("Enviado para a AT às 2024-03-05 09:07:02."));
        QCOMPARE(dated.observations, QStringLiteral("Obs"));
        QCOMPARE(dated.certificationText, QString());

        const PosInvoice given =
            build({.fiscal = {.date = issued, .atSubmissionText = " Enviado em 5/3 "}});
        QCOMPARE(given.atSubmissionText, QStringLiteral("Enviado em 5/3"));
    }

    // Number, ATCUD, QR text and table must come through character for character, outer spaces
    // included, in contrast to the texts that are trimmed elsewhere. Only the service fee is
    // rewritten, as an amount with two decimals.
    void keepsTheFiscalIdentityAndTheCallersTable() {
        const PosInvoice invoice =
            build({.fiscal = {.number = " 12", .atcud = " JJ-12", .qrData = "A:509*B:9"},
                   .table = QStringLiteral(" 07 "),
                   .serviceFee = "2.5"});
        QCOMPARE(invoice.number, std::optional<QString>(" 12"));
        QCOMPARE(invoice.atcud, std::optional<QString>(" JJ-12"));
        QCOMPARE(invoice.qrText, std::optional<QString>("A:509*B:9"));
        QCOMPARE(invoice.table, std::optional<QString>(" 07 "));
        QCOMPARE(invoice.serviceFee, QStringLiteral("2,50"));
    }
};

// This main creates a QCoreApplication and no GUI application, so nothing called from these tests
// may need one. The moc output is included afterwards because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TstPosInvoiceBuilder)
#include "tst_pos_invoice_builder.moc"
