/*
 * Pins down how point-of-sale records held as text are read, shortened and shown. Most checks come
 * in pairs: a slot ending in _data fills a table, and the slot of the same name runs once for each
 * row, fetching columns by name, so names and types must agree on both sides. The tables lean on
 * awkward input: blanks, other letter case, decimal commas, signs, placeholders and numbers too
 * long for an integer. Each row builds its own record and shares no state with the others, so rows
 * can be added or moved freely.
 */
#include "client/customer_document_policy.h"
#include "client/pos_document_reference.h"
#include "client/pos_history_document.h"
#include "client/pos_partial_close_line.h"
#include "client/produto_pos.h"

#include <QTest>

#include <optional>

using OptionalText = std::optional<QString>;
using OptionalNumber = std::optional<double>;

namespace {

// Only the quantity and the line total vary between tests. The other fields are filled with
// distinct values so that comparing whole records reveals a field that was dropped or swapped on
// the way. The designated initialisers must keep the order in which LinhaPos declares its members.
LinhaPos linha(const QString& quantidade, const QString& valorLinhaTotal) {
    return LinhaPos{
        .numeroLinha = QStringLiteral("3"),
        .numeroLinhaDocumento = QStringLiteral("17"),
        .referencia = QStringLiteral("CAFE"),
        .descricao = QStringLiteral("Café"),
        .quantidade = quantidade,
        .valor = QStringLiteral("2,50"),
        .valorLinhaTotal = valorLinhaTotal,
        .percentagemImposto = QStringLiteral("23"),
        .flavours = QStringLiteral("Curto"),
        .lei = QStringLiteral("M01"),
    };
}

}  // namespace

// The class is declared in a .cpp file, so the moc output has to be included at the end of that
// file. QtTest finds the tests through the private slots, which is why a helper must not be added
// among them.
class TestPosRecords : public QObject {
    Q_OBJECT

  private slots:
    // Both flag fields share this table, so a word added here has to mean the same for stock and
    // for service.
    void productFlags_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("yes");
        // The last word, S with a blank on each side, shows that a flag is trimmed and compared
        // without regard to case.
        for (const char* word : {"1", "true", "TRUE", "sim", "SIM", "yes", "s", " S "}) {
            QTest::newRow(word) << QString::fromLatin1(word) << true;
        }
        // A flag is on only for a known word. The 2 shows that a non-zero number is not enough,
        // and si that the start of a word is not enough.
        for (const char* word : {"", "0", "false", "nao", "no", "n", "2", "si"}) {
            // An empty word would give the row an empty name, so it is labelled by hand to stay
            // recognisable in a failure report.
            QTest::newRow(*word ? word : "empty") << QString::fromLatin1(word) << false;
        }
    }

    void productFlags() {
        QFETCH(QString, flag);
        QFETCH(bool, yes);
        // Each product sets a single field and leaves the other at its default. One initialiser
        // also keeps commas out of the braces, which the QCOMPARE macro would take for extra
        // arguments.
        QCOMPARE(ProdutoPos{.stock = flag}.hasStockEnabled(), yes);
        QCOMPARE(ProdutoPos{.servico = flag}.isService(), yes);
    }

    void stockQuantity_data() {
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("servico");
        QTest::addColumn<QString>("existencias");
        // The optional keeps "no quantity" apart from a real quantity of 0.
        QTest::addColumn<OptionalNumber>("quantity");

        // The text is trimmed and its comma read as the decimal mark, so "  12,5 " gives 12.5. The
        // flag SIM switches stock on, and the 0 says the product is no service.
        QTest::newRow("comma decimal, blanks around") << "SIM"
                                                      << "0"
                                                      << "  12,5 " << OptionalNumber(12.5);
        QTest::newRow("point decimal") << "1"
                                       << ""
                                       << "3.25" << OptionalNumber(3.25);
        QTest::newRow("negative") << "1"
                                  << ""
                                  << "-2" << OptionalNumber(-2.0);
        // Being a service outranks the stock flag: stock is on and 12 is a readable number, yet
        // there is no quantity.
        QTest::newRow("service has none") << "1"
                                          << "S"
                                          << "12" << OptionalNumber();
        QTest::newRow("stock not enabled") << "0"
                                           << "0"
                                           << "12" << OptionalNumber();
        // With both a point and a comma the text is refused outright, rather than read as 1234.5
        // or cut to 1.234.
        QTest::newRow("no thousands grouping") << "1"
                                               << "0"
                                               << "1.234,5" << OptionalNumber();
        // A blank field gives no quantity even though stock is enabled, so a caller cannot mistake
        // missing data for an empty shelf.
        QTest::newRow("blank is none, not 0") << "1"
                                              << "0"
                                              << " " << OptionalNumber();
        QTest::newRow("letters") << "1"
                                 << "0"
                                 << "muitos" << OptionalNumber();
        // Parsers such as strtod accept this word and NaN as numbers. Here both give nothing, so a
        // non-finite quantity cannot spread into later sums.
        QTest::newRow("Infinity") << "1"
                                  << "0"
                                  << "Infinity" << OptionalNumber();
        QTest::newRow("NaN") << "1"
                             << "0"
                             << "NaN" << OptionalNumber();
        // The largest double is about 1.8e308, so 1e999 does not fit. It gives no quantity instead
        // of infinity.
        QTest::newRow("overflow") << "1"
                                  << "0"
                                  << "1e999" << OptionalNumber();
    }

    void stockQuantity() {
        QFETCH(QString, stock);
        QFETCH(QString, servico);
        QFETCH(QString, existencias);
        QFETCH(OptionalNumber, quantity);
        const ProdutoPos produto{.referencia = QStringLiteral("A1"),
                                 .stock = stock,
                                 .servico = servico,
                                 .existencias = existencias};
        // Two empty optionals compare equal. The values 12.5, 3.25 and -2 are exact in binary, so
        // the numbers need no tolerance.
        QCOMPARE(produto.stockQuantity(), quantity);
    }

    // Takes one unit out of a line of three and turns it back into a line. Both quantities are
    // kept as numbers in between, and the text is written again by toLinhaPos.
    void partialLineCopiesTheLine() {
        const LinhaPos source = linha(QStringLiteral("3"), QStringLiteral("7,50"));
        const PosPartialCloseLine partial = PosPartialCloseLine::fromLinha(source, 1);
        QCOMPARE(partial.quantidadeEscolhida, 1.0);
        QCOMPARE(partial.quantidadeLinha, 3.0);
        const LinhaPos sent = partial.toLinhaPos();
        // Starting from a copy of the source means the final comparison also covers the fields
        // that must not change. Only two differ: the quantity becomes 1, and the total becomes
        // 7,50 x 1 / 3 = 2,50.
        LinhaPos expected = source;
        expected.quantidade = QStringLiteral("1");
        expected.valorLinhaTotal = QStringLiteral("2,50");
        QCOMPARE(sent, expected);
    }

    // The total sent is the line total times the chosen quantity, divided by the line quantity,
    // rounded to cents and written with a decimal comma. When the line quantity is not a usable
    // positive number, the total goes through unscaled.
    void partialLineTotal_data() {
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("total");
        QTest::addColumn<double>("chosen");
        QTest::addColumn<QString>("sentQuantity");
        QTest::addColumn<QString>("sentTotal");

        QTest::newRow("one of three") << "3"
                                      << "7,50" << 1.0 << "1"
                                      << "2,50";
        QTest::newRow("the whole line") << "2"
                                        << "5,00" << 2.0 << "2"
                                        << "5,00";
        // 10,00 / 3 is 3.333..., sent as 3,33. Three such partial lines add up to 9,99, so rounded
        // parts need not sum to the original total.
        QTest::newRow("a third rounds to cents") << "3"
                                                 << "10,00" << 1.0 << "1"
                                                 << "3,33";
        // Quantities may be fractions: 0.75 of 1.5 is one half, so 9,00 becomes 4,50. The chosen
        // quantity is written as 0,75, with a comma and no padding zeros.
        QTest::newRow("half of a weighed line") << "1,5"
                                                << "9,00" << 0.75 << "0,75"
                                                << "4,50";
        // Totals accept a point as thousands separator, unlike the stock quantities above:
        // 1.234,56 is read as 1234.56, and half of it is 617,28.
        QTest::newRow("grouped total") << "2"
                                       << "1.234,56" << 1.0 << "1"
                                       << "617,28";
        // Dividing by a line quantity of 0 has no usable result, so the total of 7,50 is kept
        // while the chosen quantity 1 is still sent.
        QTest::newRow("zero quantity keeps the whole total") << "0"
                                                             << "7,50" << 1.0 << "1"
                                                             << "7,50";
        // Two units are chosen here, and the total is neither doubled nor divided: without a line
        // quantity there is no share to work out.
        QTest::newRow("blank quantity keeps the whole total") << ""
                                                              << "7,50" << 2.0 << "2"
                                                              << "7,50";
        // Were Infinity taken as a number, 7,50 x 1 / Infinity would send a total of 0. It is
        // treated as unreadable instead.
        QTest::newRow("unreadable quantity keeps the whole total") << "Infinity"
                                                                   << "7,50" << 1.0 << "1"
                                                                   << "7,50";
        // Scaling by -1 would turn the total into -7,50. A negative line quantity therefore counts
        // as unusable, just like zero.
        QTest::newRow("negative quantity keeps the whole total") << "-1"
                                                                 << "7,50" << 1.0 << "1"
                                                                 << "7,50";
    }

    void partialLineTotal() {
        QFETCH(QString, quantidade);
        QFETCH(QString, total);
        QFETCH(double, chosen);
        QFETCH(QString, sentQuantity);
        QFETCH(QString, sentTotal);
        // Goes through both conversions, so a row checks reading the text, scaling it and writing
        // it back together.
        const LinhaPos sent =
            PosPartialCloseLine::fromLinha(linha(quantidade, total), chosen).toLinhaPos();
        QCOMPARE(sent.quantidade, sentQuantity);
        QCOMPARE(sent.valorLinhaTotal, sentTotal);
    }

    // Document types are matched as whole codes after trimming and ignoring case.
    void requiresTaxId_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("needed");
        for (const char* type : {"FAC", "FT", "FR", "FACREC", "NC", "DB", "ND", " fr ", "ft"}) {
            QTest::newRow(type) << QString::fromLatin1(type) << true;
        }
        // Blanks inside a code are not removed, so "F R" is not FR, and FTX does not match merely
        // because it begins with FT. An empty type needs no tax number.
        for (const char* type : {"FS", "TL", "VM", "VR", "", "F R", "FTX"}) {
            QTest::newRow(*type ? type : "empty") << QString::fromLatin1(type) << false;
        }
    }

    void requiresTaxId() {
        QFETCH(QString, type);
        QFETCH(bool, needed);
        QCOMPARE(CustomerDocumentPolicy::requiresTaxId(type), needed);
    }

    // A number counts only if something is left after dropping blanks, points, dashes, slashes and
    // a PT prefix, and what is left is not a known placeholder.
    void hasTaxId_data() {
        QTest::addColumn<QString>("vat");
        QTest::addColumn<bool>("has");

        QTest::newRow("blank") << "   " << false;
        QTest::newRow("final consumer") << "999999990" << false;
        // Removing the prefix and the inner blanks leaves 999999990, the same placeholder as in
        // the row above.
        QTest::newRow("final consumer with blanks and prefix") << "PT 999 999 990" << false;
        QTest::newRow("lower-case prefix") << "pt999999999" << false;
        QTest::newRow("points") << "999.999.999" << false;
        // Without its separators this is 99999990, eight digits long, which counts as no number
        // too.
        QTest::newRow("dashes and slashes") << "99-999/990" << false;
        QTest::newRow("eleven ones") << "11111111111" << false;
        // Nothing remains once the separators are gone, so this is treated like a blank field.
        QTest::newRow("only separators") << " .-/ " << false;
        QTest::newRow("real number") << "123456789" << true;
        QTest::newRow("real number with prefix") << "PT123456789" << true;
        // Neither the digits nor the length are validated here. Text that is no placeholder counts
        // as a tax number, even when it is all letters.
        QTest::newRow("letters") << "ABCDEF" << true;
        // Nine nines are refused above and ten are accepted, so repeating one digit is not in
        // itself what marks a placeholder.
        QTest::newRow("ten nines are not a placeholder") << "9999999999" << true;
    }

    void hasTaxId() {
        QFETCH(QString, vat);
        QFETCH(bool, has);
        QCOMPARE(CustomerDocumentPolicy::hasTaxId(vat), has);
    }

    // Joins the two rules above: a document can be issued when its type needs no tax number or
    // when a real one is given. FS passes with none or with a placeholder, while FT passes only
    // with a real number.
    void canIssue() {
        QVERIFY(CustomerDocumentPolicy::canIssue(QStringLiteral("FS"), QString()));
        QVERIFY(
            CustomerDocumentPolicy::canIssue(QStringLiteral("FS"), QStringLiteral("999999990")));
        QVERIFY(
            !CustomerDocumentPolicy::canIssue(QStringLiteral("FT"), QStringLiteral("999999990")));
        // The type is in lower case on purpose, to show that canIssue cannot be bypassed by
        // another spelling of NC.
        QVERIFY(!CustomerDocumentPolicy::canIssue(QStringLiteral("nc"), QString()));
        QVERIFY(
            CustomerDocumentPolicy::canIssue(QStringLiteral("FT"), QStringLiteral("501234567")));
    }

    // An id is a run of ASCII digits with a value above zero. Outer blanks and leading zeros are
    // dropped, and anything else gives an empty optional rather than an empty string.
    void normalizeInternalId_data() {
        QTest::addColumn<OptionalText>("text");
        QTest::addColumn<OptionalText>("id");

        QTest::newRow("leading zeros and blanks") << OptionalText(" 00123 ") << OptionalText("123");
        QTest::newRow("plain") << OptionalText("77") << OptionalText("77");
        QTest::newRow("none") << OptionalText() << OptionalText();
        QTest::newRow("empty") << OptionalText("") << OptionalText();
        // Zero stands for "no id", however many zeros are written, so a caller never has to test
        // for it separately.
        QTest::newRow("zero") << OptionalText("0") << OptionalText();
        QTest::newRow("zeros") << OptionalText("000") << OptionalText();
        QTest::newRow("negative") << OptionalText("-5") << OptionalText();
        // Integer conversions usually accept a leading plus. The sign is refused here because only
        // digits may remain after trimming.
        QTest::newRow("plus sign") << OptionalText("+5") << OptionalText();
        QTest::newRow("letters") << OptionalText("12a") << OptionalText();
        QTest::newRow("inner blank") << OptionalText("1 2") << OptionalText();
        // These are the Arabic-Indic digits one and two. QChar::isDigit accepts such characters,
        // so a check built on it alone would let them through.
        QTest::newRow("non-ASCII digits")
            << OptionalText(QStringLiteral("\u0661\u0662")) << OptionalText();
        // Thirty digits overflow a 64-bit integer, which holds at most twenty. The id must
        // therefore be handled as text, losing only its three leading zeros.
        QTest::newRow("thirty digits stay whole")
            << OptionalText("000123456789012345678901234567890")
            << OptionalText("123456789012345678901234567890");
    }

    void normalizeInternalId() {
        QFETCH(OptionalText, text);
        QFETCH(OptionalText, id);
        QCOMPARE(PosDocumentReference::normalizeInternalId(text), id);
    }

    // The ticket is normalised first and wins if it yields an id. Otherwise the fiscal number gets
    // the same treatment, and if that fails too there is no id.
    void resolveInternalId_data() {
        QTest::addColumn<OptionalText>("fiscal");
        QTest::addColumn<OptionalText>("ticket");
        QTest::addColumn<OptionalText>("id");

        QTest::newRow("ticket wins")
            << OptionalText("77") << OptionalText("0042") << OptionalText("42");
        // A ticket of 0 is present but unusable, so the fallback depends on the normalised result
        // and not on whether the field was filled.
        QTest::newRow("zero ticket falls back")
            << OptionalText("77") << OptionalText("0") << OptionalText("77");
        QTest::newRow("no ticket") << OptionalText(" 77 ") << OptionalText() << OptionalText("77");
        // A printed number such as FS A/1 is not searched for digits: the 1 at its end is not
        // taken as an id.
        QTest::newRow("neither usable")
            << OptionalText("FS A/1") << OptionalText("x") << OptionalText();
    }

    void resolveInternalId() {
        QFETCH(OptionalText, fiscal);
        QFETCH(OptionalText, ticket);
        QFETCH(OptionalText, id);
        QCOMPARE(PosDocumentReference::resolveInternalId(fiscal, ticket), id);
    }

    // With a number, the label is built from type, series and number. Without one, an identifier
    // from the raw row is used, then the type with the ticket, then whatever single part is there,
    // and last the word Documento.
    void historyNumber_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<PosFieldMap>("raw");
        QTest::addColumn<QString>("shown");

        const PosFieldMap none;
        // The ticket 345 is filled but does not appear, because a document number is available.
        QTest::newRow("type, series and number") << "FS"
                                                 << "A"
                                                 << "12"
                                                 << "345" << none << "FS A/12";
        QTest::newRow("fields are trimmed") << " FS "
                                            << " A "
                                            << " 12 "
                                            << "" << none << "FS A/12";
        QTest::newRow("full number ignores the unique id")
            << "FS"
            << "A"
            << "12"
            << "" << PosFieldMap{{QStringLiteral("UniqueId"), QStringLiteral("FR B/9")}}
            << "FS A/12";
        // The series A alone does not make a full number, so the identifier from the raw row
        // replaces the whole label instead of being added to it.
        QTest::newRow("missing number takes the unique id")
            << ""
            << "A"
            << ""
            << "" << PosFieldMap{{QStringLiteral("UniqueId"), QStringLiteral("FS A/7")}}
            << "FS A/7";
        // Documento comes first in the row, yet UNike is chosen: exact names are tried in the
        // order of the program's own list. The value is trimmed before it is shown.
        QTest::newRow("exact names in list order")
            << "FS"
            << ""
            << ""
            << ""
            << PosFieldMap{{QStringLiteral("Documento"), QStringLiteral("D1")},
                           {QStringLiteral("UNike"), QStringLiteral(" FT X/1 ")}}
            << "FT X/1";
        // A value of blanks does not end the search. The name uNike matches, but the next
        // candidate, Documento, supplies the label.
        QTest::newRow("blank exact value is passed over")
            << "FS"
            << ""
            << ""
            << ""
            << PosFieldMap{{QStringLiteral("uNike"), QStringLiteral("  ")},
                           {QStringLiteral("Documento"), QStringLiteral("FS A/3")}}
            << "FS A/3";
        // Neither name has an exact listed spelling, so the looser match applies. It follows the
        // order of the row, which makes unique_id win over DOCUMENTO.
        QTest::newRow("other spelling, first in row order")
            << "FS"
            << ""
            << ""
            << ""
            << PosFieldMap{{QStringLiteral("unique_id"), QStringLiteral("NC Z/2")},
                           {QStringLiteral("DOCUMENTO"), QStringLiteral("D9")}}
            << "NC Z/2";
        QTest::newRow("type alone with ticket") << "FS"
                                                << ""
                                                << ""
                                                << "345" << none << "FS Talao 345";
        QTest::newRow("type alone") << "FS"
                                    << ""
                                    << ""
                                    << "" << none << "FS";
        QTest::newRow("series alone") << ""
                                      << "A"
                                      << ""
                                      << "" << none << "A";
        // A missing series leaves out its slash as well, giving "FT 9" and not "FT /9".
        QTest::newRow("number alone with type") << "FT"
                                                << ""
                                                << "9"
                                                << "" << none << "FT 9";
        QTest::newRow("ticket alone") << ""
                                      << ""
                                      << ""
                                      << "345" << none << "Talao 345";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "" << none << "Documento";
        // The number is never converted to an integer, so thirty digits come out unchanged.
        QTest::newRow("long number stays text")
            << "FS"
            << "A"
            << "123456789012345678901234567890"
            << "" << none << "FS A/123456789012345678901234567890";
    }

    void historyNumber() {
        QFETCH(QString, type);
        QFETCH(QString, series);
        QFETCH(QString, number);
        QFETCH(QString, ticket);
        QFETCH(PosFieldMap, raw);
        QFETCH(QString, shown);
        const PosHistoryDocument document{
            .ticket = ticket, .documentType = type, .series = series, .number = number, .raw = raw};
        QCOMPARE(document.displayNumber(), shown);
    }

    // Each field has a list of accepted column names. Exact names are tried in list order, then
    // names are compared without case and separators, and the first value that is not blank is
    // used, trimmed.
    void historyFromRow_data() {
        QTest::addColumn<PosFieldMap>("row");
        // ticket, type, series, number, date, total, customer name, VAT number, table
        QTest::addColumn<QStringList>("fields");
        // A bare braced list cannot be the right-hand side of <<, so this helper turns it into a
        // PosFieldMap.
        const auto row = [](std::initializer_list<PosFieldMap::Field> fields) {
            return PosFieldMap(fields);
        };
        // Dates and totals are passed on as the text received: "12,50" keeps its comma, and the
        // date is not parsed.
        QTest::newRow("first listed names")
            << row({{"Talao", "12"},
                    {"Tipo_Documento", "FS"},
                    {"Serie", "A"},
                    {"Numero_Documento", "7"},
                    {"Data_Talao", "2026-03-01 10:00"},
                    {"Valor_Total", "12,50"},
                    {"Nome", "Ana Lopes"},
                    {"Contribuinte", "123456789"},
                    {"Mesa", "4"}})
            << QStringList{"12",    "FS",        "A",         "7", "2026-03-01 10:00",
                           "12,50", "Ana Lopes", "123456789", "4"};
        // The columns stand in the reverse order of the fields they fill, so a lookup by position
        // instead of by name would fail here.
        QTest::newRow("last listed names")
            << row({{"Table", "T1"},
                    {"CustomerVat", "PT501234567"},
                    {"CustomerName", "Rui"},
                    {"GrossTotal", "3.00"},
                    {"Date", "01/03/2026"},
                    {"InvoiceNo", "15"},
                    {"DocumentSeries", "B"},
                    {"DocumentType", "FT"},
                    {"Query", "99"}})
            << QStringList{"99", "FT", "B", "15", "01/03/2026", "3.00", "Rui", "PT501234567", "T1"};
        // In each pair the preferred name comes second: Numero_Documento beats Numero, Data_Talao
        // beats Data, and ValorTotal beats Total, giving 1, d1 and 8.
        QTest::newRow("listed order wins over row order")
            << row({{"Numero", "2"},
                    {"Numero_Documento", "1"},
                    {"Data", "d2"},
                    {"Data_Talao", "d1"},
                    {"Total", "9"},
                    {"ValorTotal", "8"}})
            << QStringList{"", "", "", "1", "d1", "8", "", "", ""};
        // Dashes, points, blanks, underscores and case all vanish in the comparison, so
        // "serie.documento" and "numero documento" are still recognised.
        QTest::newRow("names that match once normalised, in row order")
            << row({{"TIPO-DOCUMENTO", "FR"},
                    {"serie.documento", "C"},
                    {"numero documento", "31"},
                    {"VALOR_TOTAL", "4,40"},
                    {"MESA", "9"}})
            << QStringList{"", "FR", "C", "31", "", "4,40", "", "", "9"};
        // A column that is present but blank counts as missing. Talao gives way to Documento,
        // whose " 88 " becomes 88, and Serie gives way to Series.
        QTest::newRow("blank values fall through, values trimmed")
            << row({{"Talao", " "}, {"Documento", " 88 "}, {"Serie", ""}, {"Series", " S "}})
            << QStringList{"88", "", "S", "", "", "", "", "", ""};
        QTest::newRow("nothing known")
            << row({{"Outro", "x"}}) << QStringList{"", "", "", "", "", "", "", "", ""};
    }

    void historyFromRow() {
        QFETCH(PosFieldMap, row);
        QFETCH(QStringList, fields);
        const PosHistoryDocument document = PosHistoryDocument::fromRow(row);
        // The inner parentheses keep the commas of the braced list from splitting the macro's
        // arguments. The order of the members must follow the column description in the table.
        QCOMPARE((QStringList{document.ticket, document.documentType, document.series,
                              document.number, document.date, document.total, document.customerName,
                              document.customerVat, document.table}),
                 fields);
        // The row is kept complete and untouched, including unknown names and untrimmed values.
        // The display number relies on this when it searches the raw fields.
        QCOMPARE(document.raw, row);
    }

    // The trimmed name is shown if it is a real one, otherwise the VAT number, otherwise
    // "Consumidor final". Words that merely stand for a missing value count as empty in either
    // field.
    void historyCustomer_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("shown");

        QTest::newRow("a name") << " Maria "
                                << "123456789"
                                << "Maria";
        QTest::newRow("final consumer number") << ""
                                               << "999999990"
                                               << "Consumidor final";
        QTest::newRow("a VAT number") << ""
                                      << " 123456789 "
                                      << "123456789";
        // The text null is a placeholder and not a name, so the VAT number takes its place.
        QTest::newRow("placeholder name, VAT number shown") << "null"
                                                            << "123456789"
                                                            << "123456789";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "Consumidor final";
        QTest::newRow("VAT none") << ""
                                  << "None"
                                  << "Consumidor final";
        QTest::newRow("VAT NULL") << ""
                                  << "NULL"
                                  << "Consumidor final";
        QTest::newRow("VAT 0") << ""
                               << " 0 "
                               << "Consumidor final";
        // Only a single 0 counts as missing. The text is compared and not its numeric value, so 00
        // is shown as it stands.
        QTest::newRow("VAT 00 is shown") << ""
                                         << "00"
                                         << "00";
    }

    void historyCustomer() {
        QFETCH(QString, name);
        QFETCH(QString, vat);
        QFETCH(QString, shown);
        const PosHistoryDocument document{.customerName = name, .customerVat = vat};
        QCOMPARE(document.displayCustomer(), shown);
    }
};

// No application object is created, which is enough while the tests only convert values and need
// no event loop.
QTEST_APPLESS_MAIN(TestPosRecords)
#include "tst_pos_records.moc"
