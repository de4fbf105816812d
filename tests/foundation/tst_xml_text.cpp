/*
 * Checks two XML escapers and the compaction of an envelope against tables of literal strings.
 * Each _data slot fills rows that Qt Test feeds one at a time to the slot of the same name without
 * the suffix, which fetches the columns by name, so a column's name and type must agree in both.
 * An escaping row holds one input and two outputs, because the pretty and compact forms treat
 * quotes, the greater-than sign and control characters differently.
 */
#include "foundation/xml_text.h"

#include <QTest>

class TestXmlText : public QObject {
    Q_OBJECT

  private slots:
    void escapes_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pretty");
        QTest::addColumn<QString>("compact");

        QTest::newRow("plain") << "Mesa 12"
                               << "Mesa 12"
                               << "Mesa 12";
        QTest::newRow("ampersand") << "A&B"
                                   << "A&amp;B"
                                   << "A&amp;B";
        QTest::newRow("already escaped is escaped again") << "&amp;"
                                                          << "&amp;amp;"
                                                          << "&amp;amp;";
        // The compact form leaves a lone > as it is; only < and & always need escaping in XML
        // text.
        QTest::newRow("less and greater") << "a<b>c"
                                          << "a&lt;b&gt;c"
                                          << "a&lt;b>c";
        QTest::newRow("quotes") << R"(o "x" d'y)"
                                << "o &quot;x&quot; d&apos;y"
                                << R"(o "x" d'y)";
        // XML forbids ]]> in character data, so here the compact form has to escape the > it
        // otherwise leaves bare.
        QTest::newRow("cdata end") << "x]]>y"
                                   << "x]]&gt;y"
                                   << "x]]&gt;y";
        QTest::newRow("bell") << QStringLiteral("a\u0007b") << QStringLiteral("a\u0007b")
                              << "a&#x7;b";
        QTest::newRow("unit separator")
            << QStringLiteral("\u001F") << QStringLiteral("\u001F") << "&#x1F;";
        // U+0085 lies between these C1 characters but is left out, since it passes unescaped in
        // the next row.
        QTest::newRow("delete and C1")
            << QStringLiteral("\u007F\u0084\u0086\u009F")
            << QStringLiteral("\u007F\u0084\u0086\u009F") << "&#x7F;&#x84;&#x86;&#x9F;";
        QTest::newRow("next line passes")
            << QStringLiteral("a\u0085b") << QStringLiteral("a\u0085b")
            << QStringLiteral("a\u0085b");
        QTest::newRow("tab, line feed, return pass") << "a\tb\nc\rd"
                                                     << "a\tb\nc\rd"
                                                     << "a\tb\nc\rd";
        QTest::newRow("accents untouched") << "Sessão Inválida"
                                           << "Sessão Inválida"
                                           << "Sessão Inválida";
    }

    void escapes() {
        QFETCH(QString, value);
        QFETCH(QString, pretty);
        QFETCH(QString, compact);
        QCOMPARE(xmlPrettyEscape(value), pretty);
        QCOMPARE(xmlCompactEscape(value), compact);
    }

    void compaction_data() {
        QTest::addColumn<QString>("envelope");
        QTest::addColumn<QString>("sent");

        QTest::newRow("indentation") << "  <a>\n    <b>1</b>\n  </a>\n"
                                     << "<a><b>1</b></a>";
        // A gap made up of white space alone is dropped even when it is the element's whole
        // content, so a value of blanks is sent as an empty one.
        QTest::newRow("two spaces between tags") << "<Query>  </Query>"
                                                 << "<Query></Query>";
        // The line breaks before the attributes do not follow a >, so they stay; only the one
        // between the two tags goes.
        QTest::newRow("white space inside a tag kept")
            << "<soap:Envelope\n    xmlns:a=\"x\"\n    xmlns:b=\"y\">\n</soap:Envelope>"
            << "<soap:Envelope\n    xmlns:a=\"x\"\n    xmlns:b=\"y\"></soap:Envelope>";
        QTest::newRow("text beside tags kept") << "<a> x </a>"
                                               << "<a> x </a>";
        // The > here is text, not the end of a tag, yet it opens a gap all the same: the blank and
        // tab between it and the next < are lost.
        QTest::newRow("raw value loses inner run") << "<v>1> \t<2</v>"
                                                   << "<v>1><2</v>";
        QTest::newRow("tab and return") << "<a>\t\r\n<b/>"
                                        << "<a><b/>";
        QTest::newRow("trailing space without tag") << "<a> "
                                                    << "<a>";
        // U+00A0 is not white space to the XML standard, but the compaction drops it like a blank.
        QTest::newRow("no-break space counts") << QStringLiteral("<a>\u00A0<b/>") << "<a><b/>";
    }

    void compaction() {
        QFETCH(QString, envelope);
        QFETCH(QString, sent);
        QCOMPARE(compactXml(envelope), sent);
    }
};

QTEST_APPLESS_MAIN(TestXmlText)
#include "tst_xml_text.moc"
