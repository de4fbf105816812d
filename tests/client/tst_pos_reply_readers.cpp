// The four reply row readers on the same replies, side by side: each unwraps
// escaped, fragmented and nested documents to its own depth and treats faults
// its own way.
#include "client/classic_pos_repository.h"
#include "client/entity_search_rows.h"
#include "client/pos_fiscal_parser.h"
#include "client/pos_soap_rows.h"

#include <QFile>
#include <QTest>

#include <functional>

namespace {

QString fixture(const QString& name) {
    const QString path = QFINDTESTDATA(QStringLiteral("fixtures/replies/") + name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qFatal("missing fixture %s", qPrintable(name));
    }
    return QString::fromUtf8(file.readAll());
}

// Carried documents are long and only their presence matters here.
QString shown(const QString& value) {
    if (value.startsWith(QLatin1Char('<'))) {
        return QStringLiteral("<…>");
    }
    if (value.startsWith(QLatin1String("&lt;"))) {
        return QStringLiteral("&lt;…");
    }
    return value;
}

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
        out.append(kept);
    }
    return out;
}

// What a reader gives: its result, or the error the user would see. Parser
// errors are named by kind, since their wording comes from the XML layer.
template <typename Reader>
QString outcome(Reader read) {
    try {
        return describe(read());
    } catch (const XmlParseError&) {
        return QStringLiteral("XmlParseError");
    } catch (const PosException& error) {
        return error.userText();
    }
}

}  // namespace

class TestPosReplyReaders : public QObject {
    Q_OBJECT

  private slots:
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
        QTest::newRow("rows escaped twice")
            << "escaped_twice.xml" << catalogue << catalogue << none << "{MobResult=&lt;…}";
        QTest::newRow("whole reply escaped")
            << "reply_escaped.xml" << catalogue << catalogue << parseError << parseError;
        QTest::newRow("XML_ halves")
            << "xml_fragments.xml"
            << "[{Referencia=1}]"
            << "[{Referencia=1}]" << none
            << "{Referencia=1, XML_1=<…>, XML_2=encia>1</Referencia></Table>}";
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
        QTest::newRow("fragments first, payloads in place")
            << "row_order.xml"
            << "[{Referencia=fragment} {Referencia=direct-1} {Referencia=payload} "
               "{Referencia=direct-2}]"
            << "[{Referencia=fragment} {Referencia=direct-1} {Referencia=payload} "
               "{Referencia=direct-2}]"
            << "[Table{Referencia=direct-1} Table{Referencia=direct-2}]"
            << "{Referencia=direct-1, MobResult=<…>, XML_1=<…>}";
        QTest::newRow("fault") << "fault.xml"
                               << "FormatException: O servidor devolveu um erro SOAP."
                               << "Bad state: O servidor SOAP devolveu um erro." << none
                               << "{faultcode=soap:Server, faultstring=Erro interno no servidor}";
        QTest::newRow("fault without children")
            << "fault_leaf.xml"
            << "FormatException: O servidor devolveu um erro SOAP."
            << "Bad state: O servidor SOAP devolveu um erro." << none << "{Fault=Erro interno}";
        QTest::newRow("fault with expired session")
            << "fault_expired.xml"
            << "FormatException: Sessão terminada. Volte a entrar no POS."
            << "Bad state: O servidor SOAP devolveu um erro." << none
            << "{faultcode=soap:Server, faultstring=POS_SESSION_EXPIRED: volte a entrar}";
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
        QTest::newRow("nested document that does not parse")
            << "bad_nested.xml" << parseError << parseError << none << "{MobResult=<…>, Estado=OK}";
        QTest::newRow("not XML") << "not_xml.txt" << parseError << parseError << parseError
                                 << parseError;
        QTest::newRow("blank reply")
            << "blank.txt" << parseError << parseError << parseError << "{}";
        QTest::newRow("zero replaced by a later value")
            << "totals.xml" << none << none << none << "{Total=12,30, Taxa=5}";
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
        QCOMPARE(outcome([&] { return readPosSoapRows(reply); }), soapRows);
        QCOMPARE(outcome([&] { return ClassicPosRepository::rows(reply); }), classicRows);
        QCOMPARE(outcome([&] { return entitySearchRows(reply); }), entityRows);
        QCOMPARE(outcome([&] { return PosFiscalParser::parseFields(reply); }), fields);
        // The catalogue's pictures come from the same rows, read for two fields.
        QCOMPARE(outcome([&] { return ClassicPosRepository::pictureRows(reply.toUtf8()); }),
                 outcome([&] { return pictureFieldsOf(ClassicPosRepository::rows(reply)); }));
    }

    // Rows point into the parsed reply: they must stay valid on their own,
    // and a changed copy must not change the row it came from.
    void rowsAreValues() {
        QList<PosFieldMap> rows = readPosSoapRows(fixture("escaped_once.xml"));
        QCOMPARE(rows.size(), 2);
        PosFieldMap second = rows.takeLast();
        rows.clear();
        PosFieldMap changed = second;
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
            leaves += QStringLiteral("<F%1>v%1</F%1>").arg(i);
        }
        leaves += QStringLiteral("<F3>again</F3><Descrição>ção</Descrição>");
        const QList<PosFieldMap> rows = readPosSoapRows("<Table>" + leaves + "</Table>");
        QCOMPARE(rows.size(), 1);
        const PosFieldMap& row = rows.first();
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
        const PosFieldMap row = readPosSoapRows(fixture("row_rules.xml")).first();
        QCOMPARE(row.value(u"Talao"), QString());
        QVERIFY(row.value(u"Talao").has_value());
        QVERIFY(!row.value(u"Mesa").has_value());
    }

    void entityRowsOutliveTheirReply() {
        EntitySearchRows rows;
        {
            const QString reply = fixture("escaped_once.xml");
            rows = entitySearchRows(reply);
        }
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.rows().at(1).firstChild("Descricao").innerText(), u"Pão de ló");
    }
};

QTEST_GUILESS_MAIN(TestPosReplyReaders)
#include "tst_pos_reply_readers.moc"
