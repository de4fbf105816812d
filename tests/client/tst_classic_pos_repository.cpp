// The sales terminal's readers of replies: the layout's families, picture
// addresses, numbers and the open ticket of a table.
#include "client/classic_pos_repository.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_text.h"
#include "foundation/xml_tree.h"
#include "support/reply_forms.h"

#include <QTest>

namespace {

// Checks the parts of ClassicPosRepository that turn reply text and rows into values, with no
// server and no load. The tests are tables: a _data() function lists inputs with the expected
// result, and the function of the same name makes one call and one comparison. parseLayout(),
// number() and openTicket() are called without an object, while imageUri() needs a repository made
// from a session, since it depends on the server path. The helpers build a layout, a session and
// ticket rows that are valid by default, so a row states just what it changes.
const QString kLayout = QStringLiteral(
    "<Familias><Codigo_Familia Codigo=\"10\" Descricao=\"Bebidas &amp; Cafés\">"
    "<Produto Codigo_Produto=\" CAFE \" Descricao_Produto=\"Café\"/>"
    "<Nota>não é produto</Nota><Produto Descricao_Produto=\"Sem código\"/>"
    "</Codigo_Familia><Outra/><Codigo_Familia/></Familias>");

// What parseLayout() must make of kLayout. The entity is decoded to "&", the blanks in " CAFE "
// are kept, and the elements Nota and Outra are skipped. A product without a code gets an empty
// string, but a family without one gets no value at all.
const QList<ClassicLayoutFamily> kFamilies = {
    {QStringLiteral("10"),
     QStringLiteral("Bebidas & Cafés"),
     {{QStringLiteral(" CAFE "), QStringLiteral("Café")},
      {QString(), QStringLiteral("Sem código")}}},
    {std::nullopt, QString(), {}},
};

// Reduces a call to one string: "parser" for text that is not well-formed XML, the user text for a
// PosException, empty for success. Handlers are tried in order, so a parse error is reported as
// "parser" first.
template <typename Call>
QString errorOf(Call call) {
    try {
        call();
    } catch (const XmlParseError&) {
        return QStringLiteral("parser");
    } catch (const PosException& error) {
        return error.userText();
    }
    return {};
}

// Sets just the session key and the server path; imageUri() resolves relative pictures against the
// latter.
GlobalData sessionOn(const QString& caminho) {
    GlobalData::Fields fields;
    fields.sessao = QStringLiteral("K");
    fields.caminho = caminho;
    return GlobalData(fields);
}

// Gives an open ticket of type FS: numbered, not cancelled, not closed, in state A. The optional
// changes then spoil or vary single fields.
PosFieldMap ticketRow(const QString& talao, const QString& mesa, const QString& date,
                      std::initializer_list<PosFieldMap::Field> changes = {}) {
    PosFieldMap row{{QStringLiteral("Talao"), talao},
                    {QStringLiteral("Mesa"), mesa},
                    {QStringLiteral("Tipo_Documento"), QStringLiteral("FS")},
                    {QStringLiteral("Data_Talao"), date},
                    {QStringLiteral("Anulado"), QStringLiteral("0")},
                    {QStringLiteral("Fechado"), QStringLiteral("0")},
                    {QStringLiteral("Estado"), QStringLiteral("A")}};
    for (const PosFieldMap::Field& change : changes) {
        // Counts on insert() putting the new value in place of the default under the same name, as
        // in {"Fechado", " 1 "}.
        row.insert(change.name, change.value);
    }
    return row;
}

}  // namespace

// Lets a whole list of rows travel through one QTest column.
Q_DECLARE_METATYPE(QList<PosFieldMap>)

class TstClassicPosRepository : public QObject {
    Q_OBJECT

  private slots:
    void layoutIsFoundWhereverTheReplyCarriesIt_data() {
        QTest::addColumn<QString>("reply");
        // Cuts the layout at its middle, wherever that falls, so neither piece is well-formed
        // alone and the reader has to join them before parsing.
        const int half = int(kLayout.size() / 2);
        QTest::newRow("as elements") << soapResult(kLayout);
        QTest::newRow("escaped once") << soapResult(escaped(kLayout));
        QTest::newRow("escaped twice") << soapResult(escaped(escaped(kLayout)));
        // Each half is escaped after the cut, so no entity made by the escaping is split between
        // the two pieces.
        QTest::newRow("in XML_ pieces")
            << soapResult(QStringLiteral("<XML_1>%1</XML_1><XML_2>%2</XML_2>")
                              .arg(escaped(kLayout.left(half)), escaped(kLayout.mid(half))));
        QTest::newRow("in XML_ pieces, one of them blank")
            << soapResult(piecesAroundBlank(kLayout));
        // The deepest level still searched; the failure table has the same layout at seven levels,
        // where it is no longer found.
        QTest::newRow("six levels down") << nested(kLayout, 6);
        // A leaf whose text opens like markup but is no document is a value.
        QTest::newRow("after a value that opens like markup") << soapResult(
            QStringLiteral("<Aviso>&lt;18 anos</Aviso><A>%1</A>").arg(escaped(kLayout)));
        // Unescaped once, the payload is a document whose Aviso reads "<b>Negrito". That text does
        // not parse either, and the search must go on to the layout in A.
        QTest::newRow("after a value that opens like markup, one level down")
            << soapResult(escaped(QStringLiteral("<R><Aviso>&lt;b&gt;Negrito</Aviso><A>%1</A></R>")
                                      .arg(escaped(kLayout))));
        // B holds a different, shorter list and C holds broken markup. Getting kFamilies shows
        // that neither replaced or disturbed the list found in A.
        QTest::newRow("the first list wins, later payloads are not read") << soapResult(
            QStringLiteral("<A>%1</A><B>%2</B><C>&lt;broken</C>")
                .arg(escaped(kLayout),
                     escaped(QStringLiteral("<Familias><Codigo_Familia/></Familias>"))));
    }
    void layoutIsFoundWhereverTheReplyCarriesIt() {
        QFETCH(QString, reply);
        QCOMPARE(ClassicPosRepository::parseLayout(reply), kFamilies);
    }

    void layoutFailures_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("error");
        const QString missing =
            QStringLiteral("Bad state: O Soap_Mob não devolveu Familias de S_POS_XML.");
        // A list without families is a valid answer; it is the missing list that is an error.
        QTest::newRow("an empty list still counts")
            << soapResult(QStringLiteral("<Familias/>")) << QString();
        QTest::newRow("seven levels down") << nested(kLayout, 7) << missing;
        // A family element with no Familias around it does not count as a list.
        QTest::newRow("no family list")
            << soapResult(QStringLiteral("<Codigo_Familia/>")) << missing;
        // The fault wins although a complete layout stands right beside it.
        QTest::newRow("fault") << soapResult(QStringLiteral("<Fault/>") + kLayout)
                               << QStringLiteral("Bad state: Erro SOAP ao ler o XML do POS.");
        // The fault is recognised inside an escaped payload, and under a prefix bound to an
        // arbitrary namespace.
        QTest::newRow("fault in a payload")
            << soapResult(escaped(QStringLiteral("<soap:Fault xmlns:soap=\"urn:s\"/>")))
            << QStringLiteral("Bad state: Erro SOAP ao ler o XML do POS.");
        QTest::newRow("not XML") << QStringLiteral("<html>") << "parser";
        // The reply itself parses, but its text unescapes to an unclosed <Familias>.
        QTest::newRow("payload that does not parse")
            << soapResult(QStringLiteral("&lt;Familias>")) << "parser";
        // The same Aviso is passed over when a layout follows it. With no list found, the text
        // that would not parse is what gets reported, and not the missing list.
        QTest::newRow("a value that opens like markup, and no list")
            << soapResult(QStringLiteral("<Aviso>&lt;18 anos</Aviso><Codigo_Familia/>"))
            << "parser";
    }
    void layoutFailures() {
        QFETCH(QString, reply);
        QFETCH(QString, error);
        // The parsed list is dropped on purpose; the rows here are about the error alone.
        QCOMPARE(errorOf([&] { ClassicPosRepository::parseLayout(reply); }), error);
    }

    void imageUri_data() {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("address");
        // Has a port, a path and a query, to show that just the host and port pass into a
        // picture's address.
        const QString server = QStringLiteral("http://srv.example.com:8080/pos/app?x=1");
        QTest::newRow("relative with backslashes") << server << "img\\a.png"
                                                   << "https://srv.example.com:8080/img/a.png";
        QTest::newRow("absolute path") << server << "/fotos/a.png"
                                       << "https://srv.example.com:8080/fotos/a.png";
        // Steps above the root are dropped, so the path ends at /a.png.
        QTest::newRow("climbing above the root") << server << "..\\..\\a.png"
                                                 << "https://srv.example.com:8080/a.png";
        QTest::newRow("blank inside the name") << server << "img/a b.png"
                                               << "https://srv.example.com:8080/img/a%20b.png";
        QTest::newRow("another host, no scheme") << server << "//cdn.example.com/a.png"
                                                 << "https://cdn.example.com/a.png";
        // The scheme changes to https, while the port 81 and the query stay as written.
        QTest::newRow("http address") << server << "http://cdn.example.com:81/a.png?v=2"
                                      << "https://cdn.example.com:81/a.png?v=2";
        QTest::newRow("https in capitals") << server << "HTTPS://cdn.example.com/a.png"
                                           << "https://cdn.example.com/a.png";
        QTest::newRow("server credentials are not carried") << "https://u:p@srv.example.com/"
                                                            << "a.png"
                                                            << "https://srv.example.com/a.png";
        QTest::newRow("ftp") << server << "ftp://cdn.example.com/a.png" << QString();
        // A drive letter followed by a colon reads like a scheme, and one other than http or https
        // gives no picture.
        QTest::newRow("windows drive") << server << "C:\\img\\a.png" << QString();
        // The blanks around the point are trimmed before it is taken for "no picture".
        QTest::newRow("dot") << server << " . " << QString();
        QTest::newRow("blank") << server << "  " << QString();
        QTest::newRow("unreadable address") << server << "http://[bad/a.png" << QString();
        // Without a scheme the text is a path and has no host, so a relative picture has nothing
        // to resolve against.
        QTest::newRow("server path without host") << "srv.example.com/pos"
                                                  << "a.png" << QString();
        QTest::newRow("no server path") << QString() << "a.png" << QString();
        // A full address does not need the server path.
        QTest::newRow("no server path, full address") << QString() << "http://cdn.example.com/a.png"
                                                      << "https://cdn.example.com/a.png";
    }
    void imageUri() {
        QFETCH(QString, caminho);
        QFETCH(QString, picture);
        QFETCH(QString, address);
        const std::optional<QUrl> uri = ClassicPosRepository(sessionOn(caminho)).imageUri(picture);
        // An empty expected address means no picture. Full encoding keeps %20 visible; the default
        // text form would show a blank.
        QCOMPARE(uri ? uri->toString(QUrl::FullyEncoded) : QString(), address);
    }

    // Text that is no finite number counts as 0 instead of raising an error.
    void number_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("none") << std::optional<QString>() << 0.0;
        QTest::newRow("empty") << std::optional<QString>(QString()) << 0.0;
        QTest::newRow("letters") << std::optional<QString>("abc") << 0.0;
        QTest::newRow("decimal comma, blanks around") << std::optional<QString>(" 12,50 ") << 12.5;
        // Blanks inside the number are dropped and the comma becomes the decimal mark: "1 234,5"
        // gives 1234.5.
        QTest::newRow("blank inside") << std::optional<QString>("1 234,5") << 1234.5;
        // A point is not taken as a thousands mark, so with both signs present the result is 0,
        // not 1234.5.
        QTest::newRow("no thousands") << std::optional<QString>("1.234,5") << 0.0;
        QTest::newRow("negative") << std::optional<QString>("-3,25") << -3.25;
        QTest::newRow("exponent") << std::optional<QString>("1e3") << 1000.0;
        QTest::newRow("infinity") << std::optional<QString>("inf") << 0.0;
        // Beyond the range of a double, which ends near 1.8e308; like "inf" and "nan" it must not
        // leak into a sum as a value that is not finite.
        QTest::newRow("overflow") << std::optional<QString>("1e400") << 0.0;
        QTest::newRow("not a number") << std::optional<QString>("nan") << 0.0;
    }
    void number() {
        QFETCH(std::optional<QString>, text);
        QFETCH(double, value);
        // QCOMPARE allows doubles a tiny relative difference, but where 0.0 is expected just zero
        // passes.
        QCOMPARE(ClassicPosRepository::number(text), value);
    }

    void openTicket_data() {
        QTest::addColumn<QList<PosFieldMap>>("rows");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("ticket");
        const QString day = QStringLiteral("2024-01-02 10:00:00");
        // Leading zeros do not count on either side: the row says "07", the caller asks for "7".
        QTest::newRow("table 7 as 07") << QList<PosFieldMap>{ticketRow("1", "07", day)} << "7"
                                       << "1";
        QTest::newRow("table 07 as 7 with blanks")
            << QList<PosFieldMap>{ticketRow("1", " 7 ", day)} << " 07"
            << "1";
        QTest::newRow("command 0057 as 57")
            << QList<PosFieldMap>{ticketRow("1", "57", day)} << "0057"
            << "1";
        QTest::newRow("command 57 as 057") << QList<PosFieldMap>{ticketRow("1", "057", day)} << "57"
                                           << "1";
        // The zeros of table 0 are its whole name, so dropping leading ones must not make it a
        // blank table.
        QTest::newRow("table 0 as 00") << QList<PosFieldMap>{ticketRow("1", "00", day)} << "0"
                                       << "1";
        // The whole number has to match; ending in 7 is not enough.
        QTest::newRow("other table")
            << QList<PosFieldMap>{ticketRow("1", "17", day)} << "7" << QString();
        // Tickets 1 to 5 each break one condition. Ticket 6 wins in spite of its much older date,
        // and its type " fs " shows that blanks and case are ignored.
        QTest::newRow("closed, cancelled, finished, unnumbered or of another type are not open")
            << QList<PosFieldMap>{ticketRow("1", "7", day, {{"Fechado", " 1 "}}),
                                  ticketRow("2", "7", day, {{"Anulado", "1"}}),
                                  ticketRow("3", "7", day, {{"Estado", " f "}}),
                                  ticketRow("", "7", day),
                                  ticketRow("5", "7", day, {{"Tipo_Documento", "FT"}}),
                                  ticketRow("6", "7", "2020-01-01", {{"Tipo_Documento", " fs "}})}
            << "7"
            << "6";
        QTest::newRow("no table field matches no table")
            << QList<PosFieldMap>{PosFieldMap{{"Talao", "1"}, {"Tipo_Documento", "FS"}}} << "7"
            << QString();
        // In UTC the three are 08:00, 09:00 and 08:30, so ticket 2 is the latest. Compared as
        // plain text, ticket 1 would win with its 10:00.
        QTest::newRow("the later date wins")
            << QList<PosFieldMap>{ticketRow("1", "7", "2024-01-02T10:00:00+02:00"),
                                  ticketRow("2", "7", "2024-01-02T09:00:00Z"),
                                  ticketRow("3", "7", "2024-01-02T08:30:00Z")}
            << "7"
            << "2";
        // 2024-01-03 at 00:00:00 is one second after ticket 1.
        QTest::newRow("a day alone is its midnight")
            << QList<PosFieldMap>{ticketRow("1", "7", "2024-01-02 23:59:59"),
                                  ticketRow("2", "7", "2024-01-03")}
            << "7"
            << "2";
        // The empty date and "ontem" cannot be read as dates. They stand before and after the
        // dated ticket, so neither position lets an undated one win.
        QTest::newRow("an undated ticket loses to a dated one")
            << QList<PosFieldMap>{ticketRow("1", "7", ""), ticketRow("2", "7", "1999-12-31"),
                                  ticketRow("3", "7", "ontem")}
            << "7"
            << "2";
        QTest::newRow("equal dates: the first")
            << QList<PosFieldMap>{ticketRow("1", "7", day), ticketRow("2", "7", day)} << "7"
            << "1";
    }
    void openTicket() {
        QFETCH(QList<PosFieldMap>, rows);
        QFETCH(QString, table);
        QFETCH(QString, ticket);
        const std::optional<PosFieldMap> open =
            ClassicPosRepository::openTicket(rows, table, QStringLiteral("FS"));
        // An empty string means no open ticket, while "?" would show a ticket that was found but
        // has no number.
        QCOMPARE(open ? open->value(u"Talao").value_or("?") : QString(), ticket);
    }
};

QTEST_GUILESS_MAIN(TstClassicPosRepository)
#include "tst_classic_pos_repository.moc"
