// The Access envelope, the reading of its reply and the sign-in's rules, without a network.
#include "client/access_request.h"
#include "foundation/pos_exception.h"
#include "settings/build_settings.h"
#include "shell/login_rules.h"

#include <QTest>

namespace {

// A reply as the back office sends it: the session data of the user inside the
// operation's result, after any list of companies.
QString accessReply(const QString& inside) {
    // The argument goes in as raw markup: a caller must escape its own text, as "Ana &amp;amp;
    // Rui" does, and unbalanced tags in it would make the whole reply unreadable.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body><AccessResponse xmlns=\"urn:pos/\"><AccessResult>%1"
               "</AccessResult></AccessResponse></soap:Body></soap:Envelope>")
        .arg(inside);
}

// Joins each company as code|name|header in the order the session holds them, so one string
// comparison checks order, trimming and duplicates together. Missing parts stay visible as empty
// slots: a company with just a code reads "C3||".
QString companyCodes(const GlobalData& session) {
    QStringList codes;
    for (const AccessibleCompany& company : session.companies()) {
        codes.append(company.empresa + QLatin1Char('|') + company.descricao + QLatin1Char('|') +
                     company.cabecalho);
    }
    return codes.join(QStringLiteral(", "));
}

// Builds a configuration with one active server, in which the printer address is the one thing a
// caller can leave out. That makes it the deciding input for configurationAfterLogin.
AppConfig config(const QString& server, std::optional<QString> printerMac) {
    AppConfig::Fields fields;
    fields.apiConfigurations = {
        ApiConfiguration(QStringLiteral("api_1"), QStringLiteral("Loja"), server, true)};
    fields.activeApiId = QStringLiteral("api_1");
    fields.server = server;
    fields.bluetoothPrinterMac = std::move(printerMac);
    return AppConfig(fields);
}

}  // namespace

class TstLoginAccess : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before every test function and every data row. The settings are one shared
    // instance, so a test may change them freely, as demoLoginFollowsTheBuild does, without
    // touching the next.
    void init() {
        // Assigning a fresh value first returns the fields not named below to their defaults as
        // well.
        BuildSettings::instance() = BuildSettings{};
        BuildSettings& build = BuildSettings::instance();
        build.serviceNamespaceUri = QStringLiteral("urn:pos/");
        build.demoUser = QStringLiteral("Test");
        build.demoPassword = QStringLiteral("kwol");
        // Given as plain http and with no path, while the demoEndpoint rows expect https and
        // "/service.asmx" on the same host. The value therefore checks both changes at once.
        build.demoEndpoint = QStringLiteral("http://demo.example.com");
        // This one already has a path ending in a slash, which must survive: "service.asmx" is
        // added after "/api/" and does not replace it.
        build.siblingDemoEndpoint = QStringLiteral("https://irmao.example.com/api/");
    }

    void cleanupTestCase() { BuildSettings::instance() = BuildSettings{}; }

    void envelopeEscapesEveryValue() {
        QCOMPARE(AccessRequest::soapAction(), u"urn:pos/Access");
        // The password holds all five characters that XML reserves. The ampersand must be escaped
        // once and not again within the other entities, or "&lt;" would come out as "&amp;lt;".
        const QString envelope = AccessRequest::envelope(
            QStringLiteral("ana@loja.pt"), QStringLiteral("a&b<c>d\"e'f"), QStringLiteral("<ip>"));
        // The whole text is compared, so the order of the elements, the indentation and the final
        // line break are fixed too. A change of layout in the envelope has to be made here as
        // well.
        QCOMPARE(envelope,
                 QStringLiteral(
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
                     "               xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
                     "               xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
                     "  <soap:Body>\n"
                     "    <Access xmlns=\"urn:pos/\">\n"
                     "      <Username>ana@loja.pt</Username>\n"
                     "      <Password>a&amp;b&lt;c&gt;d&quot;e&apos;f</Password>\n"
                     "      <IP>&lt;ip&gt;</IP>\n"
                     "      <Programa>POS</Programa>\n"
                     "    </Access>\n"
                     "  </soap:Body>\n"
                     "</soap:Envelope>\n"));
        // A value that tries to close its element stays text.
        const QString hostile = AccessRequest::envelope(
            QStringLiteral("x</Username><Programa>ADMIN</Programa><Username>"), QStringLiteral("p"),
            QStringLiteral("i"));
        // The one match is the envelope's own element holding POS. The injected tag has become
        // "&lt;Programa&gt;" and no longer matches the search.
        QCOMPARE(hostile.count(QStringLiteral("<Programa>")), 1);
    }

    // One reply with every field filled shows which values are taken as they stand and which are
    // trimmed or looked up under a second name. Single fields are kept raw, whereas the header and
    // the company entry are trimmed.
    void replyFillsTheSession() {
        const GlobalData session = AccessRequest::readReply(
            accessReply(QStringLiteral(
                "<Dados><Empresa> 7 </Empresa><Sessao>K-1</Sessao><Codigo_Lingua>PT</Codigo_Lingua>"
                "<Lingua>Português</Lingua><UserID>42</UserID><Pais>PT</Pais>"
                "<Utilizador>Ana &amp; Rui</Utilizador><Tela>2</Tela><Nivel> 3 </Nivel>"
                "<Descricao> Café Central </Descricao><Caminho>https://h/pos</Caminho>"
                "<Tela1>9</Tela1><Cabecalho>  </Cabecalho>"
                "<UE.Empresa.Cabecalho> Rua 1 </UE.Empresa.Cabecalho>"
                "<POS> </POS><Tpv>Sim</Tpv><vendeddor>s</vendeddor><Stock>1</Stock></Dados>")),
            QStringLiteral("https://demo.example.com/service.asmx"));
        // The session keeps the blanks around the code, but the company entry made from the same
        // element, checked last, has "7".
        QCOMPARE(session.empresa(), u" 7 ");
        QCOMPARE(session.sessao(), u"K-1");
        QCOMPARE(session.codigoLingua(), u"PT");
        QCOMPARE(session.lingua(), u"Português");
        QCOMPARE(session.userId(), u"42");
        QCOMPARE(session.pais(), u"PT");
        QCOMPARE(session.utilizador(), u"Ana & Rui");
        QCOMPARE(session.tela(), u"2");
        QCOMPARE(session.nivel(), u" 3 ");
        QCOMPARE(session.description(), u" Café Central ");
        QCOMPARE(session.caminho(), u"https://h/pos");
        QCOMPARE(session.tela1(), u"9");
        // A blank header element gives way to the next name that has text.
        QCOMPARE(session.header(), u"Rua 1");
        // The POS element holds a blank, so the value comes from Tpv, much as the header moved on
        // to its next name.
        QCOMPARE(session.pos(), u"Sim");
        // The reply spells this element "vendeddor", and that spelling is the one the reader has
        // to accept here. Correcting it in the reply would test something else.
        QCOMPARE(session.vendedor(), u"s");
        QCOMPARE(session.stock(), u"1");
        // The endpoint is not part of the reply. It is the second argument of readReply, carried
        // into the session unchanged.
        QCOMPARE(session.apiOverride(), u"https://demo.example.com/service.asmx");
        // The reply has no list of companies, so the sole entry is the login company, built from
        // Empresa, Descricao and the header found above.
        QCOMPARE(companyCodes(session), u"7|Café Central|Rua 1");
    }

    void elementNamesAreExactAndFirstWins() {
        // The lower-case "userid" comes first and must be passed over, since session fields match
        // by exact case. The next one matches although it is nested two levels down, and the later
        // "second" must not overwrite it.
        const GlobalData session = AccessRequest::readReply(
            accessReply(QStringLiteral("<a><b><userid>no</userid><UserID>first</UserID></b></a>"
                                       "<UserID>second</UserID><x:Sessao xmlns:x=\"urn:x\">"
                                       " </x:Sessao>")),
            std::nullopt);
        QCOMPARE(session.userId(), u"first");
        // Text of blanks alone is not kept by the XML layer: no session key.
        QCOMPARE(session.sessao(), u"");
        // An element that is absent gives an empty string, not an error.
        QCOMPARE(session.empresa(), u"");
        QCOMPARE(session.apiOverride(), std::nullopt);
        // Without a company code there is nothing to list, so no entry with an empty code appears.
        QVERIFY(session.companies().isEmpty());
    }

    // Each row pairs the markup inside the result with the text companyCodes should give for it.
    // The rows cover the order of the entries, duplicate codes and the choice among alternative
    // element names.
    void companies_data() {
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QString>("companies");

        // The login company's own fields, outside any list. Its header contains a comma and a
        // blank, so "Sede, Lda." in an expected text is one header and not two companies.
        const QString login = QStringLiteral(
            "<Acesso><Empresa>A1</Empresa><Descricao>Sede</Descricao>"
            "<Cabecalho>Sede, Lda.</Cabecalho></Acesso>");
        // " B2 " is trimmed, C3 has neither name nor header and keeps both slots empty, and A1
        // follows because its fields come after the list.
        QTest::newRow("listed first, login company last")
            << QStringLiteral(
                   "<Lista><Item><EMPRESA> B2 </EMPRESA><NOME>Filial</NOME>"
                   "<CABECALHO>Rua B</CABECALHO></Item><Item><EMPRESA>C3</EMPRESA>"
                   "</Item></Lista>") +
                   login
            << "B2|Filial|Rua B, C3||, A1|Sede|Sede, Lda.";
        // Codes are compared without regard to case, and the first entry found is kept whole. "a1"
        // therefore stays with the name "Outra" and an empty header, and nothing is merged in from
        // the later A1.
        QTest::newRow("login company listed again in another case")
            << QStringLiteral(
                   "<Lista><Item><empresa>a1</empresa><nome>Outra</nome></Item>"
                   "</Lista>") +
                   login
            << "a1|Outra|";
        // In the first item Empresa_Nome stands before DESCRICAO, so the name is N, and the blank
        // EMPRESA gives way to "Z". The second item repeats Z as "z" and is dropped, the third has
        // a blank code and is dropped, and Y takes its header from a third spelling.
        QTest::newRow("duplicates, blank codes and the first child of any name")
            << QStringLiteral(
                   "<Lista><Item><Empresa_Nome>N</Empresa_Nome><DESCRICAO>D</DESCRICAO>"
                   "<EMPRESA>  </EMPRESA><empresa>Z</empresa></Item><Item>"
                   "<EMPRESA>z</EMPRESA><NOME>dup</NOME></Item><Item><EMPRESA> </EMPRESA>"
                   "</Item><Item><EMPRESA>Y</EMPRESA><ue_empresa_cabecalho>H</"
                   "ue_empresa_cabecalho></Item></Lista>") +
                   login
            << "Z|N|, Y||H, A1|Sede|Sede, Lda.";
        // The same parts as in the first row but in the opposite order: the position of the login
        // company follows the document and is not fixed at the end.
        QTest::newRow("session fields first: the login company opens the list")
            << login + QStringLiteral("<Lista><Item><EMPRESA>B2</EMPRESA></Item></Lista>")
            << "A1|Sede|Sede, Lda., B2||";
    }

    void companies() {
        QFETCH(QString, inside);
        QFETCH(QString, companies);
        QCOMPARE(companyCodes(AccessRequest::readReply(accessReply(inside), std::nullopt)),
                 companies);
    }

    // Three of these fail as XML. The last one is well formed, with 400 nested elements opened and
    // closed, and must be refused for its depth alone.
    void unreadableReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::newRow("not XML") << QStringLiteral("Service Unavailable");
        QTest::newRow("empty") << QString();
        QTest::newRow("unclosed") << QStringLiteral("<AccessResult><UserID>1</UserID>");
        QTest::newRow("too deep") << QStringLiteral("<a>").repeated(400) + QStringLiteral("x") +
                                         QStringLiteral("</a>").repeated(400);
    }

    void unreadableReplies() {
        QFETCH(QString, reply);
        // The type matters as much as the failure: an exception that is not a FormatException
        // fails the row.
        QVERIFY_THROWS_EXCEPTION(FormatException, AccessRequest::readReply(reply, std::nullopt));
    }

    // The two halves of the pair follow different rules. The user is compared trimmed and without
    // regard to case, the password character by character, so "kwol " with a trailing blank is not
    // the demo password.
    void demoLogin_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("demo");
        QTest::newRow("as built") << "Test"
                                  << "kwol" << true;
        QTest::newRow("user in capitals with blanks") << "  TEST "
                                                      << "kwol" << true;
        QTest::newRow("password in another case") << "Test"
                                                  << "KWOL" << false;
        QTest::newRow("password with a blank") << "Test"
                                               << "kwol " << false;
        QTest::newRow("another user") << "Tester"
                                      << "kwol" << false;
    }

    void demoLogin() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, demo);
        QCOMPARE(isDemoLogin(user, password), demo);
        // Whether to remember a pair is the exact opposite of whether it is the demo pair, so demo
        // credentials are not stored and any near miss is treated as a real user.
        QCOMPARE(shouldPersistLoginCredentials(user, password), !demo);
    }

    // Replaces the pair that init set, to show that the rule reads the settings at each call. The
    // former pair must stop matching, and "demo" must match "Demo".
    void demoLoginFollowsTheBuild() {
        BuildSettings::instance().demoUser = QStringLiteral("Demo");
        BuildSettings::instance().demoPassword = QStringLiteral("s3gredo");
        QVERIFY(!isDemoLogin(QStringLiteral("Test"), QStringLiteral("kwol")));
        QVERIFY(isDemoLogin(QStringLiteral("demo"), QStringLiteral("s3gredo")));
    }

    void demoEndpoint_data() {
        QTest::addColumn<QString>("user");
        // An optional keeps "the device gives no country" apart from a country text, and in the
        // last column "no override" apart from an address.
        QTest::addColumn<std::optional<QString>>("device");
        QTest::addColumn<TestCountry>("country");
        QTest::addColumn<std::optional<QString>>("endpoint");

        const std::optional<QString> maker(QStringLiteral("https://demo.example.com/service.asmx"));
        const std::optional<QString> sibling(
            QStringLiteral("https://irmao.example.com/api/service.asmx"));
        QTest::newRow("automatic, device PT")
            << "Test" << std::optional<QString>("PT") << TestCountry::automatic << maker;
        // The device country is trimmed and compared without regard to case, so " br " counts as
        // BR. The user is in lower case here as well.
        QTest::newRow("automatic, device br with blanks")
            << "test" << std::optional<QString>(" br ") << TestCountry::automatic << sibling;
        // Without a device country the automatic choice falls back to the same endpoint as for
        // Portugal.
        QTest::newRow("automatic, no device country")
            << "Test" << std::optional<QString>() << TestCountry::automatic << maker;
        // In this row and the next the chosen country contradicts the device, and the choice wins.
        QTest::newRow("portugal on a Brazilian device")
            << "Test" << std::optional<QString>("BR") << TestCountry::portugal << maker;
        QTest::newRow("brazil on a Portuguese device")
            << "Test" << std::optional<QString>("PT") << TestCountry::brazil << sibling;
        // Device and choice both point to Brazil, and the password passed by the test is the right
        // one. The user alone is enough to give no override.
        QTest::newRow("not the demo user") << "ana" << std::optional<QString>("BR")
                                           << TestCountry::brazil << std::optional<QString>();
    }

    void demoEndpoint() {
        QFETCH(QString, user);
        QFETCH(std::optional<QString>, device);
        QFETCH(TestCountry, country);
        QFETCH(std::optional<QString>, endpoint);
        const std::optional<QUrl> uri =
            demoApiOverrideUri(user, QStringLiteral("kwol"), device, country);
        // An absent address must stay absent for the comparison. Turning it into an empty string
        // would hide the difference between no override and an empty one.
        QCOMPARE(uri ? std::optional(uri->toString()) : std::nullopt, endpoint);
    }

    // The device is consulted for automatic alone. There just the code BR leads to Brazil: "BRA"
    // is no match and falls back to Portugal.
    void resolvedCountry() {
        QCOMPARE(resolveTestCountry(TestCountry::automatic, QStringLiteral("BR")),
                 TestCountry::brazil);
        QCOMPARE(resolveTestCountry(TestCountry::automatic, QStringLiteral("BRA")),
                 TestCountry::portugal);
        QCOMPARE(resolveTestCountry(TestCountry::portugal, QStringLiteral("BR")),
                 TestCountry::portugal);
        QCOMPARE(resolveTestCountry(TestCountry::brazil, std::nullopt), TestCountry::brazil);
    }

    // The settings open when there is no configuration or when it lacks the printer address. The
    // server is the same in both configurations, so the address alone turns the answer.
    void configurationAfterLogin() {
        QVERIFY(shouldOpenConfigurationAfterLogin(std::nullopt));
        QVERIFY(shouldOpenConfigurationAfterLogin(config(QStringLiteral("loja.pt"), std::nullopt)));
        QVERIFY(!shouldOpenConfigurationAfterLogin(
            config(QStringLiteral("loja.pt"), QStringLiteral("00:11:22:33:44:55"))));
    }
};

// Starts without a GUI application, which is enough because nothing here creates a widget. The moc
// include after it is needed because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TstLoginAccess)
#include "tst_login_access.moc"
