// The salesperson's order against the test back office over TLS: from a
// customer chosen in the search to a closed order, with the requests read
// back from the server's log, and what a late reply may not change.
#include "salesperson_state_test.h"

#include "client/pos_change_uncertain_exception.h"
#include "client/pos_product_reader.h"
#include "client/salesperson_reply.h"
#include "support/backstop.h"
#include "support/lost_reply.h"
#include "support/manual_clock.h"
#include "support/reply_forms.h"
#include "support/task_outcome.h"
#include "support/unusable_reply.h"

#include <QSignalSpy>
#include <QTest>

#include <tuple>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Plays the salesperson's part on the screen state (choose a customer, enter the order, search,
// tap products, close) and compares three sides: what the state shows, the requests the server
// logged and what its world holds afterwards. Most steps are waited for with run(); a test that
// needs a request still under way keeps its task and awaits it later. The comId of two requests
// tells a repeat from a new action, and the world's execution counts tell how often the server
// really acted. Replies are scripted, held or lost before the step they are meant for.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// The tests hand these products over directly, without a search, so the price sent is the one
// written here: Café goes at 0.80 even for customer 1, whose own price in the world is 0.70.
const ProdutoPos kCafe{.referencia = u"CAFE"_s, .descricao = u"Café"_s, .precoVenda = u"0.80"_s};
const ProdutoPos kTosta{
    .referencia = u"TOSTA"_s, .descricao = u"Tosta mista"_s, .precoVenda = u"2.70"_s};

// Follows the success notice when the answered request repeated an unconfirmed one, hence the
// leading space. Tests that expect a new action compare with the bare notice, so this text turning
// up there fails them.
const QString kRepeated = u" Era a repetição de um pedido por confirmar."_s;

}  // namespace

// Requests and executions are compared as absolute counts, so each slot, and each data row of a
// slot, relies on the fresh world that init starts before it.
class TstPosVendedorOrder : public SalespersonStateTest {
    Q_OBJECT

    TestBackOfficeServer& server() { return m_office->server(); }

    // This overload hides the base class's makeState, so the call below is qualified, and so are
    // those in tests that need a session other than the current one.
    std::unique_ptr<PosVendedorScreenState> makeState() {
        return SalespersonStateTest::makeState(session());
    }

    // A state in the order section of a customer chosen in the search.
    std::unique_ptr<PosVendedorScreenState> orderFor(const QString& code = u"1"_s) {
        auto state = makeState();
        // Has to finish before startRequest, which stays on the menu while no customer is chosen.
        // The address comes with the customer as well: no test picks one, yet the lines go out
        // with it.
        run(state->search().selectClient({.code = code, .name = u"Cliente"_s}));
        state->startRequest();
        return state;
    }

    // Every answer on the route waits before it goes out.
    void holdReplies(const QString& route, std::chrono::milliseconds wait = 300ms) {
        // The route's own handler still does the work, and does it when the request arrives; only
        // its answer waits. The world is therefore changed well before the state hears of it. The
        // handler is captured by value because the lambda outlives this call.
        TestBackOfficeServer::ActionHandler handler = server().handler(route);
        server().setHandler(route, [handler, wait](const RecordedRequest& r, BackOfficeWorld& w) {
            return handler(r, w).after(wait);
        });
    }

  private slots:
    void init() {
        QVERIFY(startWorld());
        // A second customer with an address of his own, and a price for Café that belongs to
        // customer 1 alone: the same search shows 0.70 to customer 1 and 0.80 to customer 5.
        world().entities.append({u"5"_s, u"Costa"_s, u"123456789"_s});
        world().addresses.append({u"5"_s, u"9"_s, u"Rua da Costa"_s});
        world().customerPrices.append({u"1"_s, u"CAFE"_s, u"0.70"_s});
    }
    void cleanup() { stopWorld(); }

    void theWayInNeedsACustomer() {
        auto state = makeState();
        // Without a customer the request to enter is ignored and the section stays where it was.
        state->startRequest();
        QCOMPARE(state->section(), SalespersonSection::menu);
        state = orderFor();
        QCOMPARE(state->section(), SalespersonSection::encomenda);
        QVERIFY(!state->noticeText());
        // The way back from the order leads to the customer's card, not to the menu.
        state->goBack();
        QCOMPARE(state->section(), SalespersonSection::criarEntidade);
    }

    // Three searches and a single request: the first has no customer, the second is long enough
    // with two characters, the third is too short.
    void shortTermsAndNoCustomerSendNothing() {
        auto state = makeState();
        run(state->order().searchProducts(u"cafe"_s));
        state = orderFor();
        run(state->order().searchProducts(u"ca"_s));
        QCOMPARE(state->order().products().size(), 1);
        // The length counts after trimming, so this is one character. It still empties the list,
        // which held the product found by the search before it.
        run(state->order().searchProducts(u" c "_s));
        QVERIFY(state->order().products().isEmpty());
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 1);
    }

    void onlyCompleteRowsAndTheFirstFortyAreListed() {
        // One row has an empty description and the other no reference. Both are dropped and take
        // no place among the forty: with 41 complete rows after them, R0 to R39 are kept. If they
        // counted, the last one would be R37.
        QString rows =
            u"<Table><Referencia>X</Referencia><Descricao/></Table>"_s
            u"<Table><Descricao>Sem referência</Descricao></Table>"_s;
        for (int i = 0; i < 41; ++i) {
            // The names here are the English ones, which the reader accepts as it does Referencia
            // and Descricao. One arg fills both places of %1, and the price keeps its comma as it
            // came.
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
        // One reply breaks off inside an element, the other holds nothing but spaces; neither may
        // pass for a search that found no product.
        QTest::newRow("cut document") << u"<Table><Referencia>"_s;
        QTest::newRow("blank") << u"  "_s;
    }
    void aFailedSearchEmptiesTheList() {
        QFETCH(QString, reply);
        auto state = orderFor();
        // Fills the list first, so that finding it empty later is the work of the failed search.
        // The scripted reply is queued after this search, or it would answer this one.
        run(state->order().searchProducts(u"ca"_s));
        QVERIFY(!state->order().products().isEmpty());
        server().enqueue(ScriptedReply::text(reply), u"Mob:POS.ReadProduct"_s);
        run(state->order().searchProducts(u"ca"_s));
        QVERIFY(state->order().products().isEmpty());
        QVERIFY(!state->order().searchingProducts());
        QCOMPARE(state->noticeText(), std::optional(u"Não foi possível pesquisar produtos."_s));
    }

    // Whatever keeps the answer from the salesperson, the product search
    // says it failed; one the service answers with no product does not.
    void aFailedSearchSaysSo_data() { addUnusableReplyRows(); }
    // Runs once for each kind of unusable reply, then searches again on the same state to show
    // that a failure does not stand in the way of the next search.
    void aFailedSearchSaysSo() {
        QFETCH(UnusableReply, unusable);
        ManualClock clock;
        ScopedClock scoped(clock);
        auto state = orderFor();
        runUnusable(server(), unusable, u"Mob:POS.ReadProduct"_s, clock,
                    [&] { return state->order().searchProducts(u"ca"_s); });
        // A failed search is not sent again by itself.
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 1);
        QVERIFY(state->order().products().isEmpty());
        QVERIFY(!state->order().searchingProducts());
        QCOMPARE(state->noticeText(), std::optional(u"Não foi possível pesquisar produtos."_s));

        // Cleared by hand so that the last check speaks of the second search alone: it finds no
        // product for zzz, empties the list and sets no notice.
        state->setNotice(std::nullopt);
        run(state->order().searchProducts(u"zzz"_s));
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 2);
        QVERIFY(state->order().products().isEmpty());
        QCOMPARE(state->noticeText(), std::nullopt);
    }

    // Traces the pause of 350 ms after an edit. The first edit comes at 0 and the second at 100,
    // which starts the pause anew; at 449 nothing has been sent, at 450 the search goes out with
    // the later text only.
    void editsWaitForThePauseAndSubmitSearchesAtOnce() {
        ManualClock clock;
        // The order of these declarations matters when they go, in reverse: the state first, then
        // the scope that installed the clock, then the clock.
        ScopedClock scoped(clock);
        auto state = orderFor();
        state->order().editProductSearch(u"ca"_s);
        clock.advance(100ms);
        state->order().editProductSearch(u"caf"_s);
        clock.advance(349ms);
        // No search has begun: none is under way, none was sent.
        QVERIFY(!state->order().searchingProducts());
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 0);
        // The millisecond that completes the pause; the two checks above would fail if the first
        // edit's pause were still running.
        clock.advance(1ms);
        POS_TRY_VERIFY(!state->order().searchingProducts());
        const QList<RecordedRequest> sent = requestsOn(u"Mob:POS.ReadProduct"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query, u"caf"_s);
        QCOMPARE(sent.first().element(u"Entity"), u"1"_s);
        // The customer's own price.
        QCOMPARE(state->order().products().first().precoVenda, u"0.70"_s);

        // The submit sends the second request at once, but the pause begun by this edit runs on
        // and brings a third when it ends. The clock stands still in between, so the count of two
        // is exact.
        state->order().editProductSearch(u"agua"_s);
        run(state->order().submitProductSearch(u"agua"_s));
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 2);
        clock.advance(350ms);
        POS_TRY_COMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 3);
    }

    // The newest search is the one shown: a reply for an earlier term that
    // comes after it changes nothing.
    void anOvertakenSearchShowsNothing_data() {
        // The later search overtakes either with a reply of its own or, when its term is too
        // short, by emptying the list without any request.
        QTest::addColumn<QString>("later");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a longer term") << u"tosta"_s << QStringList{u"TOSTA"_s};
        QTest::newRow("a term too short to send") << u"t"_s << QStringList();
    }
    void anOvertakenSearchShowsNothing() {
        QFETCH(QString, later);
        QFETCH(QStringList, shown);
        auto state = orderFor();
        // Reads the state's current list at each call, so the same check serves before and after
        // the held reply is let go.
        const auto references = [&state] {
            QStringList out;
            for (const ProdutoPos& product : state->order().products()) {
                out.append(product.referencia);
            }
            return out;
        };
        server().holdNext(u"Mob:POS.ReadProduct"_s);
        QCoro::Task<> first = state->order().searchProducts(u"ta"_s);
        // The server must hold the first request before the later term is searched; otherwise the
        // later one could be the one held and the test would prove nothing.
        POS_TRY_COMPARE(server().heldCount(), 1);
        QVERIFY(state->order().searchingProducts());

        run(state->order().searchProducts(later));
        QCOMPARE(references(), shown);
        // The flag belongs to the newest search: it is down although the first request is still
        // waiting for its answer.
        QVERIFY(!state->order().searchingProducts());

        QVERIFY(server().releaseOne());
        // Waits until the old search has dealt with its reply. Only then do the checks below show
        // that it touched neither the list, nor the flag, nor the notice.
        POS_AWAIT(std::move(first));
        QCOMPARE(references(), shown);
        QVERIFY(!state->order().searchingProducts());
        QVERIFY(!state->noticeText());
        // The reply held was the earlier term's.
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).first().query, u"ta"_s);
    }

    // Follows one tap from the typed fields to the request and the listed line, each of which may
    // hold a value in its own form.
    void aTapSendsTheLineAsTyped() {
        auto state = orderFor();
        state->order().editQuantity(u"2,5"_s);
        state->order().editDiscount(u"0"_s);
        state->order().editUnit(QString());
        QSignalSpy ready(&state->order(), &SalespersonOrderState::nextLineReady);
        // The tap copies the reference into the search field and the price into the price field,
        // trimmed and with a point for the comma: the text 3,20 between spaces becomes 3.20.
        run(state->order().prepareAndSendProduct({.referencia = u"CAFE"_s,
                                                  .descricao = u"Café"_s,
                                                  .precoVenda = u" 3,20 "_s,
                                                  .unidade = u"Un"_s}));
        QCOMPARE(ready.size(), 1);
        QCOMPARE(state->order().productSearchText(), u"CAFE"_s);
        QCOMPARE(state->order().priceText(), u"3.20"_s);
        // With value(0) an absent request gives an empty one, so the comparisons below fail
        // instead of reading past the end of the list.
        const RecordedRequest sent = requestsOn(u"Mob:SaveRequest"_s).value(0);
        QCOMPARE(sent.query, u"Encomenda"_s);
        QCOMPARE(sent.element(u"Entity"), u"1"_s);
        QCOMPARE(sent.element(u"Address"), u"1"_s);
        QCOMPARE(sent.element(u"Product"), u"CAFE"_s);
        QCOMPARE(sent.element(u"Qty"), u"2.5"_s);
        QCOMPARE(sent.element(u"Price"), u"3.20"_s);
        // The unit field was emptied above, and Un is sent all the same.
        QCOMPARE(sent.element(u"Type"), u"Un"_s);
        QCOMPARE(sent.element(u"Discount"), u"0"_s);
        // The line keeps the quantity as it was typed, 2,5, though 2.5 was sent; its price is in
        // the form sent.
        QCOMPARE(state->order().lines(),
                 (QList<SalespersonLine>{{u"CAFE"_s, u"Café"_s, u"2,5"_s, u"3.20"_s, {}}}));
        QCOMPARE(state->noticeText(), std::optional(u"Linha lançada."_s));
        // The tap set the search field without searching.
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 0);
        // The quantity typed stays in its field after the line has gone.
        QCOMPARE(state->order().quantityText(), u"2,5"_s);
    }

    void thePriceSent_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("salePrice");
        QTest::addColumn<QString>("sent");
        // The tapped product's price wins over whatever stands in the field. That holds for a
        // blank one too: it sends an empty Price and not the 9.99 typed before.
        QTest::newRow("a typed price is replaced") << u"9.99"_s << u"1,50"_s << u"1.50"_s;
        QTest::newRow("no sale price") << u"9.99"_s << u"  "_s << QString();
    }
    void thePriceSent() {
        QFETCH(QString, typed);
        QFETCH(QString, salePrice);
        QFETCH(QString, sent);
        auto state = orderFor();
        state->order().editPrice(typed);
        ProdutoPos product = kCafe;
        product.precoVenda = salePrice;
        run(state->order().prepareAndSendProduct(product));
        QCOMPARE(state->order().priceText(), sent);
        QCOMPARE(requestsOn(u"Mob:SaveRequest"_s).value(0).element(u"Price"), sent);
    }

    // Two taps while one line is on its way: the second is dropped whole, before it changes any
    // field.
    void aSecondTapWhileALineTravelsSendsNothing() {
        auto state = orderFor();
        holdReplies(u"Mob:SaveRequest"_s);
        // The task runs up to its first wait as soon as it is called, so isSaving is already true
        // on the next line. Awaiting it here would leave no moment for a second tap.
        QCoro::Task<> first = state->order().prepareAndSendProduct(kCafe);
        QVERIFY(state->isSaving());
        run(state->order().prepareAndSendProduct(
            {.referencia = u"AGUA"_s, .descricao = u"Água"_s}));
        QCOMPARE(state->order().productSearchText(), u"CAFE"_s);
        POS_AWAIT(std::move(first));
        QCOMPARE(requestsOn(u"Mob:SaveRequest"_s).size(), 1);
        QCOMPARE(state->order().lines().size(), 1);
    }

    void aTapNeedsACustomerAndAnAddress() {
        auto state = makeState();
        // Calls sendProduct directly, which checks for the customer itself and does not depend on
        // prepareAndSendProduct having run.
        run(state->order().sendProduct(kCafe));
        QCOMPARE(state->noticeText(), std::optional(u"Escolha o cliente antes de lançar."_s));
        // Taken away before the customer is chosen, so that the choice finds no address to bring
        // along.
        world().addresses.removeIf(
            [](const BackOfficeWorld::Address& a) { return a.entity == u"5"; });
        state = orderFor(u"5"_s);
        QSignalSpy ready(&state->order(), &SalespersonOrderState::nextLineReady);
        // The tap has filled the fields before the missing address stops it; they stay filled, so
        // the user can go on with the same line.
        run(state->order().prepareAndSendProduct(kCafe));
        QCOMPARE(state->noticeText(), std::optional(u"Escolha a morada do cliente."_s));
        // Nothing went: the user is still on the line they started.
        QVERIFY(ready.isEmpty());
        QCOMPARE(state->order().productSearchText(), u"CAFE"_s);
        QCOMPARE(state->order().priceText(), u"0.80"_s);
        // With no line taken there is nothing to close: no request goes out and the state is not
        // left saving.
        run(state->order().closeRequest());
        QVERIFY(requestsOn(u"Mob:SaveRequest"_s).isEmpty());
        QVERIFY(requestsOn(u"Mob:CloseRequest"_s).isEmpty());
        QVERIFY(!state->isSaving());
    }

    // Follows an order from its first line to its close, then begins another for the same customer
    // without choosing him again.
    void aCloseSummarisesTheOrderAndTheCustomerStays() {
        auto state = orderFor();
        QVERIFY(!state->order().canCloseRequest());
        state->order().editQuantity(u"2"_s);
        run(state->order().prepareAndSendProduct(
            {.referencia = u"TOSTA"_s, .descricao = u"Tosta mista"_s, .precoVenda = u"3,50"_s}));
        // It takes a listed line to allow a close, and the close takes that away again by emptying
        // the list.
        QVERIFY(state->order().canCloseRequest());
        run(state->order().closeRequest());
        QCOMPARE(state->noticeText(), std::optional(u"Encomenda fechada."_s));
        // The total is 2 times 3.50, and 1 is the number of the first order closed in this world.
        QCOMPARE(state->order().closeSummary(),
                 std::optional(u"Talão/Documento gerado · ENC · 1 · Total 7.00"_s));
        QVERIFY(state->order().lines().isEmpty());
        QVERIFY(!state->order().canCloseRequest());
        const RecordedRequest close = requestsOn(u"Mob:CloseRequest"_s).value(0);
        QCOMPARE(close.element(u"Entity"), u"1"_s);
        QCOMPARE(close.element(u"Address"), u"1"_s);

        run(state->order().prepareAndSendProduct(kCafe));
        QCOMPARE(state->order().lines().size(), 1);
        QCOMPARE(world().orderLines.last().entity, u"1"_s);
        // A line belongs to no order until a close gives it a number, so an empty order means it
        // is still open on the server.
        QCOMPARE(world().orderLines.last().order, QString());
        // Entering the order again from the card clears the summary, not the lines.
        state->goBack();
        state->startRequest();
        QVERIFY(!state->order().closeSummary());
        QCOMPARE(state->order().lines().size(), 1);
    }

    void closeSummary_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("summary");
        // The parts found in the row are joined in this order, and no full stop follows them.
        QTest::newRow("type, number, total")
            << u"<r><Table><Tipo_Documento>ENC</Tipo_Documento><Documento>15</Documento>"
               "<Total>20.50</Total></Table></r>"_s
            << u"Talão/Documento gerado · ENC · 15 · Total 20.50"_s;
        // Without a row the text ends in a full stop. A row that has none of the names gives the
        // same words without it, since it goes the way of a row and finds no part to add.
        QTest::newRow("no rows") << u"<r><ok>1</ok></r>"_s << u"Talão/Documento gerado."_s;
        QTest::newRow("a row without the names")
            << u"<r><Table><Outro>1</Outro></Table></r>"_s << u"Talão/Documento gerado"_s;
        // Text that cannot be parsed counts as an answer without rows: the summary gets shorter
        // but does not fail.
        QTest::newRow("not XML") << u"Encomenda <fechada"_s << u"Talão/Documento gerado."_s;
    }
    void closeSummary() {
        QFETCH(QString, reply);
        QFETCH(QString, summary);
        QCOMPARE(SalespersonReply::closeSummary(reply), summary);
    }

    // Each reply is tried on both writes, a line and a close, as both have to sort it the same way
    // into refused or unknown.
    void failedWrites_data() {
        QTest::addColumn<bool>("closing");
        // A column of this type needs the metatype declared at the top.
        QTest::addColumn<ScriptedReply>("reply");
        // Whether the reply tells that nothing was done; else it may have been.
        QTest::addColumn<bool>("refused");
        // Refused means that the reply itself carries words of failure: a fault, an exception's
        // name, an error element or an expired session. The status does not decide it, since a 500
        // appears under both. A connection that drops, an empty or broken answer and a gateway's
        // page leave open whether the server acted.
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
            // The words of failure hold in an answer that is no envelope.
            {"exception without an envelope",
             ScriptedReply::bytes("System.NullReferenceException: Object reference not set to an "
                                  "instance of an object.",
                                  "text/plain", 500),
             true},
            {"error element without an envelope",
             ScriptedReply::text(u"<Error>Sem saldo</Error>"_s), true},
            // Not read to its end: a fault may lie past the limit.
            {"fault after nesting too deep to read",
             ScriptedReply::text(soapBody(nestedDeep(QString(), 300) +
                                          u"<Fault><Reason>Recusado</Reason></Fault>"_s),
                                 500),
             false},
        };
        // The names become part of the row names, so a failure says which write and which reply it
        // was.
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
            // A close needs a line, and this one must be answered normally; the bad reply is
            // queued for the route of the close only.
            run(state->order().prepareAndSendProduct(kCafe));
            server().enqueue(reply, u"Mob:CloseRequest"_s);
            run(state->order().closeRequest());
            QCOMPARE(state->noticeText(),
                     std::optional(refused ? u"Não foi possível fechar a encomenda."_s : unknown));
            // A close that fails, or may have failed, keeps the lines, so it can be asked for
            // again.
            QCOMPARE(state->order().lines().size(), 1);
            QVERIFY(!state->order().closeSummary());
        } else {
            server().enqueue(reply, u"Mob:SaveRequest"_s);
            QSignalSpy ready(&state->order(), &SalespersonOrderState::nextLineReady);
            run(state->order().prepareAndSendProduct(kCafe));
            // The line did go out, so the next one may begin whatever the answer was. Compare the
            // tap without an address, where nothing was sent and the signal stays silent.
            QCOMPARE(ready.size(), 1);
            QCOMPARE(state->noticeText(),
                     std::optional(refused ? u"Não foi possível lançar a linha."_s : unknown));
            // A line is listed only once it is confirmed, so an unknown outcome lists nothing.
            QVERIFY(state->order().lines().isEmpty());
        }
        QVERIFY(!state->isSaving());
    }

    void aLineWhoseAnswerIsLost_data() { addLostReplyRows(); }
    // Three taps on the same product: the first loses its answer, the second repeats it under the
    // same comId, the third is a new line.
    void aLineWhoseAnswerIsLost() {
        QFETCH(LostReply, lost);
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = orderFor();
        const QString route = u"Mob:SaveRequest"_s;
        // Prepared before the tap, which takes the next reply on this route.
        loseNextReply(server(), lost, route);
        runLosing(server(), lost, route, clock,
                  [&] { return state->order().prepareAndSendProduct(kCafe); });
        QCOMPARE(state->noticeText(), std::optional(PosChangeUncertainException::kText));
        QVERIFY(state->order().lines().isEmpty());
        QVERIFY(!state->isSaving());
        // The ways of losing an answer differ in whether the server had already made the line. The
        // state cannot tell them apart, so what it shows above is the same for both.
        QCOMPARE(world().executions.orderLines, actedBeforeLosing(lost) ? 1 : 0);

        // The salesperson taps it again: the same line, carried out once.
        run(state->order().prepareAndSendProduct(kCafe));
        // One line either way: if the server had acted it recognises the comId and does not act
        // again, and if it had not it acts now.
        QCOMPARE(world().executions.orderLines, 1);
        QCOMPARE(world().orderLines.size(), 1);
        QCOMPARE(state->order().lines().size(), 1);
        // The notice speaks of a repeat in both cases, because the client only knows that it sent
        // the request again.
        QCOMPARE(state->noticeText(), std::optional(u"Linha lançada."_s + kRepeated));
        const QList<RecordedRequest> sent = requestsOn(route);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);

        // Once answered, the next tap is a line of its own.
        run(state->order().prepareAndSendProduct(kCafe));
        QCOMPARE(world().executions.orderLines, 2);
        QCOMPARE(state->order().lines().size(), 2);
        // The answer to the second tap settled the first, so its comId is used no more.
        QVERIFY(requestsOn(route).at(2).comId != sent.at(0).comId);
    }

    void aCloseWhoseAnswerIsLost_data() { addLostReplyRows(); }
    // The same rule for the close: asking again repeats the request under its comId and brings the
    // summary that was lost.
    void aCloseWhoseAnswerIsLost() {
        QFETCH(LostReply, lost);
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = orderFor();
        run(state->order().prepareAndSendProduct(kCafe));
        const QString route = u"Mob:CloseRequest"_s;
        loseNextReply(server(), lost, route);
        runLosing(server(), lost, route, clock, [&] { return state->order().closeRequest(); });
        QCOMPARE(state->noticeText(), std::optional(PosChangeUncertainException::kText));
        QVERIFY(!state->order().closeSummary());
        QCOMPARE(world().executions.orders, actedBeforeLosing(lost) ? 1 : 0);
        // The lines stay, and so may the close be asked for again.
        QCOMPARE(state->order().lines().size(), 1);
        QVERIFY(state->order().canCloseRequest());

        run(state->order().closeRequest());
        // The repeat closes no second order.
        QCOMPARE(world().executions.orders, 1);
        QCOMPARE(state->noticeText(), std::optional(u"Encomenda fechada."_s + kRepeated));
        // Number 1 and the total of the one line, also when the order had been closed by the
        // request whose answer was lost.
        QCOMPARE(state->order().closeSummary(),
                 std::optional(u"Talão/Documento gerado · ENC · 1 · Total 0.80"_s));
        QVERIFY(state->order().lines().isEmpty());
        const QList<RecordedRequest> sent = requestsOn(route);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);
    }

    // A close whose answer was lost and a line taken after it: the next
    // close is the close of what the server holds open, never the lost one's repeat.
    void theNextOrderIsNoRepeatOfALostClose_data() { addLostReplyRows(); }
    void theNextOrderIsNoRepeatOfALostClose() {
        QFETCH(LostReply, lost);
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = orderFor();
        run(state->order().prepareAndSendProduct(kCafe));
        const QString route = u"Mob:CloseRequest"_s;
        loseNextReply(server(), lost, route);
        runLosing(server(), lost, route, clock, [&] { return state->order().closeRequest(); });
        // This line changes what a close would cover, so the next close may not pass as the lost
        // one: the server could answer with the old order and leave Água open.
        run(state->order().prepareAndSendProduct(
            {.referencia = u"AGUA"_s, .descricao = u"Água 50cl"_s, .precoVenda = u"1.00"_s}));
        // The state lists both lines even if the server has already closed the first, because it
        // never heard that it did.
        QCOMPARE(state->order().lines().size(), 2);
        run(state->order().closeRequest());
        QCOMPARE(state->noticeText(), std::optional(u"Encomenda fechada."_s));
        QVERIFY(requestsOn(route).at(1).comId != requestsOn(route).at(0).comId);
        // Nothing is left open on the server: one order or two, as it acted.
        QCOMPARE(world().executions.orders, actedBeforeLosing(lost) ? 2 : 1);
        for (const BackOfficeWorld::OrderLine& line : world().orderLines) {
            QVERIFY(!line.order.isEmpty());
        }
    }

    // A line whose answer was lost and that was not repeated belongs to its
    // order and its customer: once the order is closed, or another customer
    // has been chosen, the same line is a line of its own, carried out.
    void aLostLineIsNoRepeatOnceItsOrderIsOver_data() {
        QTest::addColumn<LostReply>("lost");
        QTest::addColumn<bool>("closed");
        // Each way of losing a reply is combined with both ends of an order: its close, and the
        // choice of another customer.
        for (const auto& [name, lost] : lostReplies()) {
            QTest::addRow("order closed, %s", name) << lost << true;
            QTest::addRow("another customer, %s", name) << lost << false;
        }
    }
    // Loses a Café, ends the order it belonged to, then orders Café and Tosta and checks that
    // neither is taken for a repeat.
    void aLostLineIsNoRepeatOnceItsOrderIsOver() {
        QFETCH(LostReply, lost);
        QFETCH(bool, closed);
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = orderFor();
        const QString route = u"Mob:SaveRequest"_s;
        loseNextReply(server(), lost, route);
        runLosing(server(), lost, route, clock,
                  [&] { return state->order().prepareAndSendProduct(kCafe); });
        const bool acted = actedBeforeLosing(lost);
        if (closed) {
            // The order goes on with another product and is closed, while the lost Café is never
            // tapped again.
            run(state->order().prepareAndSendProduct(kTosta));
            run(state->order().closeRequest());
            QCOMPARE(state->noticeText(), std::optional(u"Encomenda fechada."_s));
        } else {
            // Away to customer 5 and back to 1: choosing the same customer again does not bring
            // the lost line back, and the notice reports nothing unconfirmed.
            run(state->search().selectClient({.code = u"5"_s, .name = u"Costa"_s}));
            run(state->search().selectClient({.code = u"1"_s, .name = u"Cliente"_s}));
            QCOMPARE(state->noticeText(), std::optional(u"Pode alterar os dados do cliente."_s));
            state->startRequest();
        }

        // The next order: Café and Tosta, both carried out.
        run(state->order().prepareAndSendProduct(kCafe));
        QCOMPARE(state->noticeText(), std::optional(u"Linha lançada."_s));
        run(state->order().prepareAndSendProduct(kTosta));
        QCOMPARE(state->order().lines().size(), 2);
        run(state->order().closeRequest());
        QCOMPARE(state->noticeText(), std::optional(u"Encomenda fechada."_s));
        const QList<RecordedRequest> sent = requestsOn(route);
        // Closed, the requests are Café, Tosta, Café, Tosta; otherwise Café, Café, Tosta. The new
        // Café is therefore at index 2 or at index 1.
        QCOMPARE(sent.size(), closed ? 4 : 3);
        QVERIFY(sent.at(closed ? 2 : 1).comId != sent.first().comId);
        // Each request but perhaps the first was carried out: four sent with the first not acted
        // on makes three executions.
        QCOMPARE(world().executions.orderLines, int(sent.size()) - (acted ? 0 : 1));
        // The order closed last holds the new Café and Tosta, and the lost
        // Café too when the server made it and no close took it before.
        QStringList last;
        for (const BackOfficeWorld::OrderLine& line : world().orderLines) {
            // Orders are numbered from 1 as they are closed, so the count of closes is also the
            // number of the last one.
            if (line.order == QString::number(world().executions.orders)) {
                last.append(line.product);
            }
        }
        // After a change of customer, a lost Café that the server had made is still open for
        // customer 1, and the close takes it too. In the other branch the first close has already
        // taken it along with Tosta.
        const QStringList expected = acted && !closed
                                         ? QStringList{u"CAFE"_s, u"CAFE"_s, u"TOSTA"_s}
                                         : QStringList{u"CAFE"_s, u"TOSTA"_s};
        QCOMPARE(last, expected);
    }

    // A line whose answer was lost, and the salesperson signs in again or the
    // application starts anew: the customer's order says what is still
    // unconfirmed, and tapping it again is its repeat, carried out once.
    void aLostLineIsRepeatedOnceAfterASignInOrARestart_data() {
        QTest::addColumn<LostReply>("lost");
        QTest::addColumn<bool>("restarted");
        for (const auto& [name, lost] : lostReplies()) {
            QTest::addRow("signed in again, %s", name) << lost << false;
            QTest::addRow("restarted, %s", name) << lost << true;
        }
    }
    // The unconfirmed line has to outlive the state that sent it, and in half of the rows the
    // application's run as well.
    void aLostLineIsRepeatedOnceAfterASignInOrARestart() {
        QFETCH(LostReply, lost);
        QFETCH(bool, restarted);
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = orderFor();
        const QString route = u"Mob:SaveRequest"_s;
        loseNextReply(server(), lost, route);
        runLosing(server(), lost, route, clock,
                  [&] { return state->order().prepareAndSendProduct(kCafe); });
        // The old state goes before the restart, and before a new one is made, so nothing it held
        // in memory can help the new one.
        state.reset();
        if (restarted) {
            restart();
        }

        state = SalespersonStateTest::makeState(signedInAgain());
        run(state->search().selectClient({.code = u"1"_s, .name = u"Cliente"_s}));
        // The notice gives the hour, the product and the quantity with its unit. It can be
        // compared word for word because the test runs on the manual clock.
        const std::optional<QString> unconfirmed(
            u"Por confirmar desde as 09:05: Café (1 Un). Repeti-lo não o faz duas vezes."_s);
        QCOMPARE(state->noticeText(), unconfirmed);
        state->startRequest();
        // Entering the order shows the notice again, though perhaps not at once, hence the wait.
        POS_TRY_COMPARE(state->noticeText(), unconfirmed);
        run(state->order().prepareAndSendProduct(kCafe));
        QCOMPARE(state->noticeText(), std::optional(u"Linha lançada."_s + kRepeated));
        QCOMPARE(state->order().lines().size(), 1);
        // Still one, whether the server made the line at the first tap or at this one.
        QCOMPARE(world().executions.orderLines, 1);
        QCOMPARE(world().orderLines.size(), 1);
        QList<RecordedRequest> sent = requestsOn(route);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);
        // The repeat travels under the new session's key but with the old comId: the id belongs to
        // the action, not to the session.
        QCOMPARE(sent.at(1).session, u"KEY-2"_s);

        // Answered, the next tap is a line of its own.
        run(state->order().prepareAndSendProduct(kCafe));
        QCOMPARE(state->noticeText(), std::optional(u"Linha lançada."_s));
        QCOMPARE(world().executions.orderLines, 2);
        sent = requestsOn(route);
        QVERIFY(sent.at(2).comId != sent.at(0).comId);
    }

    // What one user left unconfirmed is no repeat of another's.
    void anotherUsersLineIsALineOfItsOwn() {
        // The server makes the line and then drops the connection, the case in which a wrong
        // repeat would go unnoticed in the client: its line would be answered with the first
        // user's.
        server().enqueueAfterActing(ScriptedReply::closeConnection(), u"Mob:SaveRequest"_s);
        auto state = orderFor();
        run(state->order().prepareAndSendProduct(kCafe));
        QCOMPARE(state->noticeText(), std::optional(PosChangeUncertainException::kText));

        // Takes over the fields of the new session and changes only the user, so that nothing else
        // can explain the difference.
        GlobalData::Fields other = signedInAgain().fields();
        other.utilizador = u"rui"_s;
        state = SalespersonStateTest::makeState(GlobalData(other));
        run(state->search().selectClient({.code = u"1"_s, .name = u"Cliente"_s}));
        // The usual notice on choosing a customer: nothing is reported as unconfirmed to this
        // user.
        QCOMPARE(state->noticeText(), std::optional(u"Pode alterar os dados do cliente."_s));
        state->startRequest();
        run(state->order().prepareAndSendProduct(kCafe));
        QCOMPARE(state->noticeText(), std::optional(u"Linha lançada."_s));
        // Both users' lines were made, although product, customer and quantity are the same.
        QCOMPARE(world().executions.orderLines, 2);
        const QList<RecordedRequest> sent = requestsOn(u"Mob:SaveRequest"_s);
        QVERIFY(sent.at(1).comId != sent.at(0).comId);
    }

    void aFailureIsNotShownUnderTheLastOrdersSummary_data() {
        QTest::addColumn<bool>("closing");
        QTest::newRow("line") << false;
        QTest::newRow("close") << true;
    }
    void aFailureIsNotShownUnderTheLastOrdersSummary() {
        QFETCH(bool, closing);
        auto state = orderFor();
        run(state->order().prepareAndSendProduct(kCafe));
        run(state->order().closeRequest());
        // The summary of the finished order has to be there first, or its absence at the end would
        // mean nothing.
        QVERIFY(state->order().closeSummary());
        if (closing) {
            // The second close needs a line of its own, since the first emptied the list; the
            // fault is queued after it and so meets the close.
            run(state->order().prepareAndSendProduct(kCafe));
            server().enqueue(ScriptedReply::fault(u"Recusado"_s), u"Mob:CloseRequest"_s);
            run(state->order().closeRequest());
        } else {
            server().enqueue(ScriptedReply::fault(u"Recusado"_s), u"Mob:SaveRequest"_s);
            run(state->order().prepareAndSendProduct(kCafe));
        }
        QCOMPARE(state->noticeText(),
                 std::optional(closing ? u"Não foi possível fechar a encomenda."_s
                                       : u"Não foi possível lançar a linha."_s));
        QVERIFY(!state->order().closeSummary());
    }

    // The values are taken at the tap. Edits made while the line travels belong to the next one.
    void aLineIsListedAsItWasSent() {
        auto state = orderFor();
        holdReplies(u"Mob:SaveRequest"_s);
        state->order().editQuantity(u"2"_s);
        QCoro::Task<> sending = state->order().prepareAndSendProduct(kCafe);
        // Both fields change before the answer arrives. A line built from the fields at that time
        // would read 7 Cx, while the server has 2.
        state->order().editQuantity(u"7"_s);
        state->order().editUnit(u"Cx"_s);
        POS_AWAIT(std::move(sending));
        QCOMPARE(state->order().lines().value(0).quantity, u"2"_s);
        // Café is given here without a unit, so Un is what the field held when it was tapped.
        QCOMPARE(state->order().lines().value(0).unit, u"Un"_s);
        QCOMPARE(world().orderLines.value(0).quantity, u"2"_s);
    }

    void anotherCustomerWhileARequestIsHeld_data() {
        QTest::addColumn<QString>("held");
        QTest::newRow("line") << u"Mob:SaveRequest"_s;
        QTest::newRow("close") << u"Mob:CloseRequest"_s;
        QTest::newRow("product search") << u"Mob:POS.ReadProduct"_s;
    }
    // The customer changes while a request for the old one is unanswered; its late reply must
    // leave no trace in the new customer's order.
    void anotherCustomerWhileARequestIsHeld() {
        QFETCH(QString, held);
        auto state = orderFor();
        // Gives the close something to close, and the state a line that has to disappear with its
        // customer. It is sent before the replies are held, so it is answered at once.
        run(state->order().prepareAndSendProduct(kCafe));
        // The wait must outlast the choice of the other customer below, or the reply would come in
        // time and the test would check something else.
        holdReplies(held, 500ms);
        QCoro::Task<> request = held == u"Mob:SaveRequest" ? state->order().sendProduct(kCafe)
                                : held == u"Mob:CloseRequest"
                                    ? state->order().closeRequest()
                                    : state->order().searchProducts(u"cafe"_s);
        run(state->search().selectClient({.code = u"5"_s, .name = u"Costa"_s}));
        state->startRequest();
        QCOMPARE(state->entityCode(), u"5"_s);
        POS_AWAIT(std::move(request));
        // The held write no longer keeps the state saving once it has ended, though its result is
        // not shown.
        QVERIFY(!state->isSaving());
        // On the server the held write has been carried out for customer 1. Only the state, which
        // now shows customer 5, leaves it aside.
        QVERIFY(state->order().lines().isEmpty());
        QVERIFY(state->order().products().isEmpty());
        QVERIFY(!state->order().closeSummary());
        QVERIFY(!state->noticeText());
        // The new customer's own prices.
        run(state->order().searchProducts(u"cafe"_s));
        QCOMPARE(state->order().products().value(0).precoVenda, u"0.80"_s);
    }
};

QTEST_GUILESS_MAIN(TstPosVendedorOrder)
#include "tst_pos_vendedor_order.moc"
