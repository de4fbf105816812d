// The addresses offered for mailing a document, gathered from the test back
// office and the device's preferences; the address check and the reply
// search they rest on; remembering an address per VAT number.
#include "client/email_address.h"
#include "client/emails_from_xml_response.h"
#include "documents/pos_email_suggestion_service.h"
#include "foundation/xml_text.h"
#include "platform/memory_preference_store.h"
#include "support/back_office_actions.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"
#include "support/test_certificates.h"

#include <QTest>

namespace {

using Candidates = QList<PosEmailCandidate>;

// The service stores remembered addresses under this prefix plus the normalised VAT number, so "
// PT 123 456 789 " ends up at pos_document_email_by_vat_PT123456789. Tests seed and read the store
// directly through it, so it has to match the service's own key.
const QString kKeyPrefix = QStringLiteral("pos_document_email_by_vat_");

// Only the VAT number matters to the expectations; the id and the customer name are fixed filler.
PosInvoice invoiceFor(const QString& vat) {
    PosInvoice document;
    document.internalId = QStringLiteral("2001");
    document.customer = {QStringLiteral("Cliente"), vat};
    return document;
}

// The result goes in unescaped: markup becomes child elements, while text run through
// xmlPrettyEscape first becomes a string holding XML. The reply tests use both forms.
QString soap(const QString& result) {
    return QStringLiteral(
               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body><MobResponse xmlns=\"urn:pos\"><MobResult>") +
           result + QStringLiteral("</MobResult></MobResponse></soap:Body></soap:Envelope>");
}

// Each string is the raw inner markup of one Table row, so a caller that wants nested escaped XML
// must escape it beforehand.
QString rows(const QStringList& tables) {
    QString out = QStringLiteral("<NewDataSet>");
    for (const QString& table : tables) {
        out += QStringLiteral("<Table>") + table + QStringLiteral("</Table>");
    }
    return out + QStringLiteral("</NewDataSet>");
}

}  // namespace

// Runs the suggestion service against a local back office server and an in-memory preference
// store, both rebuilt before each test. resolve() and remember() drive the service, and asked()
// shows which requests reached the server, so the tests pin the order of the sources as well as
// the addresses. That order is record 0, a search by VAT number, then either the customer's own
// record or, when none is found, the tickets and the device's store. The address check and the
// reply search are called directly, without the server.
class TstPosEmailSuggestions : public QObject {
    Q_OBJECT

  public:
    TstPosEmailSuggestions() { trustTestCa(); }

  private:
    std::unique_ptr<TestBackOfficeServer> m_server;
    // Shared with each service the helpers create, so it is the only thing that carries a
    // remembered address from one call to the next.
    std::shared_ptr<MemoryPreferenceStore> m_preferences;

    // The reference belongs to the current server and must not be kept past cleanup().
    BackOfficeWorld& world() { return m_server->world(); }

    GlobalData session(const QString& user = QStringLiteral("ana")) const {
        GlobalData::Fields fields;
        fields.sessao = QStringLiteral("KEY-1");
        fields.empresa = QStringLiteral("01");
        fields.utilizador = user;
        fields.codigoLingua = QStringLiteral("PT");
        fields.apiOverride = m_server->endpoint().toString();
        return GlobalData(fields);
    }

    // An error is only logged and becomes an empty result, so a test that expects an exception has
    // to call the service itself, as preferenceStoreFailuresRaise does.
    PosEmailSuggestionResult resolve(const QString& vat,
                                     const QString& user = QStringLiteral("ana")) {
        PosEmailSuggestionService service(m_preferences);
        TaskOutcome<PosEmailSuggestionResult> outcome =
            awaitOutcome(service.resolve(session(user), invoiceFor(vat)));
        if (!outcome.error.isEmpty()) {
            qWarning("resolve failed: %s", qPrintable(outcome.error));
        }
        return outcome.value.value_or(PosEmailSuggestionResult{});
    }

    // Gives the error text, which is empty both when the address was stored and when it was
    // ignored; callers check the store to tell the two apart. The wrapping coroutine gives
    // awaitOutcome a bool to hold. It captures by reference, which works because the lambda and
    // the locals live until the whole return expression is done.
    QString remember(const QString& address, const PosEmailSuggestionResult& result) {
        PosEmailSuggestionService service(m_preferences);
        return awaitOutcome([&]() -> QCoro::Task<bool> {
                   auto remembering = service.rememberManualEmail(address, result);
                   co_await remembering;
                   co_return true;
               }())
            .error;
    }

    // The requests the server got, as action, version and query.
    QStringList asked() const {
        // ReadEntity 1.0 carries a record number in the query and 2.0 a VAT number, so "ReadEntity
        // 1.0 1" reads record 1 and "ReadEntity 2.0 501234567" searches for a customer.
        QStringList out;
        for (const RecordedRequest& request : m_server->requests()) {
            out.append(request.element(u"Action") + u' ' + request.element(u"Version") + u' ' +
                       request.query);
        }
        return out;
    }

  private slots:
    // Runs before every test function and every data row. The server must exist before world() is
    // used, and the sample shop must be open before record 0 can be given an address.
    void init() {
        m_server = std::make_unique<TestBackOfficeServer>();
        QVERIFY(m_server->start());
        BackOfficeActions::openSampleShop(*m_server);
        // Appended last on purpose for sameAddressListedOnceWithTheFirstSource, which changes this
        // address through fields.last().
        world().entities[0].fields.append(
            {QStringLiteral("E_Mail"), QStringLiteral("geral@loja.example.com")});
        // This VAT number has a ticket but no customer record, which makes it the one to use for
        // the path through tickets and the store.
        world().tickets.append({.number = QStringLiteral("1500"),
                                .table = QStringLiteral("1"),
                                .closed = true,
                                .vatNumber = QStringLiteral("PT123456789"),
                                .email = QStringLiteral("pt@cliente.example.com")});
        m_preferences = std::make_shared<MemoryPreferenceStore>();
    }

    void cleanup() { m_server.reset(); }

    // The search finds record 1 and the third request reads it, so neither the tickets nor the
    // store is consulted. Were the store read, the failing read would leave resolve() with an
    // empty result. The user's address comes from the session and costs no request.
    void customerWithRecord() {
        m_preferences->failReads = true;  // a found record never asks the device
        const PosEmailSuggestionResult result =
            resolve(QStringLiteral("501234567"), QStringLiteral("ana@loja.example.com"));
        QCOMPARE(result.candidates,
                 (Candidates{{"ana@loja.example.com", "Utilizador"},
                             {"geral@loja.example.com", "Entidade 0"},
                             {"compras@silva.example.com", "Ficha do cliente"}}));
        QVERIFY(result.entityFound);
        QCOMPARE(result.vat, u"501234567");
        QCOMPARE(asked(),
                 (QStringList{"ReadEntity 1.0 0", "ReadEntity 2.0 501234567", "ReadEntity 1.0 1"}));

        // With reads working again, an empty store shows that remembering was skipped because the
        // customer has a record, not because the store failed.
        m_preferences->failReads = false;
        QCOMPARE(remember(QStringLiteral("outro@cliente.example.com"), result), QString());
        QVERIFY(m_preferences->values().isEmpty());
    }

    void customerWithoutRecord() {
        const QString key = kKeyPrefix + QStringLiteral("PT123456789");
        // Of the three entries only the first is offered: the second is not an address, and the
        // third is the ticket's address in other letter case.
        m_preferences->setStringList(
            key, {QStringLiteral("guardado@cliente.example.com"), QStringLiteral("não é endereço"),
                  QStringLiteral("PT@cliente.example.com")});
        const PosEmailSuggestionResult result = resolve(QStringLiteral(" PT 123 456 789 "));
        QCOMPARE(result.vat, u"PT123456789");
        QVERIFY(!result.entityFound);
        QCOMPARE(result.candidates,
                 (Candidates{{"geral@loja.example.com", "Entidade 0"},
                             {"pt@cliente.example.com", "Talões do NIF"},
                             {"guardado@cliente.example.com", "Guardado no POS"}}));
        QCOMPARE(asked(), (QStringList{"ReadEntity 1.0 0", "ReadEntity 2.0 PT123456789",
                                       "POS.Email.Candidates 1.0 PT123456789"}));
        QCOMPARE(m_server->requests().last().element(u"VatNumber"), u"PT123456789");

        // The new address is trimmed and put in front. The older entries keep their order,
        // including the invalid one, because resolving filters what it offers without rewriting
        // the stored list.
        QCOMPARE(remember(QStringLiteral(" novo@cliente.example.com "), result), QString());
        QCOMPARE(m_preferences->getStringList(key),
                 (QStringList{"novo@cliente.example.com", "guardado@cliente.example.com",
                              "não é endereço", "PT@cliente.example.com"}));
    }

    // The final consumer number counts as no VAT number with or without the country prefix, and so
    // does a value without digits. Nothing may be searched for or remembered in these cases, or
    // unrelated customers would share one list.
    void noRealVatAsksOnlyRecordZero_data() {
        QTest::addColumn<QString>("vat");
        QTest::newRow("final consumer") << "999999990";
        QTest::newRow("final consumer with prefix") << "PT 999 999 990";
        QTest::newRow("blank") << "";
        QTest::newRow("letters only") << "PT";
    }

    void noRealVatAsksOnlyRecordZero() {
        QFETCH(QString, vat);
        const PosEmailSuggestionResult result = resolve(vat);
        QCOMPARE(result.candidates, (Candidates{{"geral@loja.example.com", "Entidade 0"}}));
        QVERIFY(!result.entityFound);
        QCOMPARE(asked(), QStringList{"ReadEntity 1.0 0"});
        QCOMPARE(remember(QStringLiteral("novo@cliente.example.com"), result), QString());
        QVERIFY(m_preferences->values().isEmpty());
    }

    // Record 0 gets the customer's address in other letter case. The comparison ignores case and
    // the earlier source wins, spelling included; entityFound stays true although the customer's
    // record adds no candidate.
    void sameAddressListedOnceWithTheFirstSource() {
        world().entities[0].fields.last().second = QStringLiteral("Compras@Silva.example.com");
        const PosEmailSuggestionResult result = resolve(QStringLiteral("501234567"));
        QCOMPARE(result.candidates, (Candidates{{"Compras@Silva.example.com", "Entidade 0"}}));
        QVERIFY(result.entityFound);
    }

    // Spaces and dots are removed before comparing, but a country prefix is kept, so PT501234567
    // does not match 501234567.
    void searchRowsMatchByNormalisedVat_data() {
        QTest::addColumn<QString>("rowVat");
        QTest::addColumn<bool>("found");
        QTest::newRow("spaces") << " 501 234 567 " << true;
        QTest::newRow("dots") << "501.234.567" << true;
        QTest::newRow("country prefix") << "PT501234567" << false;
    }

    // The first queued reply answers the read of record 0, without an address, and the second
    // answers the search. The row for record 7 comes first but has another VAT number, so it must
    // be passed over. Element names match in any letter case, and " 1 " is trimmed to 1.
    void searchRowsMatchByNormalisedVat() {
        QFETCH(QString, rowVat);
        QFETCH(bool, found);
        m_server->enqueue(ScriptedReply::text(soap(rows({"<Entidade>0</Entidade>"}))),
                          QStringLiteral("Mob:ReadEntity"));
        m_server->enqueue(
            ScriptedReply::result(QStringLiteral("Mob"),
                                  rows({QStringLiteral("<entidade>7</entidade><Nome>Outro</Nome>"
                                                       "<NIF>999888777</NIF>"),
                                        QStringLiteral("<ENTIDADE> 1 </ENTIDADE><Nome>Silva</Nome>"
                                                       "<contribuinte>%1</contribuinte>")
                                            .arg(rowVat)})),
            QStringLiteral("Mob:ReadEntity"));
        const PosEmailSuggestionResult result = resolve(QStringLiteral("501234567"));
        QCOMPARE(result.entityFound, found);
        // The third request reveals the branch taken: the matching record, or the tickets when no
        // row matched. value(2) gives an empty string if fewer requests were made, so the
        // comparison fails cleanly.
        QCOMPARE(asked().value(2), found ? QStringLiteral("ReadEntity 1.0 1")
                                         : QStringLiteral("POS.Email.Candidates 1.0 501234567"));
    }

    // A fault, a dropped connection and malformed XML hit the three requests in turn. Each source
    // then adds nothing and the next is still tried, and a failed search counts as no record,
    // which is why the store is read. Three requests in total means none is repeated.
    void failingSourcesGiveNothing() {
        m_server->enqueue(ScriptedReply::fault(QStringLiteral("Falha")),
                          QStringLiteral("Mob:ReadEntity"));
        m_server->enqueue(ScriptedReply::closeConnection(), QStringLiteral("Mob:ReadEntity"));
        m_server->enqueue(ScriptedReply::text(QStringLiteral("<unclosed>")),
                          QStringLiteral("Mob:POS.Email.Candidates"));
        m_preferences->setStringList(kKeyPrefix + QStringLiteral("501234567"),
                                     {QStringLiteral("guardado@cliente.example.com")});
        const PosEmailSuggestionResult result = resolve(QStringLiteral("501234567"));
        QCOMPARE(result.candidates,
                 (Candidates{{"guardado@cliente.example.com", "Guardado no POS"}}));
        QVERIFY(!result.entityFound);
        QCOMPARE(asked().size(), 3);
    }

    // Store failures reach the caller, unlike those of the back office. The VAT number must be one
    // without a record, since otherwise the store is never read.
    void preferenceStoreFailuresRaise() {
        m_preferences->failReads = true;
        PosEmailSuggestionService service(m_preferences);
        QVERIFY(taskThrows<StorageError>(
            service.resolve(session(), invoiceFor(QStringLiteral("PT123456789")))));

        // Remembering merges into the stored list, so reads have to work for the write failure to
        // be the one reported.
        m_preferences->failReads = false;
        m_preferences->failWrites = true;
        PosEmailSuggestionResult result;
        result.vat = QStringLiteral("PT123456789");
        QCOMPARE(remember(QStringLiteral("novo@cliente.example.com"), result),
                 u"Exception: Não foi possível gravar as preferências.");
    }

    void rememberingKeepsTheNewestEight() {
        PosEmailSuggestionResult result;
        result.vat = QStringLiteral("PT123456789");
        const QString key = kKeyPrefix + result.vat;
        for (int i = 1; i <= 8; ++i) {
            QCOMPARE(remember(QStringLiteral("c%1@cliente.example.com").arg(i), result), QString());
        }
        QCOMPARE(m_preferences->getStringList(key).value().first(), u"c8@cliente.example.com");
        // Remembering c3 again in other letter case moves it to the front with the new spelling
        // and removes the old entry, so the list stays at eight.
        QCOMPARE(remember(QStringLiteral("C3@Cliente.example.com"), result), QString());
        QCOMPARE(m_preferences->getStringList(key),
                 (QStringList{"C3@Cliente.example.com", "c8@cliente.example.com",
                              "c7@cliente.example.com", "c6@cliente.example.com",
                              "c5@cliente.example.com", "c4@cliente.example.com",
                              "c2@cliente.example.com", "c1@cliente.example.com"}));
        // A ninth distinct address pushes out the oldest, c1, leaving c2 last.
        QCOMPARE(remember(QStringLiteral("c9@cliente.example.com"), result), QString());
        const QStringList list = m_preferences->getStringList(key).value();
        QCOMPARE(list.size(), 8);
        QCOMPARE(list.first(), u"c9@cliente.example.com");
        QCOMPARE(list.last(), u"c2@cliente.example.com");

        // An invalid address is ignored without an error and leaves the list as it was.
        QCOMPARE(remember(QStringLiteral("not an address"), result), QString());
        QCOMPARE(m_preferences->getStringList(key).value(), list);
    }

    // The domain is held to stricter rules than the local part: at least two labels, none empty,
    // none over 63 characters, no hyphen at either end. The local part may have leading or doubled
    // dots. Whitespace around the address is trimmed, but inside it is refused, so a line break
    // followed by a Bcc header cannot pass as one address.
    void addressValidity_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        const QString local64 = QString(64, u'a');
        const QString label63 = QString(63, u'b');
        // 64 + 1 + 63 + 1 + 63 + 1 + 58 + 3 = 254
        const QString longest = local64 + u'@' + label63 + u'.' + label63 + u'.' +
                                QString(58, u'b') + QStringLiteral(".pt");
        QTest::newRow("254 characters") << longest << true;
        QTest::newRow("255 characters") << u'a' + longest << false;
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("no @") << "ana.x.pt" << false;
        QTest::newRow("one label") << "ana@localhost" << false;
        QTest::newRow("label starting with -") << "ana@-x.pt" << false;
        QTest::newRow("label ending with -") << "ana@x-.pt" << false;
        QTest::newRow("label of 64")
            << QStringLiteral("ana@") + QString(64, u'c') + QStringLiteral(".pt") << false;
        QTest::newRow("two dots in the local part") << "ana..silva@x.pt" << true;
        QTest::newRow("leading dot in the local part") << ".ana@x.pt" << true;
        QTest::newRow("signs in the local part") << "a!#$%&'*+/=?^_`{|}~-@x-y.pt" << true;
        QTest::newRow("trimmed") << "  ana@x.pt\n" << true;
        QTest::newRow("space inside") << "ana silva@x.pt" << false;
        QTest::newRow("line break inside") << "ana@x.pt\r\nBcc: b@y.pt" << false;
        QTest::newRow("accent") << "joão@x.pt" << false;
        QTest::newRow("two @") << "a@b@x.pt" << false;
        QTest::newRow("empty label") << "ana@x..pt" << false;
    }

    void addressValidity() {
        QFETCH(QString, address);
        QTEST(isValidEmailAddress(address), "valid");
    }

    void addressesOfAReply_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("addresses");

        QTest::newRow("ContactEmails with ;, Notes ignored")
            << soap(rows({"<ContactEmails>a@x.pt;b@y.pt</ContactEmails><Notes>n@z.pt</Notes>"
                          "<E_Mail>A@X.pt</E_Mail><SmtpMail>s@x.pt</SmtpMail>"}))
            << QStringList{"a@x.pt", "b@y.pt", "s@x.pt"};
        QTest::newRow("plain text") << "contacto: Geral <geral@loja.pt>, outro@loja.pt."
                                    << QStringList{"geral@loja.pt", "outro@loja.pt"};
        QTest::newRow("separate elements stay apart")
            << "<Emails><E>ana@x.pt</E><E>rui@y.pt</E></Emails>"
            << QStringList{"ana@x.pt", "rui@y.pt"};
        QTest::newRow("joined text before the children")
            << "<Emails>b@y.pt<Email>c@z.pt</Email>a@x.pt</Emails>"
            << QStringList{"b@y.pt", "c@z.pt", "a@x.pt"};
        QTest::newRow("escaped, three levels")
            << soap(xmlPrettyEscape(rows(
                   {xmlPrettyEscape(rows({xmlPrettyEscape(rows({"<Email>fundo@x.pt</Email>"})) +
                                          "<Email>meio@x.pt</Email>"}))})))
            << QStringList{"fundo@x.pt", "meio@x.pt"};
        QTest::newRow("a fourth level is not followed")
            << soap(xmlPrettyEscape(rows({xmlPrettyEscape(rows({xmlPrettyEscape(
                   rows({xmlPrettyEscape(rows({"<Email>fundo@x.pt</Email>"}))}))}))})))
            << QStringList{};
        // The same text belongs to A, B and C alike, yet its address may appear only once.
        QTest::newRow("shared escaped text walked once per element")
            << "<A><B><C>" + xmlPrettyEscape("<Email>x@y.pt</Email>") + "</C></B></A>"
            << QStringList{"x@y.pt"};
        // Neither part parses alone; joined with nothing between them, "Em" and "ail" form the
        // Email element. This is the opposite of the address search, which needs a break between
        // elements.
        QTest::newRow("escaped data set split over elements")
            << "<Result><P>&lt;NewDataSet&gt;&lt;Em</P><P>ail&gt;d@x.pt&lt;/Email&gt;"
               "&lt;/NewDataSet&gt;</P></Result>"
            << QStringList{"d@x.pt"};
        // Nested text that fails to parse is dropped by itself, without losing the addresses of
        // its siblings.
        QTest::newRow("unreadable nested text skipped")
            << "<R><V>&lt;Email&gt;x</V><Email>e@x.pt</Email></R>" << QStringList{"e@x.pt"};
        // At 300 levels the reply is no longer walked as XML; the plain text search still finds
        // the address between the tags.
        QTest::newRow("too deep: searched as text")
            << QStringLiteral("<a>").repeated(300) + "<Email>deep@x.pt</Email>" +
                   QStringLiteral("</a>").repeated(300)
            << QStringList{"deep@x.pt"};
        QTest::newRow("blank") << "" << QStringList{};
    }

    void addressesOfAReply() {
        QFETCH(QString, reply);
        QTEST(emailsFromXmlResponse(reply), "addresses");
    }

    void searchTakesTheAddressFormAtEachPlace() {
        QCOMPARE(findEmailAddresses(u"ana@x.ptrui@y.pt"), QStringList{"ana@x.ptrui"});
        QCOMPARE(findEmailAddresses(u"<a@b.pt>;c@d.pt-"), (QStringList{"a@b.pt", "c@d.pt"}));
        // Normalising drops spaces, dots, hyphens and the non-ASCII letter, but keeps the country
        // prefix.
        QCOMPARE(normalizeVat(QStringLiteral("PT 501.234-567 ç")), u"PT501234567");
    }
};

// Runs on a core application, so the tests need no display. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstPosEmailSuggestions)
#include "tst_pos_email_suggestions.moc"
