// The typed reads over the recording transport: what the fake keeps and
// answers, and one read of each reader family from the request to the records.
#include "client/pos_reads.h"
#include "client/pos_service.h"
#include "client/recording_soap_transport.h"
#include "support/task_outcome.h"

#include <QFile>
#include <QMap>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kMobGet = QStringLiteral("Mob:POS.Get");

// The result is put in as markup, not as text: a caller writes whole Table elements and escapes
// what should stay text, such as &lt;D/&gt; in the mail payload.
QString envelope(const QString& result) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><MobResponse>"
               "<MobResult><NewDataSet>%1</NewDataSet></MobResult></MobResponse></soap:Body>"
               "</soap:Envelope>")
        .arg(result);
}

// Names are relative to fixtures/, subfolder included. A file that cannot be opened gives an empty
// string, which the reader then gets as its reply, so the failure appears in the checks of the
// test.
QString fixture(const QString& name) {
    QFile file(QFINDTESTDATA(QStringLiteral("fixtures/") + name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

GlobalData session() {
    GlobalData::Fields fields;
    fields.sessao = QStringLiteral("KEY-1");
    fields.empresa = QStringLiteral("01");
    fields.utilizador = QStringLiteral("ana");
    return GlobalData(fields);
}

// A row without a Mesa adds an empty string instead of being skipped, so the list has one entry
// per row and a missing field shows at its place.
QStringList tablesOf(const QList<PosFieldMap>& rows) {
    QStringList tables;
    for (const PosFieldMap& row : rows) {
        tables.append(row.value(u"Mesa").value_or(QString()));
    }
    return tables;
}

}  // namespace

// Lets a supplier be a column of a data table, as supplierFieldsAsWritten_data needs.
Q_DECLARE_METATYPE(PosEntitySearchResult)

class TstPosReads : public QObject {
    Q_OBJECT

    std::shared_ptr<RecordingSoapTransport> m_transport;
    // Builds a new reader on each call over the transport of the running test. Replies scripted
    // before the call and requests looked at after it therefore belong to the same transport.
    PosReads reads() const { return PosReads(m_transport); }

  private slots:
    // QTest runs this before each test function and each data row, so no scripted reply carries
    // over and requests() starts empty. The tests that look at requests().first() or count
    // requests rely on it.
    void init() { m_transport = std::make_shared<RecordingSoapTransport>(); }

    void transportKeepsRequestsAndAnswersByRoute() {
        m_transport->script(kMobGet, QStringLiteral("<ok/>"));
        const PosRequest request =
            PosService::getMesasAbertasRequest(session(), QStringLiteral("C-1"));
        // This option is set so that the check on the recorded request below can show that options
        // are kept along with the envelope.
        SoapPostOptions options;
        options.returnBodyOnError = true;
        // Posts to the transport directly, without PosReads, so what is tested here is the fake
        // itself: it answers by route and keeps what it was sent.
        const TaskOutcome<std::optional<QString>> outcome = awaitOutcome(
            m_transport->soapPost(request.soapAction, request.envelope, std::nullopt, options));
        QCOMPARE(outcome.value, std::optional<QString>(QStringLiteral("<ok/>")));

        QCOMPARE(m_transport->requests().size(), 1);
        const RecordingSoapTransport::Request& sent = m_transport->requests().first();
        QCOMPARE(sent.route(), kMobGet);
        QCOMPARE(sent.envelope, request.envelope);
        QVERIFY(sent.options.returnBodyOnError);
        QCOMPARE(m_transport->requestsOn(kMobGet).size(), 1);
        QVERIFY(m_transport->requestsOn(QStringLiteral("Access")).isEmpty());
    }

    void unscriptedRouteFailsByName() {
        // No reply is scripted on purpose. The error names the route, which makes a read that goes
        // to an unexpected one easy to spot, and the request is recorded all the same.
        const TaskOutcome<std::optional<QList<PosFieldMap>>> outcome =
            awaitOutcome(reads().ticketLines(session(), QStringLiteral("7")));
        QCOMPARE(outcome.error, u"Bad state: No reply scripted for Mob:POS.Lines");
        QCOMPARE(m_transport->requests().size(), 1);
    }

    void noReplyIsNothing() {
        // Scripting std::nullopt is not the same as scripting nothing: the route is known and
        // answers without a body, where an unscripted one fails.
        m_transport->script(kMobGet, std::nullopt);
        const TaskOutcome<std::optional<QList<PosFieldMap>>> outcome =
            awaitOutcome(reads().openTables(session()));
        QCOMPARE(outcome.error, QString());
        // Two levels are checked: the outer value says that the read finished, the inner one that
        // it had no records to give. A failed read would carry an error instead.
        QVERIFY(outcome.value.has_value());
        QCOMPARE(*outcome.value, std::nullopt);
    }

    void refusedTableSendsNothing() {
        // The table "mesa 7" is refused before anything is sent. Had it reached the transport, the
        // unscripted route would have failed with "Bad state" and left a recorded request.
        const TaskOutcome<std::optional<QList<PosFieldMap>>> outcome =
            awaitOutcome(reads().ticketLines(session(), QStringLiteral("mesa 7")));
        QVERIFY(outcome.error.startsWith(u"FormatException: "));
        QVERIFY(m_transport->requests().isEmpty());
    }

    void rowsOfTheSalesReads() {
        m_transport->script(QStringLiteral("Mob:POS.Lines"),
                            envelope("<Table><Mesa>7</Mesa><Referencia>CAFE</Referencia></Table>"
                                     "<Table><Mesa>7</Mesa><Referencia>AGUA</Referencia></Table>"));
        const auto lines = awaitOutcome(reads().ticketLines(session(), QStringLiteral("007")));
        QCOMPARE(outcome(lines).size(), 2);
        QCOMPARE(tablesOf(outcome(lines)), QStringList({"7", "7"}));
        // The table was asked for as "007" and goes out as "7": leading zeros are dropped before
        // the envelope is built.
        QVERIFY(m_transport->requests().first().envelope.contains(u"<Table>7</Table>"));
    }

    void historyRows() {
        m_transport->script(kMobGet, envelope("<Table><Talao>88</Talao><Mesa>2</Mesa></Table>"));
        const auto history = awaitOutcome(reads().history(session()));
        // The size is compared first, because a failed comparison ends the test. Otherwise first()
        // could be called on an empty list after a read that gave nothing.
        QCOMPARE(outcome(history).size(), 1);
        QCOMPARE(outcome(history).first().ticket, u"88");
        QCOMPARE(outcome(history).first().table, u"2");
        QVERIFY(m_transport->requests().first().envelope.contains(u"<Version>0.2</Version>"));
    }

    void issuedDocument() {
        m_transport->script(kMobGet, fixture(QStringLiteral("fiscal/fiscal_elements.xml")));
        const auto issued = awaitOutcome(reads().issuedDocument(session(), QStringLiteral("1042")));
        // The one reply is read twice over: its fiscal fields and its two lines come out of the
        // same document.
        QCOMPARE(outcome(issued).fiscal.documentType(), u"FR");
        QCOMPARE(outcome(issued).fiscal.documentId(), u"88231");
        QCOMPARE(outcome(issued).lines.size(), 2);
        QVERIFY(m_transport->requests().first().envelope.contains(u"<Version>2.0</Version>"));
        QVERIFY(m_transport->requests().first().envelope.contains(u"<Query>1042</Query>"));
    }

    // A ticket read whole: its rows; a blank reply is one that cannot be
    // read, not a ticket without lines.
    void wholeTicket() {
        m_transport->script(kMobGet, envelope("<Table><Talao>88</Talao><Mesa>4</Mesa></Table>"));
        const auto ticket = awaitOutcome(reads().wholeTicket(session(), QStringLiteral("88")));
        QCOMPARE(tablesOf(outcome(ticket)), QStringList{"4"});
        QVERIFY(m_transport->requests().first().envelope.contains(u"<Version>1.0</Version>"));
        QVERIFY(m_transport->requests().first().envelope.contains(u"<Query>88</Query>"));

        // Scripting the same route again gives the next read a new reply, so one test can go
        // through several replies in turn.
        m_transport->script(kMobGet, QStringLiteral("  "));
        const auto blank = awaitOutcome(reads().wholeTicket(session(), QStringLiteral("88")));
        QVERIFY(blank.error.startsWith(u"FormatException: "));
    }

    void vatSummary() {
        m_transport->script(QStringLiteral("Mob:Pos.IVA"),
                            fixture(QStringLiteral("fiscal/iva_elements.xml")));
        const auto vat = awaitOutcome(reads().vatSummary(session(), QStringLiteral("1042")));
        QCOMPARE(outcome(vat).size(), 3);
        QCOMPARE(outcome(vat).first().taxa(), u"23");
    }

    void productSearch() {
        m_transport->script(
            QStringLiteral("Mob:POS.ReadProduct"),
            envelope("<Table><Referencia>AGUA</Referencia><Descricao>Água</Descricao>"
                     "<Preco_Venda>1.00</Preco_Venda></Table>"));
        const auto products = awaitOutcome(reads().products(session(), QString(), "ág"));
        QCOMPARE(outcome(products).size(), 1);
        QCOMPARE(outcome(products).first().referencia, u"AGUA");
        QCOMPARE(outcome(products).first().precoVenda, u"1.00");
    }

    void entitySearch() {
        m_transport->script(QStringLiteral("Mob:ReadEntity"),
                            fixture(QStringLiteral("replies/entities.xml")));
        const auto found = awaitOutcome(reads().entities(session(), QStringLiteral("ana")));
        QCOMPARE(outcome(found).size(), 1);
        // These rows stay XML elements, and a field is looked up by its tag, unlike the suppliers
        // below, which come as records with named members.
        QCOMPARE(outcome(found).rows().first().firstChild("Nome").innerText(), u"Ana Lopes");
    }

    void reportRows() {
        m_transport->script(QStringLiteral("Mob:Pos.Report"),
                            fixture(QStringLiteral("replies/report_rows.xml")));
        const auto report = awaitOutcome(reads().report(session(), QStringLiteral("VENDAS")));
        QCOMPARE(outcome(report).size(), 2);
        // A repeated name keeps its place and takes the later text.
        const PosFieldMap& water = outcome(report).at(1).values();
        QCOMPARE(water.value(u"Descricao"), std::optional<QString>(u"Água das Pedras"_qs));
        // Place 0 still belongs to the name's first appearance, while value() above gives the text
        // of its second.
        QCOMPARE(water.at(0).name, u"Descricao");
    }

    void historyDocumentsAndTicket() {
        m_transport->script(kMobGet, fixture(QStringLiteral("replies/history_documents.xml")));
        const auto history = awaitOutcome(reads().history(session()));
        QCOMPARE(outcome(history).size(), 2);
        QCOMPARE(outcome(history).first().customerName, u"Ana Lopes");
        QCOMPARE(outcome(history).at(1).documentType, u"NC");

        m_transport->script(kMobGet, fixture(QStringLiteral("fiscal/fiscal_elements.xml")));
        // This read uses the same fixture and the same Version, 2.0, as issuedDocument, and finds
        // the same document number.
        const auto ticket = awaitOutcome(reads().historyTicket(session(), QStringLiteral("1042")));
        QCOMPARE(outcome(ticket).fiscal.documentId(), u"88231");
        // The history read has already been recorded as the first request, so the ticket's own is
        // the last.
        QVERIFY(m_transport->requests().last().envelope.contains(u"<Version>2.0</Version>"));
    }

    // A fault is no error for this read: it finishes with nothing, as if no reply had come. The
    // open tables and the suppliers fail on the same fixture, so a change to shared fault handling
    // has to keep both behaviours.
    void refusedVatSummaryIsNone() {
        m_transport->script(QStringLiteral("Mob:Pos.IVA"),
                            fixture(QStringLiteral("replies/fault.xml")));
        const auto vat = awaitOutcome(reads().vatSummary(session(), QStringLiteral("1042")));
        QCOMPARE(vat.error, QString());
        QVERIFY(vat.value.has_value());
        QCOMPARE(*vat.value, std::nullopt);
    }

    void suppliersOncePerNumber() {
        m_transport->script(QStringLiteral("Mob:ReadSupplier"),
                            fixture(QStringLiteral("replies/suppliers.xml")));
        const auto suppliers = awaitOutcome(reads().suppliers(session(), QStringLiteral("la")));
        QStringList codes;
        for (const PosEntitySearchResult& supplier : outcome(suppliers)) {
            codes.append(supplier.code);
        }
        // "7" and "007" stay two suppliers, so codes are told apart as text and not by their
        // numeric value. The list is not sorted by code either, or "007" would not come last.
        QCOMPARE(codes, (QStringList{"7", "12", "007"}));
        QCOMPARE(outcome(suppliers).first().name, u"Lacticínios do Vale, S.A.");

        m_transport->script(QStringLiteral("Mob:ReadSupplier"),
                            fixture(QStringLiteral("replies/fault.xml")));
        // The same search that listed suppliers now fails with an error of its own wording, so a
        // fault cannot be mistaken for a search that found nobody.
        const auto refused = awaitOutcome(reads().suppliers(session(), QStringLiteral("la")));
        QCOMPARE(refused.error, u"Exception: Supplier SOAP fault");
    }

    // A supplier's fields read as their whole texts trimmed, however the
    // reply writes them: in pieces, twice, or among blanks beyond ASCII.
    void supplierFieldsAsWritten_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<PosEntitySearchResult>("read");
        // The name arrives as blanks, "Frutas", " & ", "Legumes" and blanks. The pieces are joined
        // first and the whole is trimmed after. Trimming each piece would lose the blanks around
        // the ampersand and give "Frutas&Legumes".
        QTest::newRow("text in pieces")
            << u"<Entidade> 9 </Entidade><Nome>  <![CDATA[Frutas]]> &amp; "
               "<![CDATA[Legumes]]>  </Nome><Contribuinte>501</Contribuinte>"_s
            << PosEntitySearchResult{u"9"_s, u"Frutas & Legumes"_s, u"501"_s};
        // Here each element is trimmed before the two are joined: "Casa " and " Nova" give
        // "CasaNova". Joining first would leave the blanks in the middle. No Contribuinte is sent,
        // so the last member stays empty.
        QTest::newRow("a field twice")
            << u"<Entidade>9</Entidade><Nome>Casa </Nome><Nome> Nova</Nome>"_s
            << PosEntitySearchResult{u"9"_s, u"CasaNova"_s, {}};
        // No-break, em and ideographic spaces are trimmed like the tab and the line feed, so
        // trimming by ASCII blanks alone would fail this row.
        QTest::newRow("blanks beyond ASCII")
            << u"<Entidade>\u00a09\u2003</Entidade><Nome>\u00a0Lda\u3000</Nome>"
               "<Contribuinte>\t501\n</Contribuinte>"_s
            << PosEntitySearchResult{u"9"_s, u"Lda"_s, u"501"_s};
        // The text of the nested element counts as part of the name, and the escaped &lt;i&gt;
        // stays the text "<i>" and is not parsed again: "M" and "<i>" make "M<i>".
        QTest::newRow("escaped, in a child")
            << u"<Entidade>9</Entidade><Nome><b>M</b>&lt;i&gt;</Nome>"_s
            << PosEntitySearchResult{u"9"_s, u"M<i>"_s, {}};
    }
    void supplierFieldsAsWritten() {
        QFETCH(QString, row);
        QFETCH(PosEntitySearchResult, read);
        m_transport->script(
            QStringLiteral("Mob:ReadSupplier"),
            u"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
            "<MobResponse><MobResult><NewDataSet><Table>"_s +
                row +
                u"</Table></NewDataSet></MobResult></MobResponse></soap:Body></soap:Envelope>"_s);
        const auto suppliers = awaitOutcome(reads().suppliers(session(), QStringLiteral("la")));
        // Comparing whole lists also checks that exactly one supplier came out, even where a field
        // appears twice in its row.
        QCOMPARE(outcome(suppliers), QList<PosEntitySearchResult>{read});
    }

    void productReadings() {
        const QString route = QStringLiteral("Mob:POS.ReadProduct");
        m_transport->script(route, fixture(QStringLiteral("replies/stock_pieces.xml")));
        const auto stock = awaitOutcome(reads().stockProducts(session(), QStringLiteral("peça")));
        QCOMPARE(outcome(stock).size(), 6);
        // The stock search is given no entity by its caller, and the request carries 0 in that
        // place.
        QVERIFY(m_transport->requests().last().envelope.contains(u"<Entity>0</Entity>"));

        m_transport->script(route, fixture(QStringLiteral("replies/order_products.xml")));
        const auto order =
            awaitOutcome(reads().orderProducts(session(), QStringLiteral("31"), "café"));
        // Two products are left of the fixture, the same number the order reading gives in the
        // product reader's own test, so this read must be using that reading.
        QCOMPARE(outcome(order).size(), 2);
        QCOMPARE(outcome(order).first().unidade, u"Kg");

        // The stock and order screens take a blank reply for an unreadable one.
        m_transport->script(route, QStringLiteral("  "));
        QVERIFY(!awaitOutcome(reads().stockProducts(session(), "pe")).error.isEmpty());
        QVERIFY(!awaitOutcome(reads().orderProducts(session(), "31", "ca")).error.isEmpty());
        // A scripted reply is not used up: the same blank one that failed the two reads above
        // answers this third read, which takes it for no records and reports no error.
        const auto articles = awaitOutcome(reads().products(session(), QString(), "ca"));
        QCOMPARE(articles.error, QString());
        QCOMPARE(*articles.value, std::nullopt);
    }

    // The reply is well formed and carries no fault element. The text NullReferenceException in
    // the name is enough for the record to be refused as a server error.
    void entityDetailRefusedBySalespersonRule() {
        m_transport->script(
            QStringLiteral("Mob:ReadEntity"),
            envelope("<Table><Entidade>1</Entidade><Nome>NullReferenceException</Nome></Table>"));
        const auto detail = awaitOutcome(reads().entityDetail(session(), QStringLiteral("1")));
        QCOMPARE(detail.error, u"Exception: O servidor devolveu um erro SOAP. exception");
    }

    // The reads of a document's mail: what each yields of a reply, that a
    // blank reply is as good as none, and what the reader refuses.
    void mailReads_data() {
        // The read column picks the call and its route in mailReads. The reply is an optional, so
        // that no reply and a blank one can be separate rows. The result is what the read gave,
        // flattened to text, and stays empty where an error is expected.
        QTest::addColumn<QString>("read");
        QTest::addColumn<std::optional<QString>>("reply");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        const QString payload = envelope(
            "<Table><SmtpHost>smtp.example.com</SmtpHost><SmtpUser>pos</SmtpUser>"
            "<SmtpPassword>s</SmtpPassword><FromEmail>loja@example.com</FromEmail>"
            "<DocumentXml>&lt;D/&gt;</DocumentXml><DocumentLabel>FS A/12</DocumentLabel></Table>");
        // The two rows name their fields differently, Entidade with Contribuinte and Numero with
        // NIF, and both are read. The VAT number is kept as written, blanks included, and the
        // second customer is returned although its number is not the one searched for: the read
        // does not filter.
        const QString customers = envelope(
            "<Table><Entidade>31</Entidade><Contribuinte>PT 501 234 567</Contribuinte></Table>"
            "<Table><Numero>9</Numero><NIF>999999990</NIF></Table>");
        const QString addresses = envelope(
            "<Table><E_Mail>ana@example.com</E_Mail><Notas>rui@example.com</Notas>"
            "<SmtpMail>ANA@example.com; joao@example.com</SmtpMail></Table>");
        const std::optional<QString> none;
        const std::optional<QString> blank(u" \n"_s);
        // Four reads by two replies make eight rows, each expecting "none" and no error, so a read
        // that treated a blank reply as unreadable would fail here.
        for (const char* read :
             {"payload", "entity emails", "entities by VAT", "document emails"}) {
            const QString name = QString::fromLatin1(read);
            QTest::newRow(qPrintable(name + u", no reply"_s))
                << name << none << u"none"_s << QString();
            QTest::newRow(qPrintable(name + u", blank"_s))
                << name << blank << u"none"_s << QString();
        }
        QTest::newRow("payload") << u"payload"_s << std::optional(payload)
                                 << u"smtp.example.com FS A/12"_s << QString();
        // An Erro element fails the read, and its text becomes the message after "Exception: ".
        // The result is left empty because no payload comes out.
        QTest::newRow("payload the server refused")
            << u"payload"_s
            << std::optional(envelope("<Table><Erro>Documento inexistente.</Erro></Table>"))
            << QString() << u"Exception: Documento inexistente."_s;
        QTest::newRow("entity emails") << u"entity emails"_s << std::optional(addresses)
                                       << u"ana@example.com joao@example.com"_s << QString();
        QTest::newRow("document emails") << u"document emails"_s << std::optional(addresses)
                                         << u"ana@example.com joao@example.com"_s << QString();
        QTest::newRow("entities by VAT") << u"entities by VAT"_s << std::optional(customers)
                                         << u"31=PT 501 234 567 9=999999990"_s << QString();
        // The search of a VAT number reads what it finds, a fault's rows
        // being none, as a customer not found.
        QTest::newRow("entities by VAT, a fault")
            << u"entities by VAT"_s << std::optional(fixture(u"replies/fault.xml"_s)) << u""_s
            << QString();
    }
    void mailReads() {
        QFETCH(QString, read);
        QFETCH(std::optional<QString>, reply);
        QFETCH(QString, result);
        QFETCH(QString, error);
        // Two of the reads share Mob:ReadEntity, so the route alone does not say which call is
        // meant. The branches below go by the read's name, and a new name needs an entry here as
        // well as a row.
        const QMap<QString, QString> routes = {
            {u"payload"_s, u"Mob:ReadDocumentEmailPayload"_s},
            {u"entity emails"_s, u"Mob:ReadEntity"_s},
            {u"entities by VAT"_s, u"Mob:ReadEntity"_s},
            {u"document emails"_s, u"Mob:POS.Email.Candidates"_s}};
        m_transport->script(routes.value(read), reply);
        // What the read gave, as text: "none" for nothing.
        QString got;
        QString failed;
        if (read == u"payload") {
            const auto outcome =
                awaitOutcome(reads().documentEmailPayload(session(), u"42"_s, u"EN"_s));
            failed = outcome.error;
            // A failed read has no outer value, so got stays empty, as the error rows expect. A
            // finished read without a payload has the outer value but an empty inner one, and
            // becomes "none".
            if (outcome.value) {
                got = *outcome.value
                          ? (*outcome.value)->smtpHost + u' ' + (*outcome.value)->documentLabel
                          : u"none"_s;
            }
            // The language is checked on each payload row, the refused and blank ones included,
            // since the request goes out before the reply is known.
            QVERIFY(m_transport->requests().first().envelope.contains(
                u"<Codigo_Lingua>EN</Codigo_Lingua>"));
        } else if (read == u"entities by VAT") {
            const auto outcome = awaitOutcome(reads().entitiesByVat(session(), u"501234567"_s));
            failed = outcome.error;
            if (outcome.value) {
                QStringList found;
                // A read that gave nothing is replaced by one entity whose code is "none". An
                // empty list is left as it is and joins to empty text, which keeps the fault row,
                // where nobody was found, apart from the rows without a reply.
                for (const PosEntitySearchResult& entity :
                     outcome.value->value_or(QList<PosEntitySearchResult>{{.code = u"none"_s}})) {
                    found.append(entity.code == u"none" ? entity.code
                                                        : entity.code + u'=' + entity.vatNumber);
                }
                got = found.join(u' ');
            }
        } else {
            // Both calls yield a list of addresses, so they share one branch and differ in the
            // route they take.
            const auto outcome = awaitOutcome(
                read == u"entity emails" ? reads().entityEmails(session(), u"31"_s)
                                         : reads().documentEmails(session(), u"501234567"_s));
            failed = outcome.error;
            if (outcome.value) {
                got = outcome.value->value_or(QStringList{u"none"_s}).join(u' ');
            }
        }
        // The error is compared before the result, so a read that failed unexpectedly shows its
        // message and not just an empty text.
        QCOMPARE(failed, error);
        QCOMPARE(got, result);
        // Exactly one request is expected whatever the reply was: a blank, missing or refused
        // answer must not lead to a second attempt.
        QCOMPARE(m_transport->requestsOn(routes.value(read)).size(), 1);
    }

    void faultFailsTheRead() {
        m_transport->script(kMobGet, fixture(QStringLiteral("replies/fault.xml")));
        const auto tables = awaitOutcome(reads().openTables(session()));
        // The prefix alone is checked, which leaves the rest of the message free to change.
        QVERIFY(tables.error.startsWith(u"Bad state: "));
    }

  private:
    // The records of a read that gave some, failing the test otherwise.
    template <typename T>
    static T outcome(const TaskOutcome<std::optional<T>>& read) {
        // Three cases end here: the read failed, it did not finish with a value, or it finished
        // with nothing. QVERIFY cannot be used, because its bare return does not compile in a
        // function that returns a value. The warning keeps the reason, and the empty T goes on to
        // the caller's comparison.
        if (!read.error.isEmpty() || !read.value || !*read.value) {
            qWarning("no records: %s", qPrintable(read.error));
            return T();
        }
        // The first dereference opens the task's value, the second the optional that the read
        // itself returned.
        return **read.value;
    }
};

// Runs on a QCoreApplication, so the test needs no display. The event loop is still there for the
// awaited tasks.
QTEST_GUILESS_MAIN(TstPosReads)
#include "tst_pos_reads.moc"
