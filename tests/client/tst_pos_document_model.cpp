/*
 * Checks how the printed header lines of a company and the shown name of a customer are derived
 * from raw field text. Each _data slot fills a table of named rows, and Qt Test runs the slot of
 * the same name once per row. That slot fetches its columns by the names given to addColumn, so
 * names and types have to agree in both slots. Rows share no state, so one can be added or moved
 * without touching its neighbours.
 */
#include "client/pos_invoice_company.h"
#include "client/pos_invoice_customer.h"

#include <QTest>

class TestPosDocumentModel : public QObject {
    Q_OBJECT

  private slots:
    // The name, address and vat columns matter when the header yields no line of its own. A header
    // that does yield text is used alone, so most markup rows leave the other three empty.
    void headerLines_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QStringList>("lines");

        // Name and VAT number are filled in here to show that they stay out: once the header gives
        // text, neither "Outro nome" nor 501234567 may appear.
        QTest::newRow("paragraphs and a line break, VAT not added")
            << "<p>Loja</p><p>Rua 1<br>Lisboa</p>"
            << "Outro nome"
            << ""
            << "501234567" << QStringList{"Loja", "Rua 1", "Lisboa"};
        // Blanks may stand before the slash or the bracket, and the case of the tag name does not
        // count.
        QTest::newRow("break forms, any case, blanks inside")
            << "A<BR/>B< br />C<Br >D"
            << ""
            << ""
            << "" << QStringList{"A", "B", "C", "D"};
        QTest::newRow("paragraph with attributes, closing with blanks")
            << R"(<P class="x" style="a">Loja</ P >Rua)"
            << ""
            << ""
            << "" << QStringList{"Loja", "Rua"};
        // The tags between the two words have to leave a blank behind. Dropping them outright
        // would give "LojaCentral"; the run of blanks they leave then shrinks to one.
        QTest::newRow("other tags become blanks") << "<div><b>Loja</b><span>Central</span></div>"
                                                  << ""
                                                  << ""
                                                  << "" << QStringList{"Loja Central"};
        QTest::newRow("entities") << "A&nbsp;&amp;&nbsp;B<br>&lt;x&gt; &quot;q&quot;"
                                  << ""
                                  << ""
                                  << "" << QStringList{"A & B", "<x> \"q\""};
        // "&amp;lt;" must end as "&lt;". Decoding the ampersand first and the brackets after it
        // would go one step too far and give "<".
        QTest::newRow("an escaped entity is decoded once") << "&amp;lt;b&amp;gt; &amp;amp;"
                                                           << ""
                                                           << ""
                                                           << "" << QStringList{"&lt;b&gt; &amp;"};
        QTest::newRow("other entities stay") << "&eacute;&#39;&apos;"
                                             << ""
                                             << ""
                                             << "" << QStringList{"&eacute;&#39;&apos;"};
        // Tags have to be handled before entities are decoded. In the opposite order this text
        // would turn into a real line break and lose its "<br>".
        QTest::newRow("decoded brackets stay text, not tags") << "&lt;br&gt;Loja"
                                                              << ""
                                                              << ""
                                                              << "" << QStringList{"<br>Loja"};
        // Plain line ends separate lines just as break tags do. Tabs and blanks shrink to one
        // blank, the ends are trimmed, and lines left empty are dropped.
        QTest::newRow("blank runs and empty lines") << "  Loja \t  Central  \r\n\r\n   \n Rua   2 "
                                                    << ""
                                                    << ""
                                                    << "" << QStringList{"Loja Central", "Rua 2"};
        // The blank address gives no line at all, and the VAT number is trimmed before the "NIF: "
        // prefix is put on.
        QTest::newRow("empty header: name and VAT number")
            << ""
            << "  Loja "
            << " "
            << " 501234567 " << QStringList{"Loja", "NIF: 501234567"};
        // This header is not an empty string, yet nothing is left after cleaning. The choice of
        // the fallback therefore depends on the resulting lines, not on the raw text.
        QTest::newRow("header of tags only falls back") << "<p></p><br/>&nbsp;"
                                                        << "Loja"
                                                        << "Rua 1"
                                                        << "" << QStringList{"Loja", "Rua 1"};
        // The number already stands in the address, so no separate "NIF: 501234567" line may
        // follow it.
        QTest::newRow("address already holds the VAT number")
            << ""
            << "Loja"
            << "Rua 1, NIF 501234567"
            << "501234567" << QStringList{"Loja", "Rua 1, NIF 501234567"};
        // The search for the number covers the name as well as the address, and the line found
        // keeps its own lower-case spelling.
        QTest::newRow("VAT number found ignoring case")
            << ""
            << "Loja pt501234567"
            << ""
            << "PT501234567" << QStringList{"Loja pt501234567"};
        QTest::newRow("nothing at all") << ""
                                        << ""
                                        << ""
                                        << "" << QStringList{};
        // Without a closing bracket "<b" is no tag, so nothing after it is swallowed.
        QTest::newRow("unclosed tag stays as text") << "Loja<br>Rua <b"
                                                    << ""
                                                    << ""
                                                    << "" << QStringList{"Loja", "Rua <b"};
    }

    void headerLines() {
        QFETCH(QString, header);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, vat);
        QFETCH(QStringList, lines);
        const PosInvoiceCompany company{
            .name = name, .address = address, .vatNumber = vat, .header = header};
        // Comparing whole lists checks the count and order of the lines together with their text.
        QCOMPARE(company.displayHeaderLines(), lines);
    }

    // The VAT number counts only where the name is blank or a placeholder; a real name is kept
    // even beside 999999990.
    void normalizeName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("shown");

        // Case and the closing point are ignored when the phrase is recognised, and the VAT number
        // beside it does not change the result.
        QTest::newRow("final consumer with a point") << "CONSUMIDOR FINAL."
                                                     << "123456789"
                                                     << "Consumidor final";
        QTest::newRow("final consumer, blanks") << "  consumidor final "
                                                << ""
                                                << "Consumidor final";
        QTest::newRow("a name stays, trimmed, own case") << "  Maria Silva "
                                                         << "999999990"
                                                         << "Maria Silva";
        // A placeholder is dropped, and since this number is not the final-consumer one, nothing
        // takes its place.
        QTest::newRow("null with a real VAT number") << "null"
                                                     << "123456789"
                                                     << "";
        QTest::newRow("NONE") << "NONE"
                              << ""
                              << "";
        QTest::newRow("zero") << "0"
                              << ""
                              << "";
        QTest::newRow("Entidade 0") << "Entidade 0"
                                    << ""
                                    << "";
        // Two steps meet here: the placeholder name is discarded as in the row above, then the VAT
        // number 999999990 supplies the phrase.
        QTest::newRow("Cliente 0 with the final-consumer VAT number") << "Cliente 0"
                                                                      << "999999990"
                                                                      << "Consumidor final";
        // The country prefix and the grouping blanks must be ignored, so "PT 999 999 990" counts
        // as 999999990.
        QTest::newRow("blank with the final-consumer VAT number, grouped") << " "
                                                                           << "PT 999 999 990"
                                                                           << "Consumidor final";
        // The number differs from 999999990 in its last digit, which is enough for it not to stand
        // for the final consumer.
        QTest::newRow("blank with another placeholder") << ""
                                                        << "999999999"
                                                        << "";
        QTest::newRow("final consumer spelled otherwise is a name") << "Consumidor-final"
                                                                    << ""
                                                                    << "Consumidor-final";
    }

    void normalizeName() {
        QFETCH(QString, name);
        QFETCH(QString, vat);
        QFETCH(QString, shown);
        QCOMPARE(PosInvoiceCustomer::normalizeName(name, vat), shown);
        // The same pair goes through the object, so both ways to the name must agree. The extra
        // parentheses are needed because braces do not shield the comma between the initialisers
        // from the macro.
        QCOMPARE((PosInvoiceCustomer{.name = name, .vatNumber = vat}.displayName()), shown);
    }
};

// No application object is created, which is enough for plain string work. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestPosDocumentModel)
#include "tst_pos_document_model.moc"
