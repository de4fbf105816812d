// The report's own rules without a server: which rows a reply holds, what a
// cell shows, what the heading says and how the print-out is laid out.
#include "backoffice/pos_report_print_layout.h"
#include "backoffice/report_column.h"
#include "backoffice/report_heading.h"
#include "backoffice/report_sheet_model.h"
#include "client/pos_report_row.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_tree.h"
#include "i18n/pos_locale_catalog.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Rows as "name=text;name=text", one entry per row.
QStringList written(const QList<PosReportRow>& rows) {
    // Makes rows comparable as plain text, with the fields in the order the row holds them, so a
    // changed order fails a test as much as a changed value.
    QStringList out;
    for (const PosReportRow& row : rows) {
        QStringList fields;
        for (const PosFieldMap::Field& field : row.values()) {
            fields.append(field.name + u'=' + field.value);
        }
        out.append(fields.join(u';'));
    }
    return out;
}

// Puts the body in as it stands, so a test can hand over rows, a fault or any other elements.
QString envelope(const QString& body) {
    return u"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body>"_s +
           body + u"</soap:Body></soap:Envelope>"_s;
}

// The result of PosReportRow::of() is dereferenced unchecked, so the fields given must be enough
// to make a row.
PosReportRow rowOf(std::initializer_list<PosFieldMap::Field> fields) {
    return *PosReportRow::of(PosFieldMap(fields));
}

PosText portuguese() {
    return PosText(PosLocaleCatalog::ptPt().locale());
}

// Sets just the two fields that the heading is made from; the others keep their defaults.
GlobalData sessionOf(const QString& code, const QString& name) {
    GlobalData::Fields fields;
    fields.empresa = code;
    fields.description = name;
    return GlobalData(fields);
}

}  // namespace

// Each test calls the report's functions or a model of its own directly. There is no fixture and
// no shared state, so the tests can run in any order or alone.
class TstPosReport : public QObject {
    Q_OBJECT

  private slots:
    // The sheet keeps what it shows only while it is handed the very report
    // it shows: another one of the same columns and as many rows, or a new
    // heading over another report, shows its own cells.
    void sheetShowsTheCellsOfTheReportItIsGiven_data() {
        QTest::addColumn<QString>("second");
        // Whether the second setSheet() must reset the model. A copy does so although its cells
        // are equal: what counts is being the same list, not having the same content.
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("the same report, a new heading")
            << u"same"_s << false << QStringList{u"FS | 5.10"_s, u"FT | 3.00"_s};
        QTest::newRow("another report of the same columns and rows")
            << u"other"_s << true << QStringList{u"NC | -1.00"_s, u"VD | 7.25"_s};
        QTest::newRow("a copy of the report shown")
            << u"copy"_s << true << QStringList{u"FS | 5.10"_s, u"FT | 3.00"_s};
    }
    void sheetShowsTheCellsOfTheReportItIsGiven() {
        QFETCH(QString, second);
        QFETCH(bool, reset);
        QFETCH(QStringList, cells);
        const QList<ReportColumn> columns = ReportColumn::forReport(u"1"_s, portuguese());
        const QStringList heading{u"Resumo por documento"_s, u"Loja"_s, u"---"_s,
                                  u"NIF : 509999999"_s,      u"POS"_s,  u"2024-05-01 09:05:07"_s};
        const QList<PosReportRow> shown{
            rowOf({{u"Descricao_Tipo_Documento"_s, u"FS"_s}, {u"Total"_s, u"5.10"_s}}),
            rowOf({{u"Descricao_Tipo_Documento"_s, u"FT"_s}, {u"Total"_s, u"3.00"_s}})};
        ReportSheetModel model;
        // The first sheet is set before the spies exist, so its own reset is not counted.
        model.setSheet(heading, columns, shown, u"Sem resultados."_s);
        // Assigning a QList shares its data, so "same" is the very list shown before. Building a
        // list from its two rows makes a separate one with equal content.
        const QList<PosReportRow> next =
            second == u"same" ? shown
            : second == u"copy"
                ? QList<PosReportRow>{shown[0], shown[1]}
                : QList<PosReportRow>{
                      rowOf({{u"Descricao_Tipo_Documento"_s, u"NC"_s}, {u"Total"_s, u"-1.00"_s}}),
                      rowOf({{u"Descricao_Tipo_Documento"_s, u"VD"_s}, {u"Total"_s, u"7.25"_s}})};
        QStringList later = heading;
        // The time is the last line of the heading, so moving it by one second leaves the five
        // lines above equal.
        later.last() = u"2024-05-01 09:05:08"_s;
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setSheet(later, columns, next, u"Sem resultados."_s);
        QCOMPARE(resets.size(), reset ? 1 : 0);
        if (!reset) {
            // Only the line of the time is told to change.
            QCOMPARE(changes.size(), 1);
            // The heading has six lines, rows 0 to 5, and the time is row 5. The first argument of
            // dataChanged is the top left index of the change.
            QCOMPARE(changes.first().first().toModelIndex().row(), 5);
        }
        QStringList drawn;
        for (int i = 0; i < model.rowCount(); ++i) {
            // The model holds the heading and other lines besides the report's rows, so these are
            // picked by kind and not by position.
            if (model.line(i) == ReportSheetModel::Line::row) {
                drawn.append(
                    model.index(i).data(ReportSheetModel::CellsRole).toStringList().join(u" | "_s));
            }
        }
        QCOMPARE(drawn, cells);
        // The new time must be there in all three cases, whether it came by a reset or by a single
        // changed line.
        QCOMPARE(model.index(5).data().toString(), later.last());
    }

    void parseRows_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("rows");
        // The two kinds are not mixed: once an Empresa gives a row, the Table beside it is left
        // out.
        QTest::newRow("Empresa rows win over Table rows")
            << envelope(
                   u"<R><Empresa><Descricao>FS</Descricao><Total>10,00</Total></Empresa>"
                   "<Table><Descricao>FT</Descricao><Total>3,00</Total></Table></R>"_s)
            << QStringList{u"Descricao=FS;Total=10,00"_s};
        // An Empresa that holds just text has no fields and makes no row, so it must not hide the
        // Table rows either.
        QTest::newRow("an Empresa without children lets Table rows through")
            << envelope(
                   u"<R><Empresa>01</Empresa><Table><Descricao>FS</Descricao>"
                   "<Total>4</Total></Table><Table><Descricao>NC</Descricao>"
                   "<Total>-1</Total></Table></R>"_s)
            << QStringList{u"Descricao=FS;Total=4"_s, u"Descricao=NC;Total=-1"_s};
        // The name of the child does not matter. The empty Vazia has no fields and gives no row.
        QTest::newRow("each child of a Message is a row")
            << envelope(
                   u"<Message><Linha><Categoria>Bebidas</Categoria><Total>2</Total></Linha>"
                   "<Linha><Categoria>Pratos</Categoria></Linha><Vazia/></Message>"_s)
            << QStringList{u"Categoria=Bebidas;Total=2"_s, u"Categoria=Pratos"_s};
        // Only Item becomes a row. Um has a total but no Numero, and Fundo has its total one level
        // further down, so neither is taken.
        QTest::newRow("a flat record with Numero and Valor_Total")
            << envelope(
                   u"<Lista><Item><Numero>7</Numero><Valor_Total>9,90</Valor_Total></Item>"
                   "<Um><Valor_Total>1</Valor_Total></Um>"
                   "<Fundo><Documento>FS</Documento><Sub><Total>2</Total></Sub></Fundo>"
                   "</Lista>"_s)
            << QStringList{u"Numero=7;Valor_Total=9,90"_s};
        // The name is compared together with its prefix, so d:Table gives nothing.
        QTest::newRow("a prefixed name is no Table")
            << envelope(u"<d:Table xmlns:d=\"urn:d\"><d:Total>1</d:Total></d:Table>"_s)
            << QStringList{};
        // Total keeps the first place, where it first stood, but takes the later text, trimmed
        // from " 2 " to "2".
        QTest::newRow("a repeated name keeps its place and takes the later text")
            << envelope(
                   u"<Table><Total>1</Total><Descricao>FS</Descricao><Total> 2 </Total></Table>"_s)
            << QStringList{u"Total=2;Descricao=FS"_s};
        // The text of nested elements and of CDATA is joined: "Fatura" and " & recibo", the blank
        // between them kept.
        QTest::newRow("text and CDATA of the whole element")
            << envelope(
                   u"<Table><Descricao><b>Fatura</b><![CDATA[ & recibo]]></Descricao>"
                   "</Table>"_s)
            << QStringList{u"Descricao=Fatura & recibo"_s};
        // A reply without any rows is a valid empty report and raises nothing.
        QTest::newRow("no sales") << envelope(u"<MobResponse><MobResult/></MobResponse>"_s)
                                  << QStringList{};
    }

    void parseRows() {
        QFETCH(QString, reply);
        QFETCH(QStringList, rows);
        // Read after the reply is gone: the rows keep what their texts point into.
        const QList<PosReportRow> read = PosReportRow::parseRows(QString(reply));
        reply.clear();
        QCOMPARE(written(read), rows);
    }

    void refusedReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("error");
        // The server's own text follows the fixed sentence; without a faultstring the sentence
        // stands alone, with no blank at the end.
        QTest::newRow("a fault with its string")
            << envelope(
                   u"<soap:Fault><faultcode>soap:Server</faultcode>"
                   "<faultstring>Relatório 9 inexistente.</faultstring></soap:Fault>"_s)
            << u"Exception: O servidor devolveu um erro SOAP. Relatório 9 inexistente."_s;
        QTest::newRow("a fault without a string")
            << envelope(u"<soap:Fault><faultcode>soap:Server</faultcode></soap:Fault>"_s)
            << u"Exception: O servidor devolveu um erro SOAP."_s;
    }

    void refusedReplies() {
        QFETCH(QString, reply);
        QFETCH(QString, error);
        try {
            PosReportRow::parseRows(reply);
            // Reached only if nothing was raised. Without it a fault that is read as an empty
            // report would pass.
            QFAIL("the reply was read");
        } catch (const PosException& raised) {
            QCOMPARE(raised.userText(), error);
        }
    }

    void unreadableReplyRaisesTheXmlError() {
        // Neither tag is closed. Broken XML has to raise the parser's error and must not pass for
        // a report without sales.
        QVERIFY_THROWS_EXCEPTION(XmlParseError, PosReportRow::parseRows(u"<Table><Total>"_s));
    }

    void cellRule_data() {
        QTest::addColumn<PosReportRow>("row");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("document");
        // An empty expected text, as for the document here, means that none of the column's keys
        // has a value in the row.
        QTest::newRow("a lower-case valor_total")
            << rowOf({{u"valor_total"_s, u"10,00"_s}}) << u"10,00"_s << QString();
        // A blank value counts as missing, so the search goes on to the next key and finds 5.
        QTest::newRow("a blank Total before Valor_Total")
            << rowOf({{u"Total"_s, u"  "_s}, {u"Valor_Total"_s, u"5"_s}}) << u"5"_s << QString();
        // TOTAL stands first in the row, but the exact spelling wins, so the cell shows 2 and not
        // 1.
        QTest::newRow("an exact name before a case match")
            << rowOf({{u"TOTAL"_s, u"1"_s}, {u"Total"_s, u"2"_s}}) << u"2"_s << QString();
        QTest::newRow("whitespace runs made one blank")
            << rowOf({{u"Descricao"_s, u"  A\n   B "_s}}) << QString() << u"A B"_s;
        // The order of the keys decides and not that of the fields: Documento comes first in the
        // row, yet Descricao_Tipo_Documento is asked for first.
        QTest::newRow("the first key before a later one")
            << rowOf({{u"Documento"_s, u"FT"_s}, {u"Descricao_Tipo_Documento"_s, u"Fatura"_s}})
            << QString() << u"Fatura"_s;
    }

    void cellRule() {
        QFETCH(PosReportRow, row);
        QFETCH(QString, total);
        QFETCH(QString, document);
        QCOMPARE(ReportColumn::valueFor(row, ReportFieldKeys::total), total);
        QCOMPARE(ReportColumn::valueFor(row, ReportFieldKeys::document), document);
    }

    void shares() {
        QList<int> shares;
        // The columns of five reports are put into one list. The first two shares, 30 and 13, are
        // those of report 1, so a column added to a report moves all that follow.
        for (const QString& id : {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"9"_s}) {
            for (const ReportColumn& column : ReportColumn::forReport(id, portuguese())) {
                shares.append(column.share());
            }
        }
        QCOMPARE(shares, (QList<int>{30, 13, 30, 20, 13, 24, 22, 12, 11, 23, 17, 12, 30, 13}));
    }

    void heading_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("taxId");
        // The name is trimmed, and the tax number is the code without its leading PT.
        QTest::newRow("named company")
            << u"PT509999999"_s << u" Loja de Teste "_s << u"Loja de Teste"_s << u"509999999"_s;
        QTest::newRow("blank name shows the code") << u"01"_s << u"   "_s << u"01"_s << u"01"_s;
        // The prefix is recognised in capitals only, so this code stays whole, and the empty name
        // falls back to it.
        QTest::newRow("a lower-case pt stays") << u"pt123"_s << u""_s << u"pt123"_s << u"pt123"_s;
        // One prefix is taken off, not as many as there are: PTPT1 becomes PT1.
        QTest::newRow("one PT only") << u"PTPT1"_s << u"X"_s << u"X"_s << u"PT1"_s;
    }

    void heading() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, company);
        QFETCH(QString, taxId);
        const GlobalData session = sessionOf(code, name);
        QCOMPARE(ReportHeading::company(session), company);
        QCOMPARE(ReportHeading::taxId(session), taxId);
        // Month, day and hour are padded to two digits, which keeps the line the same length at
        // any time.
        QCOMPARE(ReportHeading::dateTime(QDateTime(QDate(2024, 5, 1), QTime(9, 5, 7))),
                 u"2024-05-01 09:05:07"_s);
    }

    void fitting_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("fit");
        QTest::addColumn<QString>("fitLeft");
        QTest::addColumn<QString>("centre");
        // The text has 20 characters. Both fit() and fitLeft() cut it to the first 18, while
        // centerPrint() leaves a text that is too long uncut.
        QTest::newRow("cut") << u"Fatura simplificada!"_s << 18 << u"Fatura simplificad"_s
                             << u"Fatura simplificad"_s << u"Fatura simplificada!"_s;
        // Trimming, and turning the tab into a blank, leaves the 7 characters "12,50 €". For a
        // width of 9, fit() adds two blanks after them and fitLeft() two before. centerPrint()
        // adds (9 - 7) / 2 = 1 before and none after.
        QTest::newRow("padded") << u" 12,50\t€"_s << 9 << u"12,50 €  "_s << u"  12,50 €"_s
                                << u" 12,50 €"_s;
        QTest::newRow("exactly") << u"abc"_s << 3 << u"abc"_s << u"abc"_s << u"abc"_s;
    }

    void fitting() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, fit);
        QFETCH(QString, fitLeft);
        QFETCH(QString, centre);
        QCOMPARE(PosReportPrintLayout::fit(text, width), fit);
        QCOMPARE(PosReportPrintLayout::fitLeft(text, width), fitLeft);
        QCOMPARE(PosReportPrintLayout::centerPrint(text, width), centre);
    }

    void widths() {
        // A share of 1 on 42 characters would be 1 wide; the result is raised to the least width
        // of 3.
        QCOMPARE(PosReportPrintLayout::proportionalWidth(42, 1), 3);
        QCOMPARE(PosReportPrintLayout::proportionalWidth(48, 4), 5);
        // 189 / 42 is 4.5: away from zero, not to the even 4.
        QCOMPARE(PosReportPrintLayout::proportionalWidth(189, 1), 5);
        // A share larger than the paper is held to the paper's width.
        QCOMPARE(PosReportPrintLayout::proportionalWidth(42, 100), 42);
        // 42 - 41 - 2 is -1, so here too the least width of 3 applies. Below, 48 - 26 - 2 gives 20
        // as it is.
        QCOMPARE(PosReportPrintLayout::remainingWidth(42, 41, 2), 3);
        QCOMPARE(PosReportPrintLayout::remainingWidth(48, 26, 2), 20);
    }
};

// Runs with a QCoreApplication and no window system. A test that needs widgets or fonts cannot be
// added here without changing this line.
QTEST_GUILESS_MAIN(TstPosReport)
#include "tst_pos_report.moc"
