// The salesperson's order against the test back office over TLS: from a
// customer chosen in the search to a closed order, with the requests read
// back from the server's log, and what a late reply may not change.
#include "backoffice/pos_vendedor_state.h"
#include "client/entity_tax_id_service.h"
#include "client/pos_change_uncertain_exception.h"
#include "client/pos_product_reader.h"
#include "client/vendor_reply.h"
#include "platform/memory_preference_store.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/lost_reply.h"
#include "support/manual_clock.h"
#include "support/recorded_request.h"
#include "support/signed_in_back_office.h"
#include "support/vies_stand_in.h"

#include <QSignalSpy>
#include <QTest>

#include <tuple>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(ScriptedReply)

namespace {

void run(QCoro::Task<> task) {
    QCoro::waitFor(std::move(task));
}

const ProdutoPos kCafe{.referencia = u"CAFE"_s, .descricao = u"Café"_s, .precoVenda = u"0.80"_s};

}  // namespace

class TstPosVendedorOrder : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    std::unique_ptr<ViesStandIn> m_vies;

    TestBackOfficeServer& server() { return m_office->server(); }
    BackOfficeWorld& world() { return server().world(); }

    QList<RecordedRequest> requestsOn(const QString& route) const {
        return m_office->server().requestsOn(route);
    }

    std::unique_ptr<PosVendedorState> makeState() {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.nivel = u"1"_s;
        fields.pais = u"PT"_s;
        PosVendedorState::Dependencies deps;
        deps.config = std::make_shared<ConfigService>(std::make_shared<MemoryPreferenceStore>());
        const QUrl vies = m_vies->endpoint();
        deps.taxIdService = [vies] { return std::make_unique<EntityTaxIdService>(vies); };
        return std::make_unique<PosVendedorState>(m_office->session(fields), std::move(deps));
    }

    // A state in the order section of a customer chosen in the search.
    std::unique_ptr<PosVendedorState> orderFor(const QString& code = u"1"_s) {
        auto state = makeState();
        run(state->selectClient({.code = code, .name = u"Cliente"_s}));
        state->startRequest();
        return state;
    }

    // Every answer on the route waits before it goes out.
    void holdReplies(const QString& route, std::chrono::milliseconds wait = 300ms) {
        TestBackOfficeServer::ActionHandler handler = server().handler(route);
        server().setHandler(route, [handler, wait](const RecordedRequest& r, BackOfficeWorld& w) {
            return handler(r, w).after(wait);
        });
    }

  private slots:
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        m_vies = std::make_unique<ViesStandIn>();
        QVERIFY(m_vies->start());
        QVERIFY(server().start());
        BackOfficeActions::install(server());
        BackOfficeActions::seedSampleShop(world());
        world().entities.append({u"5"_s, u"Costa"_s, u"123456789"_s});
        world().addresses.append({u"5"_s, u"9"_s, u"Rua da Costa"_s});
        world().customerPrices.append({u"1"_s, u"CAFE"_s, u"0.70"_s});
    }
    void cleanup() {
        m_office.reset();
        m_vies.reset();
    }

    void theWayInNeedsACustomer() {
        auto state = makeState();
        state->startRequest();
        QCOMPARE(state->section(), VendorSection::menu);
        state = orderFor();
        QCOMPARE(state->section(), VendorSection::encomenda);
        QVERIFY(!state->noticeText());
        state->goBack();
        QCOMPARE(state->section(), VendorSection::criarEntidade);
    }

    void shortTermsAndNoCustomerSendNothing() {
        auto state = makeState();
        run(state->searchProducts(u"cafe"_s));
        state = orderFor();
        run(state->searchProducts(u"ca"_s));
        QCOMPARE(state->products().size(), 1);
        run(state->searchProducts(u" c "_s));
        QVERIFY(state->products().isEmpty());
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 1);
    }

    void onlyCompleteRowsAndTheFirstFortyAreListed() {
        QString rows =
            u"<Table><Referencia>X</Referencia><Descricao/></Table>"_s
            u"<Table><Descricao>Sem referência</Descricao></Table>"_s;
        for (int i = 0; i < 41; ++i) {
            rows +=
                u"<Table><Reference>R%1</Reference><Description>P%1</Description>"
                "<Price>1,5</Price><Type>Kg</Type></Table>"_s.arg(i);
        }
        const QList<ProdutoPos> products =
            PosProductReader::read(u"<r>"_s + rows + u"</r>"_s, PosProductReader::Reading::order);
        QCOMPARE(products.size(), 40);
        QCOMPARE(products.first(), (ProdutoPos{.referencia = u"R0"_s,
                                               .descricao = u"P0"_s,
                                               .precoVenda = u"1,5"_s,
                                               .unidade = u"Kg"_s}));
        QCOMPARE(products.last().referencia, u"R39"_s);
    }

    void aFailedSearchEmptiesTheList_data() {
        QTest::addColumn<QString>("reply");
        QTest::newRow("cut document") << u"<Table><Referencia>"_s;
        QTest::newRow("blank") << u"  "_s;
    }
    void aFailedSearchEmptiesTheList() {
        QFETCH(QString, reply);
        auto state = orderFor();
        run(state->searchProducts(u"ca"_s));
        QVERIFY(!state->products().isEmpty());
        server().enqueue(ScriptedReply::text(reply), u"Mob:POS.ReadProduct"_s);
        run(state->searchProducts(u"ca"_s));
        QVERIFY(state->products().isEmpty());
        QVERIFY(!state->searchingProducts());
        QCOMPARE(state->noticeText(), std::optional(u"Não foi possível pesquisar produtos."_s));
    }

    void editsWaitForThePauseAndSubmitSearchesAtOnce() {
        ManualClock clock;
        ScopedClock scoped(clock);
        auto state = orderFor();
        state->editProductSearch(u"ca"_s);
        clock.advance(100ms);
        state->editProductSearch(u"caf"_s);
        clock.advance(349ms);
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 0);
        clock.advance(1ms);
        POS_TRY_VERIFY(!state->searchingProducts());
        const QList<RecordedRequest> sent = requestsOn(u"Mob:POS.ReadProduct"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query, u"caf"_s);
        QCOMPARE(sent.first().element(u"Entity"), u"1"_s);
        // The customer's own price.
        QCOMPARE(state->products().first().precoVenda, u"0.70"_s);

        state->editProductSearch(u"agua"_s);
        run(state->submitProductSearch(u"agua"_s));
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 2);
        clock.advance(350ms);
        POS_TRY_COMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 3);
    }

    void aTapSendsTheLineAsTyped() {
        auto state = orderFor();
        state->editQuantity(u"2,5"_s);
        state->editDiscount(u"0"_s);
        state->editUnit(QString());
        QSignalSpy ready(state.get(), &PosVendedorState::nextLineReady);
        run(state->prepareAndSendProduct({.referencia = u"CAFE"_s,
                                          .descricao = u"Café"_s,
                                          .precoVenda = u" 3,20 "_s,
                                          .unidade = u"Un"_s}));
        QCOMPARE(ready.size(), 1);
        QCOMPARE(state->productSearchText(), u"CAFE"_s);
        QCOMPARE(state->priceText(), u"3.20"_s);
        const RecordedRequest sent = requestsOn(u"Mob:SaveRequest"_s).value(0);
        QCOMPARE(sent.query, u"Encomenda"_s);
        QCOMPARE(sent.element(u"Entity"), u"1"_s);
        QCOMPARE(sent.element(u"Address"), u"1"_s);
        QCOMPARE(sent.element(u"Product"), u"CAFE"_s);
        QCOMPARE(sent.element(u"Qty"), u"2.5"_s);
        QCOMPARE(sent.element(u"Price"), u"3.20"_s);
        QCOMPARE(sent.element(u"Type"), u"Un"_s);
        QCOMPARE(sent.element(u"Discount"), u"0"_s);
        QCOMPARE(state->lines(),
                 (QList<VendorLine>{{u"CAFE"_s, u"Café"_s, u"2,5"_s, u"3.20"_s, {}}}));
        QCOMPARE(state->noticeText(), std::optional(u"Linha lançada."_s));
        // The tap set the search field without searching.
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 0);
        QCOMPARE(state->quantityText(), u"2,5"_s);
    }

    void thePriceSent_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("salePrice");
        QTest::addColumn<QString>("sent");
        QTest::newRow("a typed price is replaced") << u"9.99"_s << u"1,50"_s << u"1.50"_s;
        QTest::newRow("no sale price") << u"9.99"_s << u"  "_s << QString();
    }
    void thePriceSent() {
        QFETCH(QString, typed);
        QFETCH(QString, salePrice);
        QFETCH(QString, sent);
        auto state = orderFor();
        state->editPrice(typed);
        ProdutoPos product = kCafe;
        product.precoVenda = salePrice;
        run(state->prepareAndSendProduct(product));
        QCOMPARE(state->priceText(), sent);
        QCOMPARE(requestsOn(u"Mob:SaveRequest"_s).value(0).element(u"Price"), sent);
    }

    void aSecondTapWhileALineTravelsSendsNothing() {
        auto state = orderFor();
        holdReplies(u"Mob:SaveRequest"_s);
        QCoro::Task<> first = state->prepareAndSendProduct(kCafe);
        QVERIFY(state->isSaving());
        run(state->prepareAndSendProduct({.referencia = u"AGUA"_s, .descricao = u"Água"_s}));
        QCOMPARE(state->productSearchText(), u"CAFE"_s);
        QCoro::waitFor(std::move(first));
        QCOMPARE(requestsOn(u"Mob:SaveRequest"_s).size(), 1);
        QCOMPARE(state->lines().size(), 1);
    }

    void aTapNeedsACustomerAndAnAddress() {
        auto state = makeState();
        run(state->sendProduct(kCafe));
        QCOMPARE(state->noticeText(), std::optional(u"Escolha o cliente antes de lançar."_s));
        world().addresses.removeIf(
            [](const BackOfficeWorld::Address& a) { return a.entity == u"5"; });
        state = orderFor(u"5"_s);
        QSignalSpy ready(state.get(), &PosVendedorState::nextLineReady);
        run(state->prepareAndSendProduct(kCafe));
        QCOMPARE(state->noticeText(), std::optional(u"Escolha a morada do cliente."_s));
        // Nothing went: the user is still on the line they started.
        QVERIFY(ready.isEmpty());
        QCOMPARE(state->productSearchText(), u"CAFE"_s);
        QCOMPARE(state->priceText(), u"0.80"_s);
        run(state->closeRequest());
        QVERIFY(requestsOn(u"Mob:SaveRequest"_s).isEmpty());
        QVERIFY(requestsOn(u"Mob:CloseRequest"_s).isEmpty());
        QVERIFY(!state->isSaving());
    }

    void aCloseSummarisesTheOrderAndTheCustomerStays() {
        auto state = orderFor();
        QVERIFY(!state->canCloseRequest());
        state->editQuantity(u"2"_s);
        run(state->prepareAndSendProduct(
            {.referencia = u"TOSTA"_s, .descricao = u"Tosta mista"_s, .precoVenda = u"3,50"_s}));
        QVERIFY(state->canCloseRequest());
        run(state->closeRequest());
        QCOMPARE(state->noticeText(), std::optional(u"Encomenda fechada."_s));
        QCOMPARE(state->closeSummary(),
                 std::optional(u"Talão/Documento gerado · ENC · 1 · Total 7.00"_s));
        QVERIFY(state->lines().isEmpty());
        QVERIFY(!state->canCloseRequest());
        const RecordedRequest close = requestsOn(u"Mob:CloseRequest"_s).value(0);
        QCOMPARE(close.element(u"Entity"), u"1"_s);
        QCOMPARE(close.element(u"Address"), u"1"_s);

        run(state->prepareAndSendProduct(kCafe));
        QCOMPARE(state->lines().size(), 1);
        QCOMPARE(world().orderLines.last().entity, u"1"_s);
        QCOMPARE(world().orderLines.last().order, QString());
        // Entering the order again from the card clears the summary, not the lines.
        state->goBack();
        state->startRequest();
        QVERIFY(!state->closeSummary());
        QCOMPARE(state->lines().size(), 1);
    }

    void closeSummary_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("summary");
        QTest::newRow("type, number, total")
            << u"<r><Table><Tipo_Documento>ENC</Tipo_Documento><Documento>15</Documento>"
               "<Total>20.50</Total></Table></r>"_s
            << u"Talão/Documento gerado · ENC · 15 · Total 20.50"_s;
        QTest::newRow("no rows") << u"<r><ok>1</ok></r>"_s << u"Talão/Documento gerado."_s;
        QTest::newRow("a row without the names")
            << u"<r><Table><Outro>1</Outro></Table></r>"_s << u"Talão/Documento gerado"_s;
        QTest::newRow("not XML") << u"Encomenda <fechada"_s << u"Talão/Documento gerado."_s;
    }
    void closeSummary() {
        QFETCH(QString, reply);
        QFETCH(QString, summary);
        QCOMPARE(VendorReply::closeSummary(reply), summary);
    }

    void failedWrites_data() {
        QTest::addColumn<bool>("closing");
        QTest::addColumn<ScriptedReply>("reply");
        // Whether the reply tells that nothing was done; else it may have been.
        QTest::addColumn<bool>("refused");
        const QList<std::tuple<const char*, ScriptedReply, bool>> replies{
            {"dropped connection", ScriptedReply::closeConnection(), false},
            {"blank answer", ScriptedReply::text(QString()), false},
            {"answer cut short",
             ScriptedReply::text(u"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                                 "envelope/\"><soap:Body><MobResponse>"_s),
             false},
            {"fault", ScriptedReply::fault(u"Recusado"_s), true},
            {"exception in data",
             ScriptedReply::result(u"Mob"_s, u"<r><Nota>NullReferenceException</Nota></r>"_s),
             true},
            {"502 page",
             ScriptedReply::bytes("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html",
                                  502),
             false},
            {"expired session", ScriptedReply::text(u"<Erro>Sessão expirada</Erro>"_s), true},
        };
        for (const auto& [name, reply, refused] : replies) {
            QTest::addRow("line, %s", name) << false << reply << refused;
            QTest::addRow("close, %s", name) << true << reply << refused;
        }
    }
    void failedWrites() {
        QFETCH(bool, closing);
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, refused);
        auto state = orderFor();
        const QString unknown = PosChangeUncertainException::kText;
        if (closing) {
            run(state->prepareAndSendProduct(kCafe));
            server().enqueue(reply, u"Mob:CloseRequest"_s);
            run(state->closeRequest());
            QCOMPARE(state->noticeText(),
                     std::optional(refused ? u"Não foi possível fechar a encomenda."_s : unknown));
            QCOMPARE(state->lines().size(), 1);
            QVERIFY(!state->closeSummary());
        } else {
            server().enqueue(reply, u"Mob:SaveRequest"_s);
            QSignalSpy ready(state.get(), &PosVendedorState::nextLineReady);
            run(state->prepareAndSendProduct(kCafe));
            QCOMPARE(ready.size(), 1);
            QCOMPARE(state->noticeText(),
                     std::optional(refused ? u"Não foi possível lançar a linha."_s : unknown));
            QVERIFY(state->lines().isEmpty());
        }
        QVERIFY(!state->isSaving());
    }

    void aLineWhoseAnswerIsLost_data() {
        QTest::addColumn<LostReply>("lost");
        for (const auto& [name, lost] : lostReplies()) {
            QTest::newRow(name) << lost;
        }
    }
    void aLineWhoseAnswerIsLost() {
        QFETCH(LostReply, lost);
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = orderFor();
        const QString route = u"Mob:SaveRequest"_s;
        loseNextReply(server(), lost, route);
        runLosing(server(), lost, route, clock,
                  [&] { return state->prepareAndSendProduct(kCafe); });
        QCOMPARE(state->noticeText(), std::optional(PosChangeUncertainException::kText));
        QVERIFY(state->lines().isEmpty());
        QVERIFY(!state->isSaving());
        QCOMPARE(world().executions.orderLines, actedBeforeLosing(lost) ? 1 : 0);

        // The salesperson taps it again: the same line, carried out once.
        run(state->prepareAndSendProduct(kCafe));
        QCOMPARE(world().executions.orderLines, 1);
        QCOMPARE(world().orderLines.size(), 1);
        QCOMPARE(state->lines().size(), 1);
        QCOMPARE(state->noticeText(), std::optional(u"Linha lançada."_s));
        const QList<RecordedRequest> sent = requestsOn(route);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);

        // Once answered, the next tap is a line of its own.
        run(state->prepareAndSendProduct(kCafe));
        QCOMPARE(world().executions.orderLines, 2);
        QCOMPARE(state->lines().size(), 2);
        QVERIFY(requestsOn(route).at(2).comId != sent.at(0).comId);
    }

    void aCloseWhoseAnswerIsLost_data() {
        QTest::addColumn<LostReply>("lost");
        for (const auto& [name, lost] : lostReplies()) {
            QTest::newRow(name) << lost;
        }
    }
    void aCloseWhoseAnswerIsLost() {
        QFETCH(LostReply, lost);
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = orderFor();
        run(state->prepareAndSendProduct(kCafe));
        const QString route = u"Mob:CloseRequest"_s;
        loseNextReply(server(), lost, route);
        runLosing(server(), lost, route, clock, [&] { return state->closeRequest(); });
        QCOMPARE(state->noticeText(), std::optional(PosChangeUncertainException::kText));
        QVERIFY(!state->closeSummary());
        QCOMPARE(world().executions.orders, actedBeforeLosing(lost) ? 1 : 0);
        // The lines stay, and so may the close be asked for again.
        QCOMPARE(state->lines().size(), 1);
        QVERIFY(state->canCloseRequest());

        run(state->closeRequest());
        QCOMPARE(world().executions.orders, 1);
        QCOMPARE(state->noticeText(), std::optional(u"Encomenda fechada."_s));
        QCOMPARE(state->closeSummary(),
                 std::optional(u"Talão/Documento gerado · ENC · 1 · Total 0.80"_s));
        QVERIFY(state->lines().isEmpty());
        const QList<RecordedRequest> sent = requestsOn(route);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);
    }

    // A close whose answer was lost and a line taken after it: the next
    // close is the close of what the server holds open, never the lost one's repeat.
    void theNextOrderIsNoRepeatOfALostClose_data() {
        QTest::addColumn<LostReply>("lost");
        for (const auto& [name, lost] : lostReplies()) {
            QTest::newRow(name) << lost;
        }
    }
    void theNextOrderIsNoRepeatOfALostClose() {
        QFETCH(LostReply, lost);
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = orderFor();
        run(state->prepareAndSendProduct(kCafe));
        const QString route = u"Mob:CloseRequest"_s;
        loseNextReply(server(), lost, route);
        runLosing(server(), lost, route, clock, [&] { return state->closeRequest(); });
        run(state->prepareAndSendProduct(
            {.referencia = u"AGUA"_s, .descricao = u"Água 50cl"_s, .precoVenda = u"1.00"_s}));
        QCOMPARE(state->lines().size(), 2);
        run(state->closeRequest());
        QCOMPARE(state->noticeText(), std::optional(u"Encomenda fechada."_s));
        QVERIFY(requestsOn(route).at(1).comId != requestsOn(route).at(0).comId);
        // Nothing is left open on the server: one order or two, as it acted.
        QCOMPARE(world().executions.orders, actedBeforeLosing(lost) ? 2 : 1);
        for (const BackOfficeWorld::OrderLine& line : world().orderLines) {
            QVERIFY(!line.order.isEmpty());
        }
    }

    void aFailureIsNotShownUnderTheLastOrdersSummary_data() {
        QTest::addColumn<bool>("closing");
        QTest::newRow("line") << false;
        QTest::newRow("close") << true;
    }
    void aFailureIsNotShownUnderTheLastOrdersSummary() {
        QFETCH(bool, closing);
        auto state = orderFor();
        run(state->prepareAndSendProduct(kCafe));
        run(state->closeRequest());
        QVERIFY(state->closeSummary());
        if (closing) {
            run(state->prepareAndSendProduct(kCafe));
            server().enqueue(ScriptedReply::fault(u"Recusado"_s), u"Mob:CloseRequest"_s);
            run(state->closeRequest());
        } else {
            server().enqueue(ScriptedReply::fault(u"Recusado"_s), u"Mob:SaveRequest"_s);
            run(state->prepareAndSendProduct(kCafe));
        }
        QCOMPARE(state->noticeText(),
                 std::optional(closing ? u"Não foi possível fechar a encomenda."_s
                                       : u"Não foi possível lançar a linha."_s));
        QVERIFY(!state->closeSummary());
    }

    void aLineIsListedAsItWasSent() {
        auto state = orderFor();
        holdReplies(u"Mob:SaveRequest"_s);
        state->editQuantity(u"2"_s);
        QCoro::Task<> sending = state->prepareAndSendProduct(kCafe);
        state->editQuantity(u"7"_s);
        state->editUnit(u"Cx"_s);
        QCoro::waitFor(std::move(sending));
        QCOMPARE(state->lines().value(0).quantity, u"2"_s);
        QCOMPARE(state->lines().value(0).unit, u"Un"_s);
        QCOMPARE(world().orderLines.value(0).quantity, u"2"_s);
    }

    void anotherCustomerWhileARequestIsHeld_data() {
        QTest::addColumn<QString>("held");
        QTest::newRow("line") << u"Mob:SaveRequest"_s;
        QTest::newRow("close") << u"Mob:CloseRequest"_s;
        QTest::newRow("product search") << u"Mob:POS.ReadProduct"_s;
    }
    void anotherCustomerWhileARequestIsHeld() {
        QFETCH(QString, held);
        auto state = orderFor();
        run(state->prepareAndSendProduct(kCafe));
        holdReplies(held, 500ms);
        QCoro::Task<> request = held == u"Mob:SaveRequest"    ? state->sendProduct(kCafe)
                                : held == u"Mob:CloseRequest" ? state->closeRequest()
                                                              : state->searchProducts(u"cafe"_s);
        run(state->selectClient({.code = u"5"_s, .name = u"Costa"_s}));
        state->startRequest();
        QCOMPARE(state->entityCode(), u"5"_s);
        QCoro::waitFor(std::move(request));
        QVERIFY(!state->isSaving());
        QVERIFY(state->lines().isEmpty());
        QVERIFY(state->products().isEmpty());
        QVERIFY(!state->closeSummary());
        QVERIFY(!state->noticeText());
        // The new customer's own prices.
        run(state->searchProducts(u"cafe"_s));
        QCOMPARE(state->products().value(0).precoVenda, u"0.80"_s);
    }
};

QTEST_GUILESS_MAIN(TstPosVendedorOrder)
#include "tst_pos_vendedor_order.moc"
