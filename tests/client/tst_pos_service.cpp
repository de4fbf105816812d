// Request identifiers, the two table rules, the envelope forms and the
// recognition of an expired session: what every request is made of.
#include "client/pos_envelope.h"
#include "client/pos_error.h"
#include "client/pos_service.h"
#include "client/pos_temporary_service.h"
#include "foundation/xml_text.h"
#include "foundation/xml_tree.h"
#include "settings/build_settings.h"
#include "support/manual_clock.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Only the key varies between sessions, so two identifiers can differ only by key, clock or
// counter. Company and user are fixed filler for these tests.
GlobalData sessionWithKey(const QString& key) {
    GlobalData::Fields fields;
    fields.sessao = key;
    fields.empresa = QStringLiteral("01");
    fields.utilizador = QStringLiteral("ana");
    return GlobalData(fields);
}

// The counter is the last three characters of an identifier and keeps that width, zeros included.
QString counterOf(const QString& comId) {
    return comId.right(3);
}

// Both table rules accept and refuse the same text in tableRules, but each words its refusal
// itself. A change to either wording has to be repeated here.
const QString kTableError =
    QStringLiteral("Mesa/comanda inválida. Use um número entre 0 e 999999.");
const QString kTemporaryTableError =
    QStringLiteral("Mesa/comanda deve ter até 6 dígitos numéricos.");

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows of the slot it is named after. The order matters for the counter test, since
// the slots share one process. The envelope tests share the namespace set in init.
class TstPosService : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each row, because cleanup has just put the settings back. The slash at the end
    // of the URI belongs to it: the envelope code joins "urn:pos/" and "Mob" with nothing between.
    void init() { BuildSettings::instance().serviceNamespaceUri = QStringLiteral("urn:pos/"); }
    // Assigning a fresh object resets every setting, not only the one init changed, so nothing set
    // during one row reaches the next.
    void cleanup() { BuildSettings::instance() = BuildSettings{}; }

    // Runs first: the counter belongs to the process.
    void comIdCounterStartsAtOneAndWraps() {
        const GlobalData session = sessionWithKey(QStringLiteral("K"));
        // An identifier drawn earlier in the process, even by another slot, would move this first
        // value on from 001.
        QCOMPARE(counterOf(PosService::newComId(session)), QStringLiteral("001"));
        // Draws 002 to 998: 997 calls, which with the one above make 998, so the next identifier
        // must end in 999.
        for (int i = 2; i < 999; ++i) {
            PosService::newComId(session);
        }
        QCOMPARE(counterOf(PosService::newComId(session)), QStringLiteral("999"));
        // The wrap passes through 000 instead of going straight back to 001, which gives a
        // thousand different endings before one repeats.
        QCOMPARE(counterOf(PosService::newComId(session)), QStringLiteral("000"));
        QCOMPARE(counterOf(PosService::newComId(session)), QStringLiteral("001"));
    }

    // The tail is what identifiers keep of the session key: ASCII letters and digits only, at most
    // the last 12, and "0" when nothing is left. Upper and lower case stay as they are.
    void comIdKeyTail_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("tail");
        QTest::newRow("hyphen dropped") << "ab-cd-12"
                                        << "abcd12";
        QTest::newRow("40 letters give the last 12") << QString(28, u'x') + "ABCDEFGHIJKL"
                                                     << "ABCDEFGHIJKL";
        QTest::newRow("exactly 12 kept") << "123456789012"
                                         << "123456789012";
        // One character over the limit: the cut falls at the front, so "A" goes and the twelve
        // digits stay.
        QTest::newRow("13 lose the first") << "A123456789012"
                                           << "123456789012";
        // With no usable character the tail becomes "0", so the part before the date is never
        // empty. The empty key in the next row gives the same.
        QTest::newRow("symbols only") << "{-}*/ "
                                      << "0";
        QTest::newRow("empty") << ""
                               << "0";
        // A test for letters that knows Unicode would let ç, ã and é through. Only 9 and Z may
        // remain.
        QTest::newRow("non-ASCII letters dropped") << "çã9Zé"
                                                   << "9Z";
        QTest::newRow("markup dropped") << "<k&\"1'>"
                                        << "k1";
    }
    void comIdKeyTail() {
        QFETCH(QString, key);
        QFETCH(QString, tail);
        ManualClock clock(QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7)), 42);
        ScopedClock scoped(clock);
        const QString comId = PosService::newComId(sessionWithKey(key));
        // The last 23 characters are 20 date digits and 3 counter digits. Chopping them leaves the
        // tail, whatever its length.
        QCOMPARE(comId.chopped(23), tail);
        // The longest case is 12 tail characters + 20 date digits + 3 counter digits = 35.
        QVERIFY(comId.size() <= 35);
        // The identifier is written into the ComId attribute of every envelope; letters and digits
        // alone read the same there in any escaping.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]+$")).match(comId).hasMatch());
    }

    // Twenty digits: year, month, day, hour, minute and second take 14, the fraction of the second
    // takes 6. Each part is padded with zeros, so 9:05:07 and 42 microseconds give 090507 and
    // 000042.
    void comIdDateDigits_data() {
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<int>("microsecond");
        QTest::addColumn<QString>("digits");
        QTest::newRow("42 microseconds")
            << QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7)) << 42 << "20260203090507000042";
        QTest::newRow("milliseconds and microseconds")
            << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << 123456
            << "20261231235959123456";
        // Every time field is zero here, which shows that padding still holds the width when a
        // part has no value of its own.
        QTest::newRow("midnight") << QDateTime(QDate(2027, 1, 1), QTime(0, 0)) << 0
                                  << "20270101000000000000";
    }
    void comIdDateDigits() {
        QFETCH(QDateTime, local);
        QFETCH(int, microsecond);
        QFETCH(QString, digits);
        ManualClock clock(local, microsecond);
        ScopedClock scoped(clock);
        // The hyphen is dropped from "S-1", leaving a tail of two characters, so the date starts
        // at index 2 and the whole identifier has 25.
        const QString comId = PosService::newComId(sessionWithKey(QStringLiteral("S-1")));
        QCOMPARE(comId.left(2), QStringLiteral("S1"));
        QCOMPARE(comId.mid(2, 20), digits);
        QCOMPARE(comId.size(), 2 + 20 + 3);
    }

    // The manual clock stands still and the key is the same, so the counter alone has to keep the
    // two identifiers apart.
    void comIdsDifferWithinOneMicrosecond() {
        ManualClock clock;
        ScopedClock scoped(clock);
        const GlobalData session = sessionWithKey(QStringLiteral("same"));
        QVERIFY(PosService::newComId(session) != PosService::newComId(session));
    }

    // Blanks around the text are trimmed, then one to six ASCII digits are required, and leading
    // zeros go last. The length is judged on the digits as typed, not on the number they make.
    void tableRules_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");  // empty: refused
        QTest::newRow("leading zeros") << "007"
                                       << "7";
        // Dropping leading zeros must leave one digit: six zeros are table 0, not an empty text.
        QTest::newRow("six zeros") << "000000"
                                   << "0";
        QTest::newRow("zero") << "0"
                              << "0";
        QTest::newRow("largest") << "999999"
                                 << "999999";
        QTest::newRow("trimmed") << " \t12\n"
                                 << "12";
        QTest::newRow("seven digits") << "1234567"
                                      << "";
        // The number would be 1, well inside the range, but seven digits were typed and that alone
        // refuses it.
        QTest::newRow("seven with leading zero") << "0000001"
                                                 << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << "   "
                               << "";
        QTest::newRow("minus") << "-1"
                               << "";
        QTest::newRow("plus") << "+1"
                              << "";
        QTest::newRow("space inside") << "1 2"
                                      << "";
        QTest::newRow("decimal") << "1.0"
                                 << "";
        QTest::newRow("letter") << "12a"
                                << "";
        // Unicode counts these characters as decimal digits, so a check built on its digit class
        // would accept them. Both rules take only 0 to 9, here and in the fullwidth row.
        QTest::newRow("Arabic-Indic digits") << "١٢"
                                             << "";
        QTest::newRow("fullwidth digits") << "１２"
                                          << "";
    }
    void tableRules() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        // An accepted text must give the same number under both rules. The return keeps it away
        // from the refusal checks below, which would fail it.
        if (!sent.isEmpty()) {
            QCOMPARE(PosService::_formatMesa(typed), sent);
            QCOMPARE(PosTemporaryService::normalizeTable(typed), sent);
            return;
        }
        // QFAIL is reached only when the call throws nothing. Each rule has its own try block, so
        // both are checked for every refused text.
        try {
            PosService::_formatMesa(typed);
            QFAIL("_formatMesa accepted the text");
        } catch (const FormatException& error) {
            // The text shown to the user carries the exception's type name in front, so the prefix
            // is part of what is compared.
            QCOMPARE(error.userText(), QStringLiteral("FormatException: ") + kTableError);
        }
        try {
            PosTemporaryService::normalizeTable(typed);
            QFAIL("normalizeTable accepted the text");
        } catch (const FormatException& error) {
            QCOMPARE(error.userText(), QStringLiteral("FormatException: ") + kTemporaryTableError);
        }
    }

    // The input is taken as plain text, never as text already escaped: the "&amp;" at its end
    // becomes "&amp;amp;". Both kinds of quote are escaped too, so the result fits an attribute as
    // well as an element.
    void prettyEscape() {
        QCOMPARE(PosService::_xml(QStringLiteral("a&b<c>d\"e'f&amp;")),
                 QStringLiteral("a&amp;b&lt;c&gt;d&quot;e&apos;f&amp;amp;"));
    }

    void prettyMobForm() {
        const QString envelope = PosEnvelope::prettyMob(
            QStringLiteral("KEY-1"), QStringLiteral("KEY1202602030905070000420001"),
            {{QStringLiteral("Action"), QStringLiteral("POS.Get")},
             {QStringLiteral("Version"), QStringLiteral("0.1")},
             {QStringLiteral("Query"), QStringLiteral("%")},
             {QStringLiteral("Empresa"), QStringLiteral("01")},
             {QStringLiteral("User"), QStringLiteral("ana")}});
        // Checked before compacting, which would remove the line break between the declaration and
        // the envelope.
        QVERIFY(envelope.startsWith(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope ")));
        // Compacting drops the blanks between tags but not those inside one. That is why the
        // expected text still has line breaks and indents between the namespace attributes of
        // soap:Envelope.
        QCOMPARE(compactXml(envelope),
                 QStringLiteral(
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
                     "               xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
                     "               xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                     "<soap:Body><Mob xmlns=\"urn:pos/\"><Session>KEY-1</Session><job>"
                     "<xml ComId=\"KEY1202602030905070000420001\"><Action>POS.Get</Action>"
                     "<Version>0.1</Version><Query>%</Query><Empresa>01</Empresa><User>ana</User>"
                     "</xml></job></Mob></soap:Body></soap:Envelope>"));
    }

    // The result is compared as it comes, without compactXml: this form has no XML declaration, no
    // line breaks and only the soap namespace on its envelope.
    void compactMobForm() {
        const QString envelope =
            PosEnvelope::compactMob(QStringLiteral("KEY-1"), QStringLiteral("KEY10001"),
                                    {{QStringLiteral("Action"), QStringLiteral("POS.Entry")},
                                     {QStringLiteral("Version"), QStringLiteral("1.0")},
                                     {QStringLiteral("Table"), QStringLiteral("7")}});
        QCOMPARE(envelope,
                 QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                                "envelope/\"><soap:Body><Mob xmlns=\"urn:pos/\"><Session>KEY-1"
                                "</Session><job><xml ComId=\"KEY10001\"><Action>POS.Entry</Action>"
                                "<Version>1.0</Version><Table>7</Table></xml></job></Mob>"
                                "</soap:Body></soap:Envelope>"));
    }

    // Two arguments are treated in opposite ways: the query is trimmed and escaped, while the last
    // argument is finished markup and goes in untouched. A caller has to escape the values inside
    // that markup itself.
    void sxForm() {
        const QString envelope =
            PosEnvelope::sx(QStringLiteral("KEY-1"), QStringLiteral("KEY10002"),
                            QStringLiteral("Soap_Sx.Ver_Entidades"), QStringLiteral("01"),
                            QStringLiteral("  Silva & Filhos "),
                            QStringLiteral("<EntidadeFicha><Nome>A</Nome></EntidadeFicha>"));
        QVERIFY(envelope.contains(
            QStringLiteral("-instance\"\n\txmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n\t")));
        QVERIFY(envelope.contains(u"\n\t\t<SX xmlns=\"urn:pos/\">\n"));
        const QString compacted = compactXml(envelope);
        // The comparison starts at the body, since the checks above cover the layout before it.
        // The empty xmlns on the xml element takes it and its children out of the urn:pos/
        // namespace that SX sets. Version 1.0 and page 0 come from the form, not from the caller.
        QCOMPARE(compacted.mid(compacted.indexOf(u"<soap:Body>")),
                 QStringLiteral("<soap:Body><SX xmlns=\"urn:pos/\"><Session>KEY-1</Session><job>"
                                "<xml xmlns=\"\" ComId=\"KEY10002\">"
                                "<Action>Soap_Sx.Ver_Entidades</Action><Version>1.0</Version>"
                                "<Empresa>01</Empresa><Query>Silva &amp; Filhos</Query>"
                                "<Page>0</Page><EntidadeFicha><Nome>A</Nome></EntidadeFicha>"
                                "</xml></job></SX></soap:Body></soap:Envelope>"));
    }

    // The value is the namespace followed directly by the operation, without the quotes an HTTP
    // header may put around it.
    void soapActionIsNamespaceAndOperation() {
        QCOMPARE(PosEnvelope::soapAction(u"Mob"), QStringLiteral("urn:pos/Mob"));
        QCOMPARE(PosEnvelope::soapAction(u"SX"), QStringLiteral("urn:pos/SX"));
    }

    // What each form does to one hostile value, wherever the value stands.
    void valuesEscapedPerForm_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pretty");
        QTest::addColumn<QString>("compact");
        // The pretty form escapes every ">", the compact form leaves a lone one alone.
        QTest::newRow("markup") << "a&b<c>d"
                                << "a&amp;b&lt;c&gt;d"
                                << "a&amp;b&lt;c>d";
        QTest::newRow("quotes") << "\"x'"
                                << "&quot;x&apos;"
                                << "\"x'";
        // XML does not allow "]]>" in element text, so here the compact form has to escape the ">"
        // too.
        QTest::newRow("CDATA end") << "]]>"
                                   << "]]&gt;"
                                   << "]]&gt;";
        QTest::newRow("bell") << QStringLiteral("a\u0007b") << QStringLiteral("a\u0007b")
                              << "a&#x7;b";
        QTest::newRow("plain") << "Café 12"
                               << "Café 12"
                               << "Café 12";
    }
    void valuesEscapedPerForm() {
        QFETCH(QString, value);
        QFETCH(QString, pretty);
        QFETCH(QString, compact);
        // The same value serves as session key, identifier and field, so each place in the
        // envelope is tested with each row.
        const PosEnvelopeFields fields = {{QStringLiteral("Query"), value}};
        QVERIFY(PosEnvelope::prettyMob(value, value, fields)
                    .contains(QStringLiteral("<Session>") + pretty + QStringLiteral("</Session>")));
        QVERIFY(PosEnvelope::prettyMob(value, value, fields)
                    .contains(QStringLiteral("<Query>") + pretty + QStringLiteral("</Query>")));
        QVERIFY(PosEnvelope::prettyMob(value, value, fields)
                    .contains(QStringLiteral("ComId=\"") + pretty + u'"'));
        QVERIFY(
            PosEnvelope::compactMob(value, value, fields)
                .contains(QStringLiteral("<Session>") + compact + QStringLiteral("</Session>")));
        QVERIFY(PosEnvelope::compactMob(value, value, fields)
                    .contains(QStringLiteral("<Query>") + compact + QStringLiteral("</Query>")));
        // The attribute stands in double quotes, so a double quote in it must be escaped even in
        // the compact form. An apostrophe may stay, as in the "quotes" row: "x' becomes &quot;x'.
        QVERIFY(PosEnvelope::compactMob(value, value, fields)
                    .contains(QStringLiteral("ComId=\"") +
                              QString(compact).replace(u'"', QStringLiteral("&quot;")) + u'"'));
        // The sixth argument, the raw markup, is left at its default. The query's own escaping is
        // checked in sxForm.
        const QString sx = PosEnvelope::sx(value, value, value, value, value);
        QVERIFY(sx.contains(QStringLiteral("<Session>") + pretty + QStringLiteral("</Session>")));
        QVERIFY(sx.contains(QStringLiteral("ComId=\"") + pretty + u'"'));
        QVERIFY(sx.contains(QStringLiteral("<Empresa>") + pretty + QStringLiteral("</Empresa>")));
    }

    // Whatever the values hold, each form stays one well-formed envelope that
    // gives the values back unchanged.
    void envelopesReadBackTheirValues() {
        // The value holds a Session element of its own, an entity, both quotes, a CDATA end and a
        // non-ASCII letter. It has no blanks at either end, so the trimmed text expected below
        // equals it, also for the SX form that trims its query.
        const QString value = QStringLiteral("<Session>x</Session>&amp; \"q\" 'a' ]]> ç");
        const PosEnvelopeFields fields = {{QStringLiteral("Query"), value},
                                          {QStringLiteral("User"), value}};
        // The identifier has a quote in it, which would end the ComId attribute early if a form
        // wrote it as it is.
        for (const QString& envelope :
             {PosEnvelope::prettyMob(value, QStringLiteral("C\"1"), fields),
              PosEnvelope::compactMob(value, QStringLiteral("C\"1"), fields),
              PosEnvelope::sx(value, QStringLiteral("C\"1"), value, value, value)}) {
            const XmlDocument document = XmlDocument::parse(compactXml(envelope));
            int sessions = 0;
            document.forEachElement([&](XmlElement element) {
                if (element.localNameView() == "Session") {
                    ++sessions;
                    // A failed QCOMPARE returns from the lambda only: the walk goes on to the next
                    // element, and the test still counts as failed.
                    QCOMPARE(element.innerText(), value);
                } else if (element.localNameView() == "Query" ||
                           element.localNameView() == "User") {
                    QCOMPARE(element.innerText(), value.trimmed());
                } else if (element.localNameView() == "xml") {
                    QCOMPARE(element.attribute(u"ComId").value_or(QString()),
                             QStringLiteral("C\"1"));
                }
            });
            // Two would mean that the Session inside the value had become a real element. Zero
            // would mean that the comparison above never ran.
            QCOMPARE(sessions, 1);
        }
    }

    void apiOverride_data() {
        QTest::addColumn<std::optional<QString>>("override");
        QTest::addColumn<QString>("endpoint");  // empty: none
        QTest::newRow("none") << std::optional<QString>() << "";
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  ")) << "";
        // Blanks around the address are trimmed and http is raised to https; the service's file
        // name is then added.
        QTest::newRow("http host")
            << std::optional<QString>(QStringLiteral(" http://demo.example.com "))
            << "https://demo.example.com/service.asmx";
        // The override's own path stays in front of the file name, and its closing slash is not
        // doubled.
        QTest::newRow("path kept") << std::optional<QString>(QStringLiteral("https://h/pos/"))
                                   << "https://h/pos/service.asmx";
        // An address that is neither http nor https gives no override instead of an error, and so
        // does one without a scheme in the next row.
        QTest::newRow("ftp") << std::optional<QString>(QStringLiteral("ftp://h")) << "";
        QTest::newRow("no scheme")
            << std::optional<QString>(QStringLiteral("demo.example.com")) << "";
    }
    void apiOverride() {
        // QFETCH finds the column by the variable's name. C++ reserves "override" only after a
        // member function's declarator, so it may name a variable.
        QFETCH(std::optional<QString>, override);
        QFETCH(QString, endpoint);
        GlobalData::Fields fields;
        fields.apiOverride = override;
        const std::optional<QUrl> url = PosService::_apiOverride(GlobalData(fields));
        // No address is compared as an empty text, which lets a single column hold both kinds of
        // expectation.
        QCOMPARE(url ? url->toString() : QString(), endpoint);
    }

    void expiredSession_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("expired");
        QTest::newRow("marker") << "<Fault>POS_SESSION_EXPIRED</Fault>" << true;
        // The phrase counts wherever it stands in the reply, even in an item's description: the
        // search goes over the whole text and does not look at elements.
        QTest::newRow("capitals in a description")
            << "<Descricao>SESSION EXPIRED promo</Descricao>" << true;
        QTest::newRow("Portuguese with accents")
            << "<faultstring>Sessão Inválida</faultstring>" << true;
        QTest::newRow("capital tilde") << "SESSÃO EXPIRADA" << true;
        QTest::newRow("mixed case") << "<e>SeSsÃo InVáLiDa</e>" << true;
        QTest::newRow("terminada") << "a sessão terminada" << true;
        QTest::newRow("other accents fold") << "sessâo invàlida" << true;
        QTest::newRow("English invalid") << "Session Invalid" << true;
        // The phrase itself holds no markup, so it is found in an escaped payload without decoding
        // it first.
        QTest::newRow("escaped payload") << "&lt;Erro&gt;Sessao expirada&lt;/Erro&gt;" << true;
        QTest::newRow("attribute") << "<r status=\"session expired\"/>" << true;
        // The words must be one space apart. The two rows after this one show that neither a valid
        // session nor the plural is taken for the phrase.
        QTest::newRow("two spaces") << "session  expired" << false;
        QTest::newRow("valid session") << "sessão válida" << false;
        QTest::newRow("plural") << "sessões expiradas" << false;
        // The ç is not skipped: without it the text would read "sessao expirada" and match.
        QTest::newRow("cedilla stays") << "sessçao expirada" << false;
        QTest::newRow("empty") << "" << false;
        // This row and the next two start the phrase at offsets 1, 2 and 3, in different letter
        // case, so a search that steps over several characters at a time cannot miss one.
        QTest::newRow("after one character") << "xSession expired" << true;
        QTest::newRow("after two characters") << "xxsESSION EXPIRED" << true;
        QTest::newRow("after three characters") << "xxxsessao expirada" << true;
        // The reply ends inside the first word, so the comparison must stop at the end of the text
        // and report no match.
        QTest::newRow("cut at the end") << "xxxxxses" << false;
    }
    void expiredSession() {
        QFETCH(QString, reply);
        QFETCH(bool, expired);
        QCOMPARE(PosError::responseHasExpiredSession(reply), expired);
    }
};

// The generated main has a QCoreApplication and needs no display. The moc file is included because
// the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TstPosService)
#include "tst_pos_service.moc"
