// The test back office answering the server actions from its world, read back
// with the client's own readers: a sale from the first line to the issued
// document, the salesperson's and the stock screen's work, and the register.
#include "client/classic_pos_repository.h"
#include "client/entity_search_rows.h"
#include "client/pos_fiscal_parser.h"
#include "client/pos_iva_parser.h"
#include "client/pos_product_reader.h"
#include "client/pos_service.h"
#include "client/pos_soap_rows.h"
#include "client/pos_sx_entity_service.h"
#include "foundation/pos_exception.h"
#include "support/back_office_actions.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"

#include <QTest>

#include <functional>

namespace {

// The reply of one action, or an empty text when none came.
QString replyOf(QCoro::Task<std::optional<QString>> action) {
    // The task is moved in because a coroutine task has a single owner. An absent reply becomes an
    // empty text, so the callers' checks for a value or for OK fail on it without a separate test.
    return POS_AWAIT(std::move(action)).value_or(QString());
}

// An absent column and an empty one read the same here, so a comparison proves that the column is
// there only when the expected text is not empty.
QString valueOf(const PosFieldMap& row, QStringView name) {
    return row.value(name).value_or(QString());
}

// The XML counterpart of valueOf for rows kept as elements: no such child gives an empty text, and
// white space around the value is dropped.
QString childText(const XmlElement& row, std::string_view name) {
    const XmlElement child = row.firstChild(name);
    return child ? child.innerText().trimmed() : QString();
}

// The quantity is positive for both commands, since the command alone says whether units are added
// (I) or taken off (E). The table is sent as "02" while the sale reads it back as "2", so the
// server has to treat both spellings as one table.
PosLineChange line(const QString& command, const QString& reference, int quantity) {
    return {.command = command,
            .table = QStringLiteral("02"),
            .quantity = quantity,
            .reference = reference,
            .version = QStringLiteral("1.0")};
}

using Action = std::function<QCoro::Task<std::optional<QString>>(GlobalData)>;

}  // namespace

// QTest can carry an Action in a data column only as a registered meta type, and the macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

class TstBackOfficeActions : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;

    GlobalData session() const { return m_office->session(); }

    // Gives the server's live state, so a test can check what an action stored and not just what
    // its reply says.
    BackOfficeWorld& world() { return m_office->server().world(); }

  private slots:
    // QTest runs this before each test function and each data row, so all of them start from a
    // newly opened sample shop. The fixed expectations rest on that: document number 1, a history
    // of one, a stock of 48.
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        QVERIFY(m_office->server().start());
        BackOfficeActions::openSampleShop(m_office->server());
    }
    // Runs after a failed test too, so the old server is gone before the next init starts another.
    void cleanup() { m_office.reset(); }

    // The steps build on each other: the lines open the ticket, its number is read back, the
    // payment is recorded against it, and the close turns it into a document that the fiscal, VAT,
    // history, report and mail reads then look up by the same ticket or customer.
    void saleFromFirstLineToIssuedDocument() {
        const GlobalData s = session();
        const QList<PosFieldMap> config =
            ClassicPosRepository::rows(replyOf(PosService::dazUzaConfig(s)));
        // value(0) yields an empty map when the list has no rows, so an empty reply fails the
        // comparison and does not index out of range.
        QCOMPARE(valueOf(config.value(0), u"Tipo_Documento"), QStringLiteral("FS"));
        QCOMPARE(ClassicPosRepository::rows(replyOf(PosService::dazUzaTables(s))).size(), 3);

        // The order matters, because an article can be eliminated only once it is on the ticket.
        // Two coffees less one leave one, the water goes from one to none, and the toast stays:
        // 0.80 + 3.50 = 4.30.
        for (const auto& change :
             {line("I", "CAFE", 2), line("I", "TOSTA", 1), line("I", "AGUA", 1),
              line("E", "CAFE", 1), line("E", "AGUA", 1)}) {
            const QList<PosFieldMap> confirmation =
                ClassicPosRepository::rows(replyOf(PosService::insertPOS(s, change)));
            QCOMPARE(valueOf(confirmation.value(0), u"Status"), QStringLiteral("OK"));
        }

        const QList<PosFieldMap> open =
            ClassicPosRepository::rows(replyOf(PosService::getMesaTalao(s, "2", false)));
        // A failed QCOMPARE leaves the test function, which makes the open[0] reads below valid.
        QCOMPARE(open.size(), 1);
        // The ticket number is taken from the reply and not assumed, and every later step on this
        // sale uses it.
        const QString ticket = valueOf(open[0], u"Talao");
        QVERIFY(!ticket.isEmpty());
        QCOMPARE(valueOf(open[0], u"Mesa"), QStringLiteral("2"));
        QCOMPARE(valueOf(open[0], u"Tipo_Documento"), QStringLiteral("FS"));
        QCOMPARE(valueOf(open[0], u"Fechado"), QStringLiteral("0"));
        QCOMPARE(valueOf(open[0], u"Total"), QStringLiteral("4.30"));

        const QList<PosFieldMap> lines =
            ClassicPosRepository::rows(replyOf(PosService::getTalaoCompleto(s, ticket)));
        // Two lines and not three: a line whose quantity falls to zero disappears from the ticket.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(valueOf(lines[0], u"Referencia"), QStringLiteral("CAFE"));
        QCOMPARE(valueOf(lines[0], u"Quantidade"), QStringLiteral("1"));
        QCOMPARE(valueOf(lines[0], u"Valor_Linha_Total"), QStringLiteral("0.80"));
        QCOMPARE(valueOf(lines[1], u"Descricao"), QStringLiteral("Tosta mista"));
        QCOMPARE(ClassicPosRepository::rows(replyOf(PosService::getMesaLinhas(s, "2"))).size(), 2);

        // The brackets around OK match an element whose whole text is OK, so a longer message that
        // merely contains those letters does not pass.
        QVERIFY(replyOf(PosService::posVat(s, "2", "501234567")).contains(u">OK<"));
        // Payments are cleared before the one of 4.30 is added, so that it is the only one on the
        // ticket when it closes.
        QVERIFY(replyOf(PosService::clearTalaoPaymentsPOS(s, ticket)).contains(u">OK<"));
        QVERIFY(
            replyOf(PosService::addTalaoPaymentPOS(
                        s,
                        {QStringLiteral("NU"), QStringLiteral("Numerário"), QStringLiteral("4.30")},
                        ticket))
                .contains(u">OK<"));
        // The close may change the document type: the ticket was open as FS and is issued as FR.
        // The amount sent is 0, yet the document total stays 4.30 as the lines give it. The
        // ampersand in the name checks escaping on the way in and out.
        const QString closed = replyOf(
            PosService::closePOS(s, {.ticket = ticket,
                                     .docType = QStringLiteral("FR"),
                                     .series = QStringLiteral("A"),
                                     .paymentType = QStringLiteral("NU"),
                                     .amount = QStringLiteral("0"),
                                     .vatNumber = QStringLiteral("501234567"),
                                     .name = QStringLiteral("Silva & Filhos, Lda"),
                                     .email = QStringLiteral("compras@silva.example.com")}));
        QCOMPARE(valueOf(ClassicPosRepository::rows(closed).value(0), u"Numero_Documento"),
                 QStringLiteral("1"));
        // Closing frees the table, so a search for its open ticket finds no row, while the ticket
        // itself can still be read by number.
        QVERIFY(
            ClassicPosRepository::rows(replyOf(PosService::getMesaTalao(s, "2", false))).isEmpty());

        // The closed ticket is asked for in version 2.0, whose reply is what the fiscal parser
        // reads here; the open one above was read with the default version.
        const PosFiscalData fiscal =
            PosFiscalParser::parse(replyOf(PosService::getTalaoCompleto(s, ticket, "2.0")));
        QVERIFY(fiscal.hasFiscalIdentity());
        QCOMPARE(fiscal.number(), QStringLiteral("1"));
        QCOMPARE(fiscal.documentType(), QStringLiteral("FR"));
        QCOMPARE(fiscal.total(), QStringLiteral("4.30"));
        QCOMPARE(fiscal.customerVat(), QStringLiteral("501234567"));
        QCOMPARE(fiscal.customerName(), QStringLiteral("Silva & Filhos, Lda"));

        // Prices include the tax, so the base is worked back from the total: 4.30 / 1.23 = 3.50
        // rounded, and 4.30 - 3.50 = 0.80 is tax. Both lines share the rate, hence one row. That
        // these equal the two article prices is a coincidence.
        const QList<PosIvaSummary> vat =
            PosIvaParser::parse(replyOf(PosService::getIvaResumo(s, ticket)));
        QCOMPARE(vat.size(), 1);
        QCOMPARE(vat[0].taxa(), QStringLiteral("23"));
        QCOMPARE(vat[0].incidencia(), QStringLiteral("3.50"));
        QCOMPARE(vat[0].valor(), QStringLiteral("0.80"));

        const QList<PosFieldMap> history =
            readPosSoapRows(replyOf(PosService::getHistoricoUltimos50(s)));
        QCOMPARE(history.size(), 1);
        QCOMPARE(valueOf(history[0], u"Talao"), ticket);
        QCOMPARE(valueOf(history[0], u"Numero_Documento"), QStringLiteral("1"));

        // The report counts what was finally sold: the coffee shows 0.80 for the one unit left,
        // and the eliminated water has no row.
        const QList<PosFieldMap> byProduct =
            ClassicPosRepository::rows(replyOf(PosService::dazUzaReport(s, "4")));
        QCOMPARE(byProduct.size(), 2);
        QCOMPARE(valueOf(byProduct[0], u"Referencia"), QStringLiteral("CAFE"));
        QCOMPARE(valueOf(byProduct[0], u"Total"), QStringLiteral("0.80"));

        const QList<PosFieldMap> mail =
            ClassicPosRepository::rows(replyOf(PosService::getDocumentEmailPayload(s, ticket, "")));
        // The label joins the type and series given at the close with the number it was assigned:
        // FR, A and 1.
        QCOMPARE(valueOf(mail.value(0), u"DocumentLabel"), QStringLiteral("FR A/1"));
        QCOMPARE(valueOf(mail.value(0), u"SmtpHost"), world().mail.host);
        QVERIFY(replyOf(PosService::searchDocumentEmailsByVat(s, "501234567"))
                    .contains(u"compras@silva.example.com"));
    }

    // A refusal reaches the caller as a fault, which the readers report.
    void refusalsAreFaults_data() {
        // The rows hold functions and not replies, because QTest builds the table before init has
        // created a server. Each action gets its session when its row runs.
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("reason");
        QTest::newRow("close of an unknown ticket") << Action([](GlobalData s) {
            return PosService::closePOS(s, {.ticket = "999",
                                            .docType = "FS",
                                            .series = "A",
                                            .paymentType = "NU",
                                            .amount = "1",
                                            .vatNumber = ""});
        }) << QStringLiteral("Talão inexistente ou já fechado.");
        // No line was inserted in this newly opened shop, so there is nothing to take the coffee
        // from, and the refusal names the article.
        QTest::newRow("eliminating an article not on the ticket")
            << Action([](GlobalData s) { return PosService::insertPOS(s, line("E", "CAFE", 1)); })
            << QStringLiteral("O artigo CAFE não está no talão.");
        // The false flag asks for a change of an existing entity, so an unknown code is refused
        // and not created.
        QTest::newRow("change of an unknown entity") << Action([](GlobalData s) {
            return PosSxEntityService::saveEntityValues(s, false, {{"Entidade", "77"}});
        }) << QStringLiteral("Entidade 77 inexistente.");
    }
    void refusalsAreFaults() {
        QFETCH(Action, action);
        QFETCH(QString, reason);
        const QString reply = replyOf(action(session()));
        // This runs before the exception check, so the throw below is known to come from a fault
        // with the expected reason and not from some other unreadable reply.
        QVERIFY2(reply.contains(QStringLiteral("<faultstring>") + reason), qPrintable(reply));
        QVERIFY_THROWS_EXCEPTION(StateError, ClassicPosRepository::rows(reply));
    }

    void salespersonOrderAndCustomer() {
        const GlobalData s = session();
        const EntitySearchRows found =
            entitySearchRows(replyOf(PosService::searchEntities(s, "silva")));
        QCOMPARE(found.size(), 1);
        QCOMPARE(childText(found.rows()[0], "Entidade"), QStringLiteral("1"));
        QCOMPARE(childText(found.rows()[0], "Contribuinte"), QStringLiteral("501234567"));
        const EntitySearchRows detail =
            entitySearchRows(replyOf(PosService::readEntityDetail(s, "1")));
        QCOMPARE(childText(detail.rows().value(0), "Morada1"), QStringLiteral("Rua Augusta, 10"));
        QCOMPARE(entitySearchRows(replyOf(PosService::searchSuppliers(s, "norte"))).size(), 1);

        const QList<PosFieldMap> addresses =
            ClassicPosRepository::rows(replyOf(PosService::readEntityAddresses(s, "1")));
        QCOMPARE(addresses.size(), 2);
        QCOMPARE(valueOf(addresses[1], u"Codigo_Morada"), QStringLiteral("2"));

        // The last argument narrows the cities to those of one state: 13 leaves only 1312. The
        // state lookup below passes no such filter and gets both states.
        const QList<PosFieldMap> cities = ClassicPosRepository::rows(replyOf(
            PosService::readVendorLookup(s, "ReadCity", "PT", false, QStringLiteral("13"))));
        QCOMPARE(cities.size(), 1);
        QCOMPARE(valueOf(cities[0], u"Cidade"), QStringLiteral("1312"));
        QCOMPARE(
            ClassicPosRepository::rows(replyOf(PosService::readVendorLookup(s, "ReadState", "PT")))
                .size(),
            2);

        // Both articles go onto one pending order with a decimal comma in the price, which has to
        // be read as 1.00: two lines of 3 x 1.00 give the 6.00 that the close reports.
        for (const QString& product : {QStringLiteral("AGUA"), QStringLiteral("CAFE")}) {
            QVERIFY(replyOf(PosService::saveRequest(s, {.address = "2",
                                                        .discount = "0",
                                                        .entity = "1",
                                                        .price = "1,00",
                                                        .product = product,
                                                        .quantity = "3",
                                                        .unit = ""}))
                        .contains(u">OK<"));
        }
        const QList<PosFieldMap> order =
            ClassicPosRepository::rows(replyOf(PosService::closeRequest(s, "2", "1")));
        QCOMPARE(valueOf(order.value(0), u"Documento"), QStringLiteral("1"));
        QCOMPARE(valueOf(order.value(0), u"Total"), QStringLiteral("6.00"));
        // The lines are still in the world after the order is closed, so closing does not remove
        // them.
        QCOMPARE(world().orderLines.size(), 2);
        QCOMPARE(world().orderLines[1].unit, QStringLiteral("Un"));

        const QString saved =
            replyOf(PosService::saveEntity(s, {.name = "Café Central",
                                               .vatNumber = "503456789",
                                               .email = "geral@central.example.com"}));
        // The assigned code is not the entity count plus one: the shop opens with three entities
        // in its register, yet this customer gets code 3.
        QCOMPARE(valueOf(ClassicPosRepository::rows(saved).value(0), u"Entidade"),
                 QStringLiteral("3"));
        const EntitySearchRows created =
            entitySearchRows(replyOf(PosService::readEntityDetail(s, "3")));
        QCOMPARE(childText(created.rows().value(0), "Nome"), QStringLiteral("Café Central"));
        QCOMPARE(childText(created.rows().value(0), "E_Mail"),
                 QStringLiteral("geral@central.example.com"));
    }

    void stockCountAndReceipt() {
        const GlobalData s = session();
        const QList<ProdutoPos> products =
            parseProdutosFromXml(replyOf(PosService::searchProdutos(s, "", "ág")));
        QCOMPARE(products.size(), 1);
        QCOMPARE(products[0].referencia, QStringLiteral("AGUA"));
        QVERIFY(products[0].hasStockEnabled());
        QCOMPARE(products[0].stockQuantity(), 48.0);

        // An entrance adds to the stock, and it is the net quantity that counts: 48 + 2 = 50, with
        // the gross 2,5 only recorded on the move.
        QVERIFY(replyOf(PosService::saveStock(s, {.entity = "2",
                                                  .grossQuantity = "2,5",
                                                  .quantity = "2",
                                                  .mode = "Entrance",
                                                  .product = "AGUA",
                                                  .unit = ""}))
                    .contains(u">OK<"));
        // The index relies on the water being the second product of the sample shop.
        QCOMPARE(world().products[1].quantity, QStringLiteral("50"));
        // A count replaces the stock instead of adding to it, so 50 becomes 12 and not 62.
        QVERIFY(replyOf(PosService::saveStock(s, {.grossQuantity = "12",
                                                  .quantity = "12",
                                                  .mode = "Stock",
                                                  .product = "AGUA"}))
                    .contains(u">OK<"));
        QCOMPARE(world().products[1].quantity, QStringLiteral("12"));
        QCOMPARE(world().stockMoves.size(), 2);
        // The decimal comma that was sent is stored as a point.
        QCOMPARE(world().stockMoves[0].grossQuantity, QStringLiteral("2.5"));
        QCOMPARE(world().stockMoves[1].entity, QStringLiteral("0"));
    }

    void registerSearchLookupsAndSaving() {
        const GlobalData s = session();
        QCOMPARE(entitySearchRows(replyOf(PosSxEntityService::searchEntities(s, ""))).size(), 3);
        const EntitySearchRows cities = entitySearchRows(
            replyOf(PosSxEntityService::readLookup(s, "ReadCity", "PT", QStringLiteral("11"))));
        QCOMPARE(cities.size(), 1);
        QCOMPARE(childText(cities.rows()[0], "Municipio"), QStringLiteral("1106"));

        // The true flag creates an entity. The angle brackets in the name must survive escaping,
        // and "Nome Errado" cannot be an XML element name because of its space.
        const QString created =
            replyOf(PosSxEntityService::saveEntityValues(s, true,
                                                         {{"Nome", "Mercearia <Sol>"},
                                                          {"Contribuinte", "504567890"},
                                                          {"Morada1", "Rua Nova"},
                                                          {"Nome Errado", "x"},
                                                          {"Tipo_Entidade", "F"}}));
        QVERIFY2(!created.contains(u"faultstring"), qPrintable(created));
        QCOMPARE(world().entities.size(), 4);
        // This refers into the world's own list, so it holds only while no entity is added or
        // removed; the change below edits the entry in place.
        const BackOfficeWorld::Entity& entity = world().entities.last();
        QCOMPARE(entity.name, QStringLiteral("Mercearia <Sol>"));
        QCOMPARE(entity.kind, QStringLiteral("F"));
        // Only the address ends up among the free fields: the name and the kind have members of
        // their own, and the badly named value is not kept.
        QCOMPARE(entity.fields, (QList<std::pair<QString, QString>>{{"Morada1", "Rua Nova"}}));

        // The reply is not examined, since the read that follows proves the change. Only the code
        // and the address are sent, and the name must stay as it was.
        replyOf(PosSxEntityService::saveEntityValues(
            s, false, {{"Entidade", entity.code}, {"Morada1", "Rua Velha"}}));
        const EntitySearchRows detail =
            entitySearchRows(replyOf(PosSxEntityService::readEntityDetail(s, entity.code)));
        QCOMPARE(childText(detail.rows().value(0), "Morada1"), QStringLiteral("Rua Velha"));
        QCOMPARE(childText(detail.rows().value(0), "Nome"), QStringLiteral("Mercearia <Sol>"));
    }
};

// The guiless main gives the tests a core application, and so an event loop for the network
// replies, without needing a display.
QTEST_GUILESS_MAIN(TstBackOfficeActions)
#include "tst_back_office_actions.moc"
