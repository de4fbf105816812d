// The four reply row readers on the same replies, side by side: each unwraps
// escaped, fragmented and nested documents to its own depth and treats faults
// its own way.
#include "client/classic_pos_repository.h"
#include "client/entity_search_rows.h"
#include "client/pos_fiscal_parser.h"
#include "client/pos_soap_rows.h"
#include "support/reply_forms.h"

#include <QFile>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A missing file ends the whole run through qFatal: an empty reply is itself an input the readers
// answer in their own ways, so a comparison could not tell a lost fixture from a real result.
QString fixture(const QString& name) {
    const QString path = QFINDTESTDATA(QStringLiteral("fixtures/replies/") + name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qFatal("missing fixture %s", qPrintable(name));
    }
    return QString::fromUtf8(file.readAll());
}

// The fuzzers' seed of a reply table's case, as its bytes.
QByteArray seed(const QString& name) {
    QFile file(QFINDTESTDATA(QStringLiteral("fixtures/replies/") + name));
    // Unlike fixture(), a file that is missing or cannot be opened gives empty bytes here, so only
    // the test row that asked for it fails, in its comparison with the built reply.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The content as the result of a reply, at that level: in it as elements
// (0), or carried as the text of a leaf that many levels below it.
QString atLevel(const QString& content, int level) {
    return level == 0 ? soapResult(content) : nested(content, level);
}

// Carried documents are long and only their presence matters here.
QString shown(const QString& value) {
    // The two short forms differ on purpose: "<…>" is markup one parse away, "&lt;…" is text that
    // is still escaped once more. A value that merely starts with '<' is shortened too, so tests
    // about such values must compare the maps themselves and not this text. A fragment such as
    // "encia>1</Referencia></Table>" starts with neither and is shown whole.
    if (value.startsWith(QLatin1Char('<'))) {
        return QStringLiteral("<…>");
    }
    if (value.startsWith(QLatin1String("&lt;"))) {
        return QStringLiteral("&lt;…");
    }
    return value;
}

// Fields are written in the map's own order, so the expected strings pin the order of the fields
// as well as their values. A map without fields gives "{}".
QString describe(const PosFieldMap& fields) {
    QStringList parts;
    for (const PosFieldMap::Field& field : fields) {
        parts << field.name + QLatin1Char('=') + shown(field.value);
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString describe(const QList<PosFieldMap>& rows) {
    QStringList parts;
    for (const PosFieldMap& row : rows) {
        parts << describe(row);
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// Rows carry their element name in front of the brace, and repeated children are all listed, as in
// "Referencia=A, Descricao=Água, Referencia=B". Child text is trimmed, so whitespace around a
// value is not checked through this form.
QString describe(const EntitySearchRows& rows) {
    QStringList parts;
    for (const XmlElement& row : rows) {
        QStringList children;
        for (const XmlElement& child : row.children()) {
            children << child.localName() + QLatin1Char('=') + shown(child.innerText().trimmed());
        }
        parts << row.qualifiedName() + QLatin1Char('{') + children.join(QStringLiteral(", ")) +
                     QLatin1Char('}');
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// The rows with only the fields that the catalogue's pictures are read from.
QList<PosFieldMap> pictureFieldsOf(const QList<PosFieldMap>& rows) {
    QList<PosFieldMap> out;
    for (const PosFieldMap& row : rows) {
        PosFieldMap kept;
        for (const PosFieldMap::Field& field : row) {
            if (field.name == u"Referencia" || field.name == u"Imagem") {
                kept.insert(field.name, field.value);
            }
        }
        // A row with neither field is still appended, as an empty map, so that count and positions
        // match the full rows: in pictures.xml the fourth classic row, {Descricao=Só texto},
        // becomes {}.
        out.append(kept);
    }
    return out;
}

// What a reader gives: its result, or the error the user would see. Parser
// errors are named by kind, since their wording comes from the XML layer.
template <typename Reader>
QString outcome(Reader read) {
    // The reader is called inside the try, which is why callers pass a lambda: a result computed
    // beforehand would throw before there was anything to catch it. The return type of the lambda
    // picks the describe() overload. Exceptions of other kinds pass through to the test framework.
    try {
        return describe(read());
    } catch (const XmlParseError&) {
        return QStringLiteral("XmlParseError");
    } catch (const PosException& error) {
        return error.userText();
    }
}

}  // namespace

// Makes the list known to Qt's meta-type system, through which addColumn and QFETCH carry the
// "rows" column of valuesThatLookLikeMarkup.
Q_DECLARE_METATYPE(QList<PosFieldMap>)

class TestPosReplyReaders : public QObject {
    Q_OBJECT

  private slots:
    // After the file name comes one column for each reader, holding the exact text outcome() must
    // give. The values of a row are streamed by position, so they have to follow the order of the
    // addColumn calls.
    void readersSideBySide_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("soapRows");
        QTest::addColumn<QString>("classicRows");
        QTest::addColumn<QString>("entityRows");
        QTest::addColumn<QString>("fields");

        const QString catalogue = QStringLiteral(
            "[{Referencia=1, Descricao=Café & leite, Preco=1,20} "
            "{Referencia=2, Descricao=Pão de ló, Preco=2,50}]");
        const QString catalogueElements = QStringLiteral(
            "[Table{Referencia=1, Descricao=Café & leite, Preco=1,20} "
            "Table{Referencia=2, Descricao=Pão de ló, Preco=2,50}]");
        // Kept without braces so that a case can put the carrying leaf before or after these
        // fields. Only the first article appears: parseFields flattens the reply into one map, and
        // the second row's Referencia=2 does not replace the 1 already there.
        const QString catalogueFields =
            QStringLiteral("Referencia=1, Descricao=Café & leite, Preco=1,20");
        const QString talao = QStringLiteral("[{Talao=5}]");
        const QString talaoElement = QStringLiteral("[Table{Talao=5}]");
        const QString none = QStringLiteral("[]");
        const QString parseError = QStringLiteral("XmlParseError");

        QTest::newRow("rows as elements") << "plain_rows.xml" << catalogue << catalogue
                                          << catalogueElements << "{" + catalogueFields + "}";
        QTest::newRow("rows escaped once")
            << "escaped_once.xml" << catalogue << catalogue << catalogueElements
            << "{" + catalogueFields + ", MobResult=<…>}";
        // Here the readers part: two go on to the second escaping, the entity reader finds no
        // rows, and the field reader keeps the leaf's text after a single unescaping, hence
        // "&lt;…" instead of "<…>".
        QTest::newRow("rows escaped twice")
            << "escaped_twice.xml" << catalogue << catalogue << none << "{MobResult=&lt;…}";
        QTest::newRow("whole reply escaped")
            << "reply_escaped.xml" << catalogue << catalogue << parseError << parseError;
        // The cut falls inside a tag name: the second piece begins with "encia>", so neither half
        // parses alone and the pieces have to be joined before parsing. The entity reader does not
        // join them. The field reader does, yet also keeps both pieces as fields.
        QTest::newRow("XML_ halves")
            << "xml_fragments.xml"
            << "[{Referencia=1}]"
            << "[{Referencia=1}]" << none
            << "{Referencia=1, XML_1=<…>, XML_2=encia>1</Referencia></Table>}";
        // The blank piece must not break the joining of its neighbours. It leaves no field of its
        // own either: only XML_1 and XML_3 are listed.
        QTest::newRow("XML_ pieces, one of them blank")
            << "xml_fragments_blank.xml"
            << "[{Referencia=2, Descricao=Pão de ló}]"
            << "[{Referencia=2, Descricao=Pão de ló}]" << none
            << "{Referencia=2, Descricao=Pão de ló, XML_1=<…>, XML_3=de ló</Descricao></Table>}";
        QTest::newRow("string wrapper")
            << "string_wrapper.xml" << catalogue << catalogue << catalogueElements
            << "{string=<…>, " + catalogueFields + "}";
        QTest::newRow("return wrapper") << "return_wrapper.xml"
                                        << "[{Talao=T-9, Mesa=07}]"
                                        << "[{Talao=T-9, Mesa=07}]"
                                        << "[Table{Talao=T-9, Mesa=07}]"
                                        << "{Talao=T-9, Mesa=07, return=<…>}";
        QTest::newRow("document in a leaf of any name")
            << "other_leaf_payload.xml" << none << "[{Referencia=7}]"
            << "[Table{Referencia=7}]"
            << "{Referencia=7, Dados=<…>}";
        // Rows from joined fragments come ahead of everything else, while a payload's rows take
        // the place of the leaf that carried them, between direct-1 and direct-2. The field reader
        // does not follow that order: its Referencia is direct-1, not fragment.
        QTest::newRow("fragments first, payloads in place")
            << "row_order.xml"
            << "[{Referencia=fragment} {Referencia=direct-1} {Referencia=payload} "
               "{Referencia=direct-2}]"
            << "[{Referencia=fragment} {Referencia=direct-1} {Referencia=payload} "
               "{Referencia=direct-2}]"
            << "[Table{Referencia=direct-1} Table{Referencia=direct-2}]"
            << "{Referencia=direct-1, MobResult=<…>, XML_1=<…>}";
        // Two readers throw, each with its own wording. The entity reader reports a fault as no
        // rows, and the field reader returns the fault's leaves as ordinary fields, so callers of
        // those two get no exception to tell them of it.
        QTest::newRow("fault") << "fault.xml"
                               << "FormatException: O servidor devolveu um erro SOAP."
                               << "Bad state: O servidor SOAP devolveu um erro." << none
                               << "{faultcode=soap:Server, faultstring=Erro interno no servidor}";
        QTest::newRow("fault without children")
            << "fault_leaf.xml"
            << "FormatException: O servidor devolveu um erro SOAP."
            << "Bad state: O servidor SOAP devolveu um erro." << none << "{Fault=Erro interno}";
        // Only the SOAP row reader turns an expired session into a message of its own; the classic
        // reader gives the same text as for any other fault here.
        QTest::newRow("fault with expired session")
            << "fault_expired.xml"
            << "FormatException: Sessão terminada. Volte a entrar no POS."
            << "Bad state: O servidor SOAP devolveu um erro." << none
            << "{faultcode=soap:Server, faultstring=POS_SESSION_EXPIRED: volte a entrar}";
        // From here the cases climb until each reader stops. The field reader still opens 2
        // levels, the entity reader 3, the classic reader 5 and the SOAP row reader 8. Past its
        // limit the SOAP row reader throws, while the others return without the rows: at 6 levels
        // the classic reader gives "[]", which looks like an empty reply.
        QTest::newRow("nested 2 levels") << "nested_2.xml" << talao << talao << talaoElement
                                         << "{Talao=5, string=<…>, MobResult=<…>}";
        QTest::newRow("nested 3 levels: fields stop")
            << "nested_3.xml" << talao << talao << talaoElement << "{string=<…>, MobResult=<…>}";
        QTest::newRow("nested 4 levels: entity rows stop")
            << "nested_4.xml" << talao << talao << none << "{string=<…>, MobResult=<…>}";
        QTest::newRow("nested 5 levels")
            << "nested_5.xml" << talao << talao << none << "{string=<…>, MobResult=<…>}";
        QTest::newRow("nested 6 levels: classic rows stop")
            << "nested_6.xml" << talao << none << none << "{string=<…>, MobResult=<…>}";
        QTest::newRow("nested 8 levels")
            << "nested_8.xml" << talao << none << none << "{string=<…>, MobResult=<…>}";
        QTest::newRow("nested 9 levels: too deep")
            << "nested_9.xml"
            << "FormatException: Resposta SOAP demasiado aninhada." << none << none
            << "{string=<…>, MobResult=<…>}";
        // A repeated name is settled in three ways. The SOAP row keeps the first position with the
        // last value (Referencia=B ahead of Descricao), the entity row keeps both elements, and
        // the field map keeps the first value, A. The empty Talao stays in the rows but is left
        // out of the field map.
        QTest::newRow("row keys, repeated names, XML_ children")
            << "row_rules.xml"
            << "[{Talao=} {Referencia=B, Descricao=Água}]"
            << "[{Talao=}]"
            << "[Table{Talao=} Table{Referencia=A, Descricao=Água, Referencia=B, XML_Extra=<…>}]"
            << "{Codigo=1, Nome=Bebidas, Referencia=A, Descricao=Água, XML_Extra=<…>}";
        QTest::newRow("children with children")
            << "nested_children.xml"
            << "[{Referencia=4}]"
            << "[{Referencia=4, Detalhe=12}]"
            << "[Table{Grupo=G, Linhas=1} Table{Referencia=4, Detalhe=12}]"
            << "{Nome=G, Linha=1, Referencia=4}";
        // The flattened fields can mix elements: Entidade=9 and Nome=Outra come from one row,
        // Contribuinte=123456789 from the other, because the first value found for a name stays.
        QTest::newRow("Table wins over Empresa")
            << "entities.xml" << none
            << "[{Entidade=9, Nome=Outra} {Entidade=1, Nome=Ana Lopes, Contribuinte=123456789}]"
            << "[Table{Entidade=1, Nome=Ana Lopes, Contribuinte=123456789}]"
            << "{Entidade=9, Nome=Outra, Contribuinte=123456789}";
        QTest::newRow("entity-like Empresa only")
            << "entities_empresa.xml" << none
            << "[{ENTIDADE=3, NIF=501234567} {Empresa=Loja, Descricao=Sede}]"
            << "[Empresa{ENTIDADE=3, NIF=501234567}]"
            << "{ENTIDADE=3, NIF=501234567, Empresa=Loja, Descricao=Sede}";
        // A carried document that does not parse is an error for the two row readers, but the
        // entity reader gives no rows and the field reader keeps the raw text beside Estado=OK.
        QTest::newRow("nested document that does not parse")
            << "bad_nested.xml" << parseError << parseError << none << "{MobResult=<…>, Estado=OK}";
        QTest::newRow("not XML") << "not_xml.txt" << parseError << parseError << parseError
                                 << parseError;
        // The field reader treats a blank reply as having no fields, although it rejects text that
        // is not XML; the other three reject both.
        QTest::newRow("blank reply")
            << "blank.txt" << parseError << parseError << parseError << "{}";
        QTest::newRow("zero replaced by a later value")
            << "totals.xml" << none << none << none << "{Total=12,30, Taxa=5}";
        // The SOAP row reader leaves out the two rows without Referencia, and the image of the
        // last row it keeps. The classic reader returns all four rows, which matters because
        // pictureRows is checked against it.
        QTest::newRow("catalogue pictures")
            << "pictures.xml"
            << "[{Referencia=1, Descricao=Café, Imagem=img\\cafe.png} {Referencia=3}]"
            << "[{Referencia=1, Descricao=Café, Imagem=img\\cafe.png} "
               "{Imagem=sem-referencia.png, Preco=1} {Referencia=3, Imagem=a.png} "
               "{Descricao=Só texto}]"
            << "[Table{Referencia=1, Descricao=Café, Imagem=img\\cafe.png} "
               "Table{Imagem=sem-referencia.png, Preco=1} "
               "Table{Referencia=2, Imagem=a.png, Referencia=3} Table{Descricao=Só texto}]"
            << "{Referencia=1, Descricao=Café, Imagem=img\\cafe.png, Preco=1, Url=a.png, "
               "MobResult=<…>}";
        // Depth of elements is a limit apart from depth of carried documents: this one ends as a
        // parse error in all four readers, not as the SOAP row reader's "demasiado aninhada".
        QTest::newRow("elements 300 deep")
            << "too_deep.xml" << parseError << parseError << parseError << parseError;
    }

    void readersSideBySide() {
        QFETCH(QString, file);
        QFETCH(QString, soapRows);
        QFETCH(QString, classicRows);
        QFETCH(QString, entityRows);
        QFETCH(QString, fields);
        const QString reply = fixture(file);
        // QCOMPARE leaves the function at the first mismatch, so when this reader fails the ones
        // below are not checked for that row.
        QCOMPARE(outcome([&] { return readPosSoapRows(reply); }), soapRows);
        QCOMPARE(outcome([&] { return ClassicPosRepository::rows(reply); }), classicRows);
        QCOMPARE(outcome([&] { return entitySearchRows(reply); }), entityRows);
        QCOMPARE(outcome([&] { return PosFiscalParser::parseFields(reply); }), fields);
        // The catalogue's pictures come from the same rows, read for two fields.
        QCOMPARE(outcome([&] { return ClassicPosRepository::pictureRows(reply.toUtf8()); }),
                 outcome([&] { return pictureFieldsOf(ClassicPosRepository::rows(reply)); }));
    }

    // A value that opens like markup is a name the server holds, not a
    // document: a leaf whose text does not parse as one is its text, at every
    // level, and the rows around it are read.
    void valuesThatLookLikeMarkup_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QList<PosFieldMap>>("rows");
        // None of these is a document: the first two have text after the closed <b> element, so
        // there is no single root, and a tag name cannot start with a digit as in "<18".
        const QStringList values = {u"<b>Negrito</b> …"_s, u"<b>Negrito</b> e <i>itálico</i>"_s,
                                    u"<18 anos"_s};
        // Level and position form the fixture's name, from markup_line_0_0.xml to
        // markup_line_3_2.xml, so reordering the values or changing the levels also means changing
        // the stored files.
        for (int level = 0; level <= 3; ++level) {
            for (int at = 0; at < values.size(); ++at) {
                const QString& value = values.at(at);
                QTest::addRow("a line's article at level %d: %s", level, qPrintable(value))
                    << u"markup_line_%1_%2.xml"_s.arg(level).arg(at)
                    << atLevel(
                           u"<NewDataSet><Table><Talao>5</Talao><Referencia>R1</Referencia>"
                           "<Descricao>%1</Descricao><Quantidade>1</Quantidade></Table>"
                           "<Table><Talao>5</Talao><Referencia>R2</Referencia>"
                           "<Descricao>Café</Descricao><Quantidade>2</Quantidade></Table>"
                           "</NewDataSet>"_s.arg(escaped(value)),
                           level)
                    << QList<PosFieldMap>{{{u"Talao"_s, u"5"_s},
                                           {u"Referencia"_s, u"R1"_s},
                                           {u"Descricao"_s, value},
                                           {u"Quantidade"_s, u"1"_s}},
                                          {{u"Talao"_s, u"5"_s},
                                           {u"Referencia"_s, u"R2"_s},
                                           {u"Descricao"_s, u"Café"_s},
                                           {u"Quantidade"_s, u"2"_s}}};
            }
            QTest::addRow("a table's name at level %d", level)
                << u"markup_table_%1.xml"_s.arg(level)
                << atLevel(
                       u"<NewDataSet><Table><Mesa>1</Mesa><Descricao>Sala</Descricao></Table>"
                       "<Table><Mesa>7</Mesa><Descricao>&lt;b&gt;Negrito</Descricao></Table>"
                       "</NewDataSet>"_s,
                       level)
                << QList<PosFieldMap>{{{u"Mesa"_s, u"1"_s}, {u"Descricao"_s, u"Sala"_s}},
                                      {{u"Mesa"_s, u"7"_s}, {u"Descricao"_s, u"<b>Negrito"_s}}};
            // The unreadable Aviso is passed over because a row was found beside it. The same leaf
            // without a row makes the classic reader throw, as anUnreadableResultIsNoEmptyOne
            // checks.
            QTest::addRow("a leaf beside the rows at level %d", level)
                << u"markup_leaf_%1.xml"_s.arg(level)
                << atLevel(
                       u"<NewDataSet><Aviso>&lt;18 anos</Aviso><Table><Mesa>3</Mesa></Table>"
                       "</NewDataSet>"_s,
                       level)
                << QList<PosFieldMap>{{{u"Mesa"_s, u"3"_s}}};
        }
    }
    void valuesThatLookLikeMarkup() {
        QFETCH(QString, name);
        QFETCH(QString, reply);
        QFETCH(QList<PosFieldMap>, rows);
        // The stored seed must equal the reply built here byte for byte, so a change to these
        // literals or to the helpers that wrap them needs the file rewritten as well.
        QCOMPARE(seed(name), reply.toUtf8());
        // Compared as maps and not through outcome(), since shown() would turn every value that
        // starts with '<' into the same "<…>".
        QCOMPARE(ClassicPosRepository::rows(reply), rows);
        QCOMPARE(ClassicPosRepository::pictureRows(reply.toUtf8()), pictureFieldsOf(rows));
    }

    // When nothing at all is read, a carried text that does not parse may
    // have held the rows: an unreadable result never reads as an empty one.
    void anUnreadableResultIsNoEmptyOne_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("classicRows");
        QTest::addColumn<QString>("soapRows");
        // The readers differ here: the classic one cannot rule out that the text held rows and
        // throws, the SOAP row reader answers with an empty list. For the cut result below both
        // throw.
        QTest::newRow("a value and no row")
            << u"markup_no_rows.xml"_s << soapResult(u"<Aviso>&lt;18 anos</Aviso>"_s)
            << u"XmlParseError"_s << u"[]"_s;
        QTest::newRow("a result cut short, no row")
            << u"result_cut_short.xml"_s
            << soapResult(escaped(u"<NewDataSet><Table><Referencia>1</Referencia>"_s))
            << u"XmlParseError"_s << u"XmlParseError"_s;
    }
    void anUnreadableResultIsNoEmptyOne() {
        QFETCH(QString, name);
        QFETCH(QString, reply);
        QCOMPARE(seed(name), reply.toUtf8());
        // QTEST fetches the expected value itself, by column name, so the string must match the
        // one given to addColumn.
        QTEST(outcome([&] { return ClassicPosRepository::rows(reply); }), "classicRows");
        QTEST(outcome([&] { return readPosSoapRows(reply); }), "soapRows");
    }

    // A value that starts with a byte-order mark keeps it, in every reader
    // and at every level; only the one that opens the reply itself is the
    // reply's encoding and goes.
    void byteOrderMarksInValues_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("talao");
        const QString row =
            u"<NewDataSet><Table><Talao>%1</Talao><Referencia>R1</Referencia></Table>"
            "</NewDataSet>"_s;
        const QString marked = u"\uFEFF001"_s;
        for (int level = 0; level <= 1; ++level) {
            QTest::addRow("a value's own, level %d", level)
                << u"bom_value_%1.xml"_s.arg(level) << atLevel(row.arg(marked), level) << marked;
        }
        // Two marks show up a reader that drops just one: it would return a single mark and "001".
        QTest::newRow("two of them")
            << u"bom_value_twice.xml"_s << soapResult(row.arg(u"\uFEFF\uFEFF001"_s))
            << u"\uFEFF\uFEFF001"_s;
        QTest::newRow("the reply's, before its declaration")
            << u"bom_reply.xml"_s << u"\uFEFF"_s + soapResult(row.arg(u"001"_s)) << u"001"_s;
    }
    void byteOrderMarksInValues() {
        QFETCH(QString, name);
        QFETCH(QString, reply);
        QFETCH(QString, talao);
        QCOMPARE(seed(name), reply.toUtf8());
        // value(0) gives an empty map when no row was read, so that case fails as a missing value
        // instead of reaching past the end of the list.
        QCOMPARE(ClassicPosRepository::rows(reply).value(0).value(u"Talao"), std::optional(talao));
        QCOMPARE(readPosSoapRows(reply).value(0).value(u"Talao"), std::optional(talao));
        const EntitySearchRows entities = entitySearchRows(reply);
        // Must come before first(), which may not be called on an empty list.
        QVERIFY(!entities.isEmpty());
        QCOMPARE(entities.rows().first().firstChild("Talao").innerText(), talao);
        QCOMPARE(PosFiscalParser::parseFields(reply).value(u"Talao"), std::optional(talao));
    }

    // Rows point into the parsed reply: they must stay valid on their own,
    // and a changed copy must not change the row it came from.
    void rowsAreValues() {
        QList<PosFieldMap> rows = readPosSoapRows(fixture("escaped_once.xml"));
        QCOMPARE(rows.size(), 2);
        PosFieldMap second = rows.takeLast();
        // With the reply a temporary and the list cleared, second is the one row left, so it has
        // to hold on its own whatever it points into.
        rows.clear();
        PosFieldMap changed = second;
        // Inserting a known name replaces the value where it stands, so Referencia=99 stays first;
        // a new name such as Novo goes to the end.
        changed.insert(u"Referencia", u"99");
        changed.insert(u"Novo", u"sim");
        QCOMPARE(describe(second), u"{Referencia=2, Descricao=Pão de ló, Preco=2,50}");
        QCOMPARE(describe(changed), u"{Referencia=99, Descricao=Pão de ló, Preco=2,50, Novo=sim}");
        QVERIFY(second != changed);
        QCOMPARE(second,
                 (PosFieldMap{{"Referencia", "2"}, {"Descricao", "Pão de ló"}, {"Preco", "2,50"}}));
    }

    void manyNamesInOneRow() {
        QString leaves = QStringLiteral("<Referencia>R</Referencia>");
        for (int i = 0; i < 80; ++i) {
            // One arg() call fills all three %1 markers, giving <F0>v0</F0> up to <F79>v79</F79>.
            leaves += QStringLiteral("<F%1>v%1</F%1>").arg(i);
        }
        leaves += QStringLiteral("<F3>again</F3><Descrição>ção</Descrição>");
        // The reply is a bare Table with no envelope, so the root element itself is read as the
        // row.
        const QList<PosFieldMap> rows = readPosSoapRows("<Table>" + leaves + "</Table>");
        QCOMPARE(rows.size(), 1);
        const PosFieldMap& row = rows.first();
        // Referencia, F0 to F79 and Descrição make 1 + 80 + 1 = 82; the second F3 adds no entry.
        // It also keeps its place: Referencia is at 0 and F0 at 1, so F3 is at 4, now with the
        // value "again".
        QCOMPARE(row.size(), 82);
        QCOMPARE(row.names().at(4), u"F3");
        QCOMPARE(row.value(u"F3"), u"again");
        QCOMPARE(row.value(u"F79"), u"v79");
        QCOMPARE(row.value(u"Descrição"), u"ção");
        QVERIFY(!row.contains(u"F80"));

        PosFieldMap built;
        for (int i = 0; i < 80; ++i) {
            built.insert(QStringLiteral("K%1").arg(i), QString::number(i));
        }
        // The same rule for a map built by hand: K7 is replaced at index 7 and the size stays 80.
        built.insert(u"K7", u"sete");
        QCOMPARE(built.size(), 80);
        QCOMPARE(built.at(7).value, u"sete");
        QCOMPARE(built.value(u"K79"), u"79");
        // A copy that grows leaves the original's names as they were.
        PosFieldMap grown = built;
        grown.insert(u"K80", u"novo");
        grown.insert(u"Preço", u"1,00");
        QCOMPARE(grown.value(u"K80"), u"novo");
        QCOMPARE(grown.value(u"Preço"), u"1,00");
        QVERIFY(!built.contains(u"K80"));
        QVERIFY(!built.contains(u"Preço"));
        QCOMPARE(built.size(), 80);
    }

    void presentButEmpty() {
        // The first row of this fixture is {Talao=}. It is copied out of the temporary list, which
        // is gone after this statement.
        const PosFieldMap row = readPosSoapRows(fixture("row_rules.xml")).first();
        QCOMPARE(row.value(u"Talao"), QString());
        // An empty element yields a present, empty value and an absent name yields none, so
        // callers can tell the two apart.
        QVERIFY(row.value(u"Talao").has_value());
        QVERIFY(!row.value(u"Mesa").has_value());
    }

    void entityRowsOutliveTheirReply() {
        EntitySearchRows rows;
        {
            // The reply's string dies with this block, before the rows are read, so rows that
            // merely referred to its text would dangle.
            const QString reply = fixture("escaped_once.xml");
            rows = entitySearchRows(reply);
        }
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.rows().at(1).firstChild("Descricao").innerText(), u"Pão de ló");
    }
};

// Runs the tests without a GUI application. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPosReplyReaders)
#include "tst_pos_reply_readers.moc"
