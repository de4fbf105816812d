/*
 * Checks the XML reader from parsing to walking the tree: names and namespaces, document order,
 * collected text, attributes and the refusal of bad input. Most tests parse a short literal and
 * start from the root element. Malformed text makes the parse itself throw XmlParseError, whereas
 * nesting that is too deep passes the parse and makes the later walks throw. The last two tests
 * pin down what becomes of entities declared in a document type.
 */
#include "foundation/xml_tree.h"

#include <QTest>

namespace {

// The view borrows the bytes, so the array has to outlive it. The length comes from the array and
// not from a terminator, which lets an empty name through as an empty view.
std::string_view bytesView(const QByteArray& bytes) {
    return {bytes.constData(), size_t(bytes.size())};
}

// Keeps the order of the list, so comparing the names also checks the order of the elements.
QStringList localNames(const QList<XmlElement>& elements) {
    QStringList names;
    for (const auto& element : elements) {
        names << element.localName();
    }
    return names;
}

}  // namespace

class TestXmlTree : public QObject {
    Q_OBJECT

  private slots:
    void namesAndChildren() {
        const auto doc = XmlDocument::parse(QStringLiteral(
            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
            "<soap:Body><MobResponse xmlns=\"urn:svc/\"><MobResult>x</MobResult>"
            "</MobResponse></soap:Body></soap:Envelope>"));
        const XmlElement root = doc.root();
        QCOMPARE(root.qualifiedName(), u"soap:Envelope");
        QCOMPARE(root.localName(), u"Envelope");
        QCOMPARE(root.prefix(), u"soap");
        QCOMPARE(root.namespaceUri(), u"http://schemas.xmlsoap.org/soap/envelope/");
        const XmlElement body = root.firstChild("Body");
        QVERIFY(body);
        const XmlElement response = body.firstChild("MobResponse");
        // A default namespace, declared with a plain xmlns, has a URI but no prefix.
        QCOMPARE(response.prefix(), QString());
        QCOMPARE(response.namespaceUri(), u"urn:svc/");
        // MobResult declares nothing itself: its own namespace comes from its parent, and the soap
        // prefix is found on the root, three levels up.
        QCOMPARE(response.firstChild("MobResult").namespaceUri(), u"urn:svc/");
        QCOMPARE(response.firstChild("MobResult").lookupNamespace(u"soap"),
                 u"http://schemas.xmlsoap.org/soap/envelope/");
        QVERIFY(!response.lookupNamespace(u"nope").has_value());
        // A search without a hit gives a null element and does not throw. The root's parent is
        // null too, so climbing ends there.
        QVERIFY(body.firstChild("Missing").isNull());
        QCOMPARE(response.parent().localName(), u"Body");
        QVERIFY(root.parent().isNull());
    }

    void descendantsInDocumentOrder() {
        const auto doc =
            XmlDocument::parse(QStringLiteral("<r><a><b/><c><d/></c></a><e/>text<f><g/></f></r>"));
        // Each parent comes before its children and the whole subtree before the next sibling. The
        // element the walk starts from is not in the list, and neither is the text between e and
        // f.
        QCOMPARE(localNames(doc.root().descendants()),
                 QStringList({"a", "b", "c", "d", "e", "f", "g"}));
        QCOMPARE(localNames(doc.root().children()), QStringList({"a", "e", "f"}));
        QCOMPARE(localNames(doc.root().firstChild("a").descendants()),
                 QStringList({"b", "c", "d"}));
        // Asked of the document, the walk includes the root: r and the seven elements below it
        // make 8.
        QCOMPARE(doc.descendants().size(), 8);
        // A visitor that may skip is walked apart from one that cannot.
        QStringList stepped;
        // SkipChildren leaves out only what lies below: a itself is still reported, b, c and d are
        // not, and the walk goes on with the sibling e.
        doc.root().forEachDescendant([&stepped](XmlElement element) {
            stepped.append(element.localName());
            return element.localName() == u"a" ? WalkStep::SkipChildren : WalkStep::Descend;
        });
        QCOMPARE(stepped, QStringList({"a", "e", "f", "g"}));
    }

    void innerText_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("text");

        QTest::newRow("leaf") << "<a>Olá</a>"
                              << "Olá";
        QTest::newRow("entities") << "<a>&lt;b&gt; &amp; &quot;&apos; &#233;&#x41;</a>"
                                  << "<b> & \"' éA";
        // Markup inside CDATA is plain text, so its tags come back literally and form no elements.
        QTest::newRow("cdata") << "<a><![CDATA[<Talao>1</Talao>]]></a>"
                               << "<Talao>1</Talao>";
        // Text is joined in document order from every depth, x, then y and z inside b, then w; the
        // empty c adds nothing.
        QTest::newRow("nested text and cdata") << "<a>x<b>y<![CDATA[z]]></b><c/>w</a>"
                                               << "xyzw";
        QTest::newRow("text with spaces") << "<a> x <b/> y </a>"
                                          << " x  y ";
        QTest::newRow("empty") << "<a/>"
                               << "";
    }

    void innerText() {
        QFETCH(QString, xml);
        QFETCH(QString, text);
        QCOMPARE(XmlDocument::parse(xml).root().innerText(), text);
    }

    void attributes() {
        // Namespace declarations count as attributes, which puts ComId at index 1 and makes the
        // total 4. Lookup takes the name as written, so p:x is found and a bare x is not.
        const auto doc = XmlDocument::parse(
            QStringLiteral("<xml xmlns=\"\" ComId=\"A&amp;1\" p:x='2' xmlns:p=\"u\"/>"));
        QCOMPARE(doc.root().attribute(u"ComId"), u"A&1");
        QCOMPARE(doc.root().attribute(u"p:x"), u"2");
        QVERIFY(!doc.root().attribute(u"x").has_value());
        QCOMPARE(doc.root().attributes().size(), 4);
        QCOMPARE(doc.root().attributes().at(1).name, u"ComId");
    }

    // The local name is what follows the first colon, whatever else the name holds.
    void firstChildByLocalName_data() {
        QTest::addColumn<QString>("children");
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<QString>("found");
        // The order matters, since the first match wins: p:Nome stands before the plain Nome, and
        // Nomes, which only begins like it, before both.
        const QString children = QStringLiteral(
            "<Nomes/><p:Nome/><Nome/><q:r:Nome/><s:Codigo>1</s:Codigo><t:/><Codigo_Postal/>");
        QTest::newRow("prefixed comes first") << children << QByteArray("Nome") << "p:Nome";
        QTest::newRow("longer name is not a match") << children << QByteArray("Nom") << "";
        QTest::newRow("prefix of another") << children << QByteArray("Codigo") << "s:Codigo";
        // Splitting at the first colon makes q:r:Nome the prefix q and the local name r:Nome, so
        // it is no match for Nome.
        QTest::newRow("colon in the local part") << children << QByteArray("r:Nome") << "q:r:Nome";
        // An empty name is matched literally and is no wildcard: it passes over six named children
        // and stops at t:, whose local part is empty.
        QTest::newRow("empty local part") << children << QByteArray("") << "t:";
        QTest::newRow("text has no name to match")
            << QStringLiteral("x<t:/>") << QByteArray("") << "t:";
        QTest::newRow("absent") << children << QByteArray("Morada") << "";
    }

    void firstChildByLocalName() {
        QFETCH(QString, children);
        QFETCH(QByteArray, local);
        QFETCH(QString, found);
        const auto doc = XmlDocument::parse(
            QStringLiteral("<r xmlns:p='a' xmlns:q='b' xmlns:s='c' xmlns:t='d'>") + children +
            QStringLiteral("</r>"));
        // Without a match the element is null and its name compares equal to the empty string the
        // rows expect.
        QCOMPARE(doc.root().firstChild(bytesView(local)).qualifiedName(), found);
    }

    void malformedIsRefused_data() {
        QTest::addColumn<QString>("xml");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("text only") << "not xml";
        QTest::newRow("unclosed") << "<a><b></a>";
        QTest::newRow("two roots") << "<a/><b/>";
        QTest::newRow("bad attribute") << "<a x=1/>";
    }

    void malformedIsRefused() {
        QFETCH(QString, xml);
        // QFAIL is reached only if the parse returns normally. The check covers just the start of
        // the message, so the detail after it may vary.
        try {
            XmlDocument::parse(xml);
            QFAIL("parsed");
        } catch (const XmlParseError& error) {
            QVERIFY2(error.userText().startsWith(u"FormatException: XML inválido"),
                     qPrintable(error.userText()));
        }
    }

    void deepNestingIsRefused() {
        constexpr int depth = 100000;
        QString xml;
        // One level takes 7 characters, 3 to open and 4 to close, so the whole text fits in this
        // one allocation.
        xml.reserve(depth * 7);
        for (int i = 0; i < depth; ++i) {
            xml += u"<a>";
        }
        for (int i = 0; i < depth; ++i) {
            xml += u"</a>";
        }
        // The parse is outside the throwing checks on purpose: it has to accept this depth, as the
        // limit belongs to the walks below.
        const auto doc = XmlDocument::parse(xml);
        QVERIFY_THROWS_EXCEPTION(XmlParseError, doc.root().descendants());
        QVERIFY_THROWS_EXCEPTION(XmlParseError, doc.root().innerText());
        int visited = 0;
        // A visitor that returns nothing and one that returns a WalkStep are both tried, as each
        // could miss the limit on its own. Elements met before the exception have already been
        // handed over: exactly kMaxDepth of them, the root not counted.
        QVERIFY_THROWS_EXCEPTION(
            XmlParseError, doc.root().forEachDescendant([&visited](XmlElement) { ++visited; }));
        QCOMPARE(visited, XmlElement::kMaxDepth);
        visited = 0;
        QVERIFY_THROWS_EXCEPTION(XmlParseError,
                                 doc.root().forEachDescendant([&visited](XmlElement) {
                                     ++visited;
                                     return WalkStep::Descend;
                                 }));
        QCOMPARE(visited, XmlElement::kMaxDepth);
    }

    void nestingUpToTheLimitIsRead() {
        QString xml;
        for (int i = 0; i < XmlElement::kMaxDepth; ++i) {
            xml += u"<a>";
        }
        // The text sits in the innermost element, so innerText gives x only if it reaches the very
        // last permitted level.
        xml += u"x";
        for (int i = 0; i < XmlElement::kMaxDepth; ++i) {
            xml += u"</a>";
        }
        const XmlDocument doc = XmlDocument::parse(xml);
        QCOMPARE(doc.root().innerText(), u"x");
        int visited = 0;
        doc.root().forEachDescendant([&visited](XmlElement) { ++visited; });
        // The walk does not report the root, so kMaxDepth nested elements give one visit fewer.
        QCOMPARE(visited, XmlElement::kMaxDepth - 1);
        visited = 0;
        doc.root().forEachDescendant([&visited](XmlElement) {
            ++visited;
            return WalkStep::Descend;
        });
        QCOMPARE(visited, XmlElement::kMaxDepth - 1);
    }

    void entityBombIsNotExpanded() {
        QString xml =
            QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">");
        // Each entity holds ten references to the one before it, and lol1, with an empty suffix,
        // refers to lol. Full expansion of lol9 would give 10^9 copies of three characters.
        for (int i = 1; i <= 9; ++i) {
            xml += QStringLiteral("<!ENTITY lol%1 \"").arg(i);
            for (int j = 0; j < 10; ++j) {
                xml += QStringLiteral("&lol%1;").arg(i == 1 ? QString() : QString::number(i - 1));
            }
            xml += u"\">";
        }
        xml += u"]><lolz>&lol9;</lolz>";
        const auto doc = XmlDocument::parse(xml);
        // The bound leaves open what stands in for the reference, but rules out expansion: lol1
        // alone would already give 30 characters.
        QVERIFY(doc.root().innerText().size() < 16);
    }

    void externalEntityIsNotRead() {
        // The entity names a local file. The document still has to parse, and the size bound would
        // also catch file content that lacks the text searched for.
        const auto doc = XmlDocument::parse(
            QStringLiteral("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"));
        const QString text = doc.root().innerText();
        QVERIFY2(!text.contains(u"root:"), qPrintable(text));
        QVERIFY(text.size() < 8);
    }
};

QTEST_APPLESS_MAIN(TestXmlTree)
#include "tst_xml_tree.moc"
