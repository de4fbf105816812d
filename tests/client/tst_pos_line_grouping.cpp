/*
 * Checks how ticket lines become display rows, which lines count for a partial close, and how a
 * product search reply is read. The ticket tests build LinhaPos values from text, pass them
 * through agruparLinhas and compare the whole list of LinhaUI, so order, hiding and details are
 * checked together. The product tests wrap an escaped data set in a SOAP reply and compare the
 * records that parseProdutosFromXml returns. Slots ending in _data supply the rows with which Qt
 * Test runs the slot of the same name. The tests keep no state in the class, so none depends on
 * another having run.
 */
#include "client/pos_line_grouping.h"
#include "client/pos_product_reader.h"

#include "foundation/pos_exception.h"

#include <QTest>

namespace {

// numero, referencia, descricao, quantidade, valor, total, flavours
LinhaPos linha(const char* numero, const char* referencia, const char* descricao,
               const char* quantidade, const char* valor, const char* total,
               const char* flavours = "") {
    // Amounts stay text, so a case can carry "1,5", "x" or blanks and the reading of numbers is
    // part of what is tested. fromUtf8 keeps accented names such as "Água" intact.
    return LinhaPos{
        .numeroLinha = QString::fromUtf8(numero),
        .referencia = QString::fromUtf8(referencia),
        .descricao = QString::fromUtf8(descricao),
        .quantidade = QString::fromUtf8(quantidade),
        .valor = QString::fromUtf8(valor),
        .valorLinhaTotal = QString::fromUtf8(total),
        .flavours = QString::fromUtf8(flavours),
    };
}

// Details are one string with a line feed between entries; leaving the argument out means the row
// must have no details.
LinhaUI row(const char* referencia, const char* descricao, const char* quantidade,
            const char* total, const char* detalhes = "") {
    return LinhaUI{
        .referencia = QString::fromUtf8(referencia),
        .descricao = QString::fromUtf8(descricao),
        .quantidade = QString::fromUtf8(quantidade),
        .total = QString::fromUtf8(total),
        .detalhes = QString::fromUtf8(detalhes),
    };
}

// The data set is inserted as it stands, so the caller must pass it already escaped. Raw tags
// would become elements of the envelope instead of text inside MobResult.
QString soapReply(const QString& escapedDataSet) {
    return QString::fromLatin1(
               R"(<?xml version="1.0" encoding="utf-8"?>)"
               R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
               R"(<soap:Body><MobResponse xmlns="http://example.invalid/"><MobResult>)") +
           escapedDataSet +
           QStringLiteral("</MobResult></MobResponse></soap:Body></soap:Envelope>");
}

}  // namespace

class TestPosLineGrouping : public QObject {
    Q_OBJECT

  private slots:
    // A restaurant table: a steak with its cooking point sent as a line of its
    // own, a note line, two identical beers and a cancelled dessert with a note.
    void restaurantTicket() {
        const QList<LinhaPos> ticket = {
            linha("1", "BIFE", "Bife da casa", "2", "12,50", "25,00", "Sem sal; - ;"),
            linha("1", "", "Mal passado", "1", "0", "0"),
            linha("1", "", "Mal passado", "1", "0", "0"),
            linha("", "", "", "0", "0", "0,00", "Sem gelo\nCom limão"),
            linha("2", "IMP", "Imperial", "1", "1,80", "1,80"),
            linha("3", "IMP", "Imperial", "1", "1,80", "1,80", "-"),
            linha("4", "DOCE", "Mousse", "0", "3,00", "0,00"),
            linha("4", "", "Sem natas", "1", "0", "0"),
            linha("5", "AGUA", "Água 0,5L", "1,5", "1.000,00", "1.234,5"),
        };
        // The steak's details follow the order of the lines: its own flavours first, without the
        // lone dash and the empty piece after the last semicolon, then "Mal passado" once, then
        // the two lines of the note. The beers stay apart because their numbers differ, although
        // the article is the same. The mousse has quantity 0 and takes "Sem natas" away with it.
        // The water shows "1,5" as "1,500" and "1.234,5" as "1234,50".
        const QList<LinhaUI> expected = {
            row("BIFE", "Bife da casa", "2", "25,00", "Sem sal\nMal passado\nSem gelo\nCom limão"),
            row("IMP", "Imperial", "1", "1,80"),
            row("IMP", "Imperial", "1", "1,80"),
            row("AGUA", "Água 0,5L", "1,500", "1234,50"),
        };
        QCOMPARE(agruparLinhas(ticket), expected);
    }

    void folding_data() {
        // Both columns hold whole lists, so a hidden row is expressed by its absence from the
        // second one.
        QTest::addColumn<QList<LinhaPos>>("lines");
        QTest::addColumn<QList<LinhaUI>>("rows");

        // The folded line has quantity 3 and total 27, yet the row keeps 2 and 5,00; adding them
        // up would give 5 and 32,00.
        QTest::newRow("repeated number folds, its amounts are not added")
            << QList<LinhaPos>{linha("1", "A", "Artigo", "2", "2,50", "5,00"),
                               linha("1", "N", "Sem gelo", "3", "9", "27"),
                               linha("2", "B", "Outro", "1", "1", "1")}
            << QList<LinhaUI>{row("A", "Artigo", "2", "5,00", "Sem gelo"),
                              row("B", "Outro", "1", "1,00")};
        // " 7 " and "7" are the same number once trimmed. The description holds nothing but
        // blanks, so the trimmed reference "OPC1" takes its place and the flavour follows as a
        // second detail.
        QTest::newRow("repeated number uses the reference without description")
            << QList<LinhaPos>{linha(" 7 ", "A", "Artigo", "1", "1", "1"),
                               linha("7", " OPC1 ", "  ", "1", "0", "0", "Grande")}
            << QList<LinhaUI>{row("A", "Artigo", "1", "1,00", "OPC1\nGrande")};
        // With neither description nor reference there must be no empty entry before the flavours,
        // which are split at the semicolon.
        QTest::newRow("repeated number with only flavours")
            << QList<LinhaPos>{linha("1", "A", "Artigo", "1", "1", "1"),
                               linha("1", "", "", "1", "0", "0", "Gelo;Limão")}
            << QList<LinhaUI>{row("A", "Artigo", "1", "1,00", "Gelo\nLimão")};
        // The comparison works on trimmed text and spans both sources: the first "Sem sal" comes
        // from the flavours, the later two from descriptions.
        QTest::newRow("repeated detail is added once")
            << QList<LinhaPos>{linha("1", "A", "Artigo", "1", "1", "1", "Sem sal"),
                               linha("1", "", "Sem sal", "1", "0", "0"),
                               linha("1", "", " Sem sal ", "1", "0", "0")}
            << QList<LinhaUI>{row("A", "Artigo", "1", "1,00", "Sem sal")};
        // There is no row above to fold into, so the note gets one, and its quantity of 0 then
        // hides it. It must not be carried over to the article that follows.
        QTest::newRow("note without number as the first line opens its own row")
            << QList<LinhaPos>{linha("", "N", "Nota", "0", "0", "0"),
                               linha("1", "A", "Artigo", "1", "1", "1")}
            << QList<LinhaUI>{row("A", "Artigo", "1", "1,00")};
        // Quantity 1 does not make this a row: without a number and with both amounts at 0 it is a
        // note. Its description comes before its flavour in the details.
        QTest::newRow("note after a row folds into it")
            << QList<LinhaPos>{linha("1", "A", "Artigo", "1", "1", "1"),
                               linha("", "N", "Para levar", "1", "0,00", "0,00", "Saco")}
            << QList<LinhaUI>{row("A", "Artigo", "1", "1,00", "Para levar\nSaco")};
        // The value of 2 is what separates this line from the note in the case above.
        QTest::newRow("line without number but with a value is a row")
            << QList<LinhaPos>{linha("1", "A", "Artigo", "1", "1", "1"),
                               linha("", "B", "Avulso", "1", "2", "2")}
            << QList<LinhaUI>{row("A", "Artigo", "1", "1,00"), row("B", "Avulso", "1", "2,00")};
        // "Extra" finds row 1 by its number even though row 2 was opened in between. The
        // unnumbered note then goes to B, the row opened last, and not to A, the row last added
        // to.
        QTest::newRow("note folds into the last row, not the first")
            << QList<LinhaPos>{linha("1", "A", "Artigo", "1", "1", "1"),
                               linha("2", "B", "Outro", "1", "1", "1"),
                               linha("1", "", "Extra", "1", "0", "0"),
                               linha("", "", "Nota", "0", "0", "0")}
            << QList<LinhaUI>{row("A", "Artigo", "1", "1,00", "Extra"),
                              row("B", "Outro", "1", "1,00", "Nota")};
        // Hiding has to come after folding. If the negative line were dropped first, "Sem sal"
        // with its quantity of 1 would have no row to join and could show up as an article.
        QTest::newRow("negative line hides with its folded lines")
            << QList<LinhaPos>{linha("1", "A", "Artigo", "-1", "1", "-1"),
                               linha("1", "", "Sem sal", "1", "0", "0"),
                               linha("", "", "Nota", "0", "0", "0")}
            << QList<LinhaUI>{};
        QTest::newRow("blank and dash flavours give no detail")
            << QList<LinhaPos>{linha("1", "A", "Artigo", "1", "1", "1", "  "),
                               linha("2", "B", "Outro", "1", "1", "1", " - ")}
            << QList<LinhaUI>{row("A", "Artigo", "1", "1,00"), row("B", "Outro", "1", "1,00")};
        // "Infinity" is a word that number parsers often accept, so it is tested next to plain
        // rubbish. The row still shows, because its quantity is 1.
        QTest::newRow("unreadable amounts read 0")
            << QList<LinhaPos>{linha("1", "A", "Artigo", "1", "x", "Infinity")}
            << QList<LinhaUI>{row("A", "Artigo", "1", "0,00")};
        QTest::newRow("empty ticket") << QList<LinhaPos>{} << QList<LinhaUI>{};
    }

    void folding() {
        QFETCH(QList<LinhaPos>, lines);
        QFETCH(QList<LinhaUI>, rows);
        QCOMPARE(agruparLinhas(lines), rows);
    }

    // A quantity within a tiny distance of a whole number shows without decimals; anything else
    // shows exactly three.
    void quantityText_data() {
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("shown");

        QTest::newRow("whole") << "2"
                               << "2";
        QTest::newRow("nearly whole") << "2.00000001"
                                      << "2";
        // Cutting off the decimals would give 2 here, so the value has to be rounded to the
        // nearest whole number.
        QTest::newRow("nearly whole from below") << "2,99999999"
                                                 << "3";
        // The zeros stay on a ticket row, whereas PosMoney::formatQuantity writes the same 2.5 as
        // "2,5". The two formats are not interchangeable.
        QTest::newRow("half keeps three decimals") << "2,5"
                                                   << "2,500";
        QTest::newRow("quarter") << "0,25"
                                 << "0,250";
        QTest::newRow("weighed") << "0,3335"
                                 << "0,334";
        // The exponent is accepted on input but must not appear in the text shown.
        QTest::newRow("large whole") << "1e12"
                                     << "1000000000000";
    }

    void quantityText() {
        QFETCH(QString, quantidade);
        QFETCH(QString, shown);
        // The helper takes const char* while the column yields a QString, so the quantity is left
        // blank here and set on the next line.
        LinhaPos line = linha("1", "A", "Artigo", "", "1", "1");
        line.quantidade = quantidade;
        const QList<LinhaUI> rows = agruparLinhas({line});
        // QCOMPARE leaves the function when it fails, so first() is not reached on an empty list.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().quantidade, shown);
    }

    // A line counts when its quantity is above 0 and at least one of unit value and total is not
    // 0. The cases vary one of these conditions at a time.
    void partialCloseOffer_data() {
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("offered");

        QTest::newRow("article") << "1"
                                 << "2,50"
                                 << "2,50" << true;
        QTest::newRow("unit value 0, total set") << "1"
                                                 << "0"
                                                 << "2,50" << true;
        QTest::newRow("unit value set, total 0") << "1"
                                                 << "2,50"
                                                 << "0" << true;
        QTest::newRow("quantity 0") << "0"
                                    << "2,50"
                                    << "2,50" << false;
        QTest::newRow("negative quantity") << "-1"
                                           << "2,50"
                                           << "-2,50" << false;
        // Text that is not a number has to act like quantity 0, not like a missing limit that lets
        // the line through.
        QTest::newRow("unreadable quantity") << "um"
                                             << "2,50"
                                             << "2,50" << false;
        QTest::newRow("zero-valued note") << "1"
                                          << "0,00"
                                          << "0,00" << false;
        QTest::newRow("blank amounts") << "1"
                                       << ""
                                       << " " << false;
        // Amounts are tested for being different from 0, not for being positive, so a refund of
        // -2,50 with quantity 1 still counts. A negative quantity does not.
        QTest::newRow("refund line") << "1"
                                     << "-2,50"
                                     << "-2,50" << true;
    }

    void partialCloseOffer() {
        QFETCH(QString, quantidade);
        QFETCH(QString, valor);
        QFETCH(QString, total);
        QFETCH(bool, offered);
        // Members left out, such as referencia and descricao, stay empty: the answer must not
        // depend on them. Designated initialisers have to follow the order in which the struct
        // declares its members.
        const LinhaPos line{.numeroLinha = QStringLiteral("1"),
                            .quantidade = quantidade,
                            .valor = valor,
                            .valorLinhaTotal = total};
        QCOMPARE(linhaContaParaParcial(line), offered);
    }

    // A product search as the server answers it: the data set escaped inside
    // the result element, blanks in codes written as "_".
    void productSearchReply() {
        const QString reply = soapReply(QStringLiteral(
            "&lt;NewDataSet&gt;"
            "&lt;Table&gt;&lt;Referencia&gt;ABC_01&lt;/Referencia&gt;"
            "&lt;Descricao&gt;_Caf\u00e9_expresso_&lt;/Descricao&gt;"
            "&lt;Preco_Venda&gt; 0,80 &lt;/Preco_Venda&gt;&lt;Unidade&gt; Un &lt;/Unidade&gt;"
            "&lt;Stock&gt;SIM&lt;/Stock&gt;&lt;Servico&gt;0&lt;/Servico&gt;"
            "&lt;Existencias&gt;12,5&lt;/Existencias&gt;&lt;/Table&gt;"
            "&lt;Table&gt;&lt;Referencia&gt;_&lt;/Referencia&gt;"
            "&lt;Descricao&gt;_&lt;/Descricao&gt;&lt;Preco_Venda&gt;1&lt;/Preco_Venda&gt;"
            "&lt;/Table&gt;"
            "&lt;Table&gt;&lt;Referencia&gt;SRV&lt;/Referencia&gt;"
            "&lt;Preco_Venda&gt;5&lt;/Preco_Venda&gt;&lt;Servico&gt;S&lt;/Servico&gt;"
            "&lt;/Table&gt;"
            "&lt;Table&gt;&lt;Referencia&gt;&lt;/Referencia&gt;"
            "&lt;Descricao&gt;Sem c\u00f3digo&lt;/Descricao&gt;&lt;/Table&gt;"
            "&lt;/NewDataSet&gt;"));

        const QList<ProdutoPos> produtos = parseProdutosFromXml(reply);
        // Four rows go in and three come out. The second holds "_" as code and as description,
        // which leaves both blank, so its price of 1 does not save it. A row with just one of the
        // two is kept, as "SRV" and "Sem código" show. Underscores turn into blanks before the
        // ends are trimmed, so "_Café_expresso_" loses its outer ones.
        const QList<ProdutoPos> expected = {
            ProdutoPos{.referencia = QStringLiteral("ABC 01"),
                       .descricao = QStringLiteral("Caf\u00e9 expresso"),
                       .precoVenda = QStringLiteral("0,80"),
                       .unidade = QStringLiteral("Un"),
                       .stock = QStringLiteral("SIM"),
                       .servico = QStringLiteral("0"),
                       .existencias = QStringLiteral("12,5")},
            ProdutoPos{.referencia = QStringLiteral("SRV"),
                       .precoVenda = QStringLiteral("5"),
                       .servico = QStringLiteral("S")},
            ProdutoPos{.descricao = QStringLiteral("Sem c\u00f3digo")},
        };
        QCOMPARE(produtos, expected);
        // The quantity comes from existencias, where "12,5" is read with a decimal comma; stock
        // holds the word "SIM" and gives no number.
        QCOMPARE(produtos.first().stockQuantity(), std::optional<double>(12.5));
        QVERIFY(produtos.at(1).isService());
    }

    // Each row reads its own fields, wherever they stand, when the values of
    // the rows before repeat.
    void productSearchRepeatedValues() {
        // Row B has its fields in reverse order and row C has no Servico. A reader that reuses
        // strings or positions from the row before would mix up B or give C the "N" of its
        // neighbour.
        const QString reply = soapReply(QStringLiteral(
            "&lt;NewDataSet&gt;"
            "&lt;Table&gt;&lt;Referencia&gt;A&lt;/Referencia&gt;&lt;Unidade&gt;UN&lt;/Unidade&gt;"
            "&lt;Servico&gt;N&lt;/Servico&gt;&lt;/Table&gt;"
            "&lt;Table&gt;&lt;Servico&gt;N&lt;/Servico&gt;&lt;Unidade&gt;UN&lt;/Unidade&gt;"
            "&lt;Referencia&gt;B&lt;/Referencia&gt;&lt;/Table&gt;"
            "&lt;Table&gt;&lt;Referencia&gt;C&lt;/Referencia&gt;&lt;Unidade&gt;KG&lt;/Unidade&gt;"
            "&lt;/Table&gt;"
            "&lt;Table&gt;&lt;Referencia&gt;D&lt;/Referencia&gt;&lt;Unidade&gt;UN&lt;/Unidade&gt;"
            "&lt;Servico&gt;N&lt;/Servico&gt;&lt;/Table&gt;"
            "&lt;/NewDataSet&gt;"));
        // A null service stands for an element that is absent from the row, and becomes a null
        // QString.
        const auto product = [](const char* code, const char* unit, const char* service) {
            return ProdutoPos{.referencia = QString::fromLatin1(code),
                              .unidade = QString::fromLatin1(unit),
                              .servico = service ? QString::fromLatin1(service) : QString()};
        };
        const QList<ProdutoPos> expected = {product("A", "UN", "N"), product("B", "UN", "N"),
                                            product("C", "KG", nullptr), product("D", "UN", "N")};
        const QList<ProdutoPos> produtos = parseProdutosFromXml(reply);
        QCOMPARE(produtos, expected);
        // QString treats null and empty as equal, so the list comparison above cannot tell them
        // apart. This line checks that a missing element stays null.
        QVERIFY(produtos.at(2).servico.isNull());
    }

    // A data set without rows is a normal answer: it gives an empty list and must not raise.
    void productSearchWithoutRows() {
        QVERIFY(parseProdutosFromXml(soapReply(QStringLiteral("&lt;NewDataSet/&gt;"))).isEmpty());
    }

    void productSearchFaultRaises() {
        const QString fault = QString::fromLatin1(
            R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>)"
            R"(<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Erro</faultstring>)"
            R"(</soap:Fault></soap:Body></soap:Envelope>)");
        try {
            parseProdutosFromXml(fault);
            // Reached when nothing was thrown; without it the test would pass although the fault
            // went unnoticed.
            QFAIL("a SOAP fault must raise");
        } catch (const FormatException& error) {
            // Compares the full user text, which starts with the exception's name and does not
            // include the server's own faultstring, "Erro".
            QCOMPARE(error.userText(),
                     QStringLiteral("FormatException: O servidor devolveu um erro SOAP."));
        }
        // Mismatched tags raise the same exception type as a fault, so one handler in a caller
        // covers both.
        QVERIFY_THROWS_EXCEPTION(FormatException,
                                 parseProdutosFromXml(QStringLiteral("<a><b></a>")));
    }
};

// Creates no application object, so the code tested here must not need an event loop. The moc
// include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestPosLineGrouping)
#include "tst_pos_line_grouping.moc"
