// The stock screen's state and the supplier picker against the test back
// office over TLS: who may use it, the search with its pause, the reply
// readers, the send with its checks and outcomes, the company switch and the
// supplier search.
#include "backoffice/pos_stock_screen_state.h"
#include "backoffice/pos_supplier_search_screen.h"
#include "client/pos_change_uncertain_exception.h"
#include "client/pos_product_reader.h"
#include "i18n/pos_locale_catalog.h"
#include "i18n/pos_text.h"
#include "i18n/pos_translation_assets.h"
#include "platform/memory_preference_store.h"
#include "platform/memory_secure_store.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/lost_reply.h"
#include "support/manual_clock.h"
#include "support/recorded_request.h"
#include "support/reply_forms.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "support/unusable_reply.h"
#include "ui/frame_locale.h"
#include "ui/message_dialog.h"
#include "ui/navigator.h"

#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Fields = QList<std::pair<QString, QString>>;

// Waits until the coroutine has ended, so the checks after the call see the state it left. Tests
// that must act while a coroutine is still suspended keep it in a HeldSend instead.
void run(QCoro::Task<> task) {
    POS_AWAIT(std::move(task));
}

// Builds one row of a data set from a list of pairs, not a map, so the order is kept and a name
// may come twice; supplierSearchRows gives Contribuinte twice. Values are escaped, names are not.
// Both are put in by one arg call, so a "%1" inside a value is left as it is.
QString table(const Fields& fields) {
    QString out = u"<Table>"_s;
    for (const auto& [name, value] : fields) {
        out += u"<%1>%2</%1>"_s.arg(name, value.toHtmlEscaped());
    }
    // An empty list still gives a row, an element with nothing in it.
    return out + u"</Table>"_s;
}

// The Mob result holding the given markup as elements.
QString mobEnvelope(const QString& result) {
    // The markup is inserted without escaping, so the caller decides what the reader meets: plain
    // rows from dataSet, escaped pieces from inPieces, or a Fault standing beside the rows.
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<MobResponse xmlns=\"urn:pos/\"><MobResult>%1</MobResult></MobResponse>"
           "</soap:Body></soap:Envelope>"_s.arg(result);
}

// With no rows this gives an empty data set, which is a readable answer without results and must
// not be taken for a failure.
QString dataSet(const QStringList& rows) {
    return u"<NewDataSet>"_s + rows.join(QString()) + u"</NewDataSet>"_s;
}

// The description follows from the reference, so A1 is described as "Artigo A1". The stock text
// goes in as given, which lets a caller write "0" for a product without stock.
QString productRow(const QString& reference, const QString& stock) {
    return table({{u"Referencia"_s, reference},
                  {u"Descricao"_s, u"Artigo "_s + reference},
                  {u"Stock"_s, stock}});
}

// The document cut into pieces of that many characters, each its own element.
QString inPieces(const QString& document, int size) {
    QString out;
    // The cut is made on the plain text and each piece is escaped afterwards, so an entity such as
    // &lt; is never split. Cut at 10, "<NewDataSet><Table>..." begins with "<NewDataSe" and goes
    // on with "t><Table><". The last piece may be shorter. The size must be above zero, or the
    // loop would not end.
    for (qsizetype at = 0; at < document.size(); at += size) {
        out +=
            u"<XML_F52E2B61-18A1-11d1-B105-00805F49916B>%1</XML_F52E2B61-18A1-11d1-B105-"
            "00805F49916B>"_s.arg(document.mid(at, size).toHtmlEscaped());
    }
    return out;
}

// Looks the key up for the default QLocale at the time of the call, so an expectation written with
// it follows that locale. A test that changes the default has to put it back, or later
// expectations would be read in another language.
QString ui(const QString& key, const PosTextParams& params = {}) {
    return PosText::of(QLocale()).ui(key, params);
}

// Starts with a blank because it is appended straight after the sentence that says the product was
// sent. It is expected where a send repeats an unconfirmed one under the same comId.
const QString kRepeated = u" Era a repetição de um pedido por confirmar."_s;

// A send of the stock screen, left running (for a dialog it opens) until awaited.
struct HeldSend {
    // A QCoro task starts running when its function is called, so by the time the struct is filled
    // the send has already gone as far as its first suspension.
    QCoro::Task<> task;
    // Moves the task out, so it can be called once for each HeldSend.
    void finish() { POS_AWAIT(std::move(task)); }
};

}  // namespace

// Data rows carry their values as QVariant, so the types used as columns here must be known to
// Qt's meta-type system.
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(PosStockMode)

class TstPosStockScreenState : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    // The profile's secure store, and what the running application knows of
    // the sends left unconfirmed.
    std::shared_ptr<MemorySecureStore> m_secrets;
    // Handed to the states that makeState builds, so a send left unconfirmed by one state is known
    // to the next. restart() replaces it, while m_secrets stays, which is how a test tells what
    // was kept in the store from what was held in memory.
    std::shared_ptr<PosPendingChanges> m_pending;

    // The shop as the server holds it. Tests change it to prepare a case and read it to see what
    // was really booked, apart from what the screen says. The reference belongs to m_office and
    // ends with it in cleanup().
    BackOfficeWorld& world() { return m_office->server().world(); }
    TestBackOfficeServer& server() { return m_office->server(); }

    // Returns a list of its own, so requests that arrive later do not show up in a result already
    // taken. Tests call it again after a further step.
    QList<RecordedRequest> requestsOn(const QString& route) const {
        return m_office->server().requestsOn(route);
    }

    // Level 1 lets the user onto the stock screen. The second company has a third text that
    // differs from its name, so a label built from the wrong one would show in companySwitch. With
    // false, the companies stay as signedInFields gives them.
    GlobalData session(bool twoCompanies = true) const {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.nivel = u"1"_s;
        fields.description = u"Loja de Teste"_s;
        if (twoCompanies) {
            fields.companies = {{u"01"_s, u"Loja de Teste"_s, {}},
                                {u"02"_s, u"Armazém Norte"_s, u"Armazém Norte, S.A."_s}};
        }
        return m_office->session(fields);
    }

    // The remaining dependencies keep their defaults. Two states made one after the other share
    // m_pending, which the tests on repeats after a new sign-in depend on.
    std::unique_ptr<PosStockScreenState> makeState(GlobalData s) {
        PosStockScreenState::Dependencies deps;
        deps.pending = m_pending;
        return std::make_unique<PosStockScreenState>(std::move(s), std::move(deps));
    }

    // The application started anew with the same profile.
    void restart() {
        // Builds the record of unconfirmed sends again over the same secure store, with a new
        // preference store beside it. What is still known afterwards must therefore have come from
        // m_secrets. A state made earlier was given the former object, so the test drops that
        // state before calling this.
        m_pending = std::make_shared<PosPendingChanges>(
            m_secrets, ConfigService(std::make_shared<MemoryPreferenceStore>()));
    }

    // The same user signed in again: another session key.
    GlobalData signedInAgain() const {
        // Differs from session() in the session key and nothing else. A lost send must still be
        // recognised under the new key, so the record of it cannot be tied to the key it was sent
        // with.
        GlobalData::Fields fields = session().fields();
        fields.sessao = u"KEY-2"_s;
        return GlobalData(std::move(fields));
    }

    // The defaults name the first product of the sample shop, which is why tests can read
    // world().products.first() to see what sending this product did. Here stock is the flag that
    // says the product is stocked, not the quantity held.
    ProdutoPos stocked(const QString& reference = u"CAFE"_s,
                       const QString& description = u"Café"_s) const {
        return {.referencia = reference, .descricao = description, .stock = u"1"_s};
    }

  private slots:
    // Qt Test calls this before each test function and each data row, so requests, bookings and
    // unconfirmed sends start afresh. m_secrets has to be made before restart(), which hands it
    // on, and the server has to exist before the sample shop is opened on it.
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        m_secrets = std::make_shared<MemorySecureStore>();
        restart();
        QVERIFY(server().start());
        BackOfficeActions::openSampleShop(server());
    }
    // Runs after the slot has returned, when the states it held as locals are gone, so the server
    // outlives them. The secure store and the record of unconfirmed sends are replaced by the next
    // init().
    void cleanup() { m_office.reset(); }

    // Levels 0, 1 and 2 are let in after trimming, and 3 or a blank is refused. A yes in pos or
    // vendedor, in forms such as "S", " Yes " or "sim", shuts out a level that would otherwise do,
    // while "0" does not. The stock flag decides nothing: level 0 enters with it off and level 3
    // stays out with it on.
    void accessRule_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("pos");
        QTest::addColumn<QString>("vendedor");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("level 2, pos 0") << u"2"_s << u"0"_s << QString() << QString() << true;
        QTest::newRow("level with blanks")
            << u" 1 "_s << QString() << QString() << QString() << true;
        QTest::newRow("stock flag off") << u"0"_s << QString() << QString() << u"0"_s << true;
        QTest::newRow("level 3") << u"3"_s << QString() << QString() << u"1"_s << false;
        QTest::newRow("no level") << QString() << QString() << QString() << u"1"_s << false;
        // A level that is no number must be refused and not read as 0, because 0 is a level that
        // is let in.
        QTest::newRow("word level") << u"x"_s << QString() << QString() << QString() << false;
        QTest::newRow("point of sale S") << u"1"_s << u"S"_s << QString() << QString() << false;
        QTest::newRow("point of sale Yes")
            << u"1"_s << u" Yes "_s << QString() << QString() << false;
        QTest::newRow("salesperson") << u"1"_s << QString() << u"sim"_s << QString() << false;
    }
    // Fills the session fields itself, since session() fixes the level at 1.
    void accessRule() {
        QFETCH(QString, level);
        QFETCH(QString, pos);
        QFETCH(QString, vendedor);
        QFETCH(QString, stock);
        QFETCH(bool, allowed);
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.nivel = level;
        fields.pos = pos;
        fields.vendedor = vendedor;
        fields.stock = stock;
        QCOMPARE(makeState(m_office->session(fields))->canUseStock(), allowed);
    }

    void companyChoiceAndLabels() {
        // A choice is offered from two companies on. A list holding a single company is treated
        // like the session without the added companies.
        QVERIFY(!makeState(session(false))->offersCompanyChoice());
        GlobalData::Fields one = SignedInBackOffice::signedInFields();
        one.companies = {{u"01"_s, u"Loja"_s, {}}};
        QVERIFY(!makeState(m_office->session(one))->offersCompanyChoice());
        QVERIFY(makeState(session())->offersCompanyChoice());
        // Code and name are trimmed before they are joined. A blank name, or one equal to the
        // code, is left out, so the label is "02" and not "02 · 02".
        QCOMPARE(PosStockScreenState::companyLabel({u" 02 "_s, u" Armazém "_s, {}}),
                 u"02 · Armazém"_s);
        QCOMPARE(PosStockScreenState::companyLabel({u"02"_s, u"  "_s, {}}), u"02"_s);
        QCOMPARE(PosStockScreenState::companyLabel({u"02"_s, u"02"_s, {}}), u"02"_s);
        QCOMPARE(posStockModeText(PosStockMode::entrance), u"PosStockMode.entrance"_s);
    }

    void searchWaitsForThePauseAndTwoCharacters() {
        ManualClock clock;
        ScopedClock scoped(clock);
        auto state = makeState(session());
        state->editSearch(u"c"_s);
        state->editSearch(u"ca"_s);
        // A pause that ended would have begun its search inside the step.
        clock.advance(349ms);
        // The second edit does not remove the pause of the first: both are still waiting after 349
        // ms. Both end with the next millisecond, yet a single request goes out, for "ca".
        QCOMPARE(clock.pendingDelays(), 2);
        QVERIFY(!state->loading());
        QVERIFY(requestsOn(u"Mob:POS.ReadProduct"_s).isEmpty());
        clock.advance(1ms);
        // The clock is moved by hand, but the reply comes over a real connection and needs the
        // event loop, so the result is waited for.
        POS_TRY_COMPARE(state->products().size(), 1);
        QVERIFY(!state->loading());
        const QList<RecordedRequest> sent = requestsOn(u"Mob:POS.ReadProduct"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query, u"ca"_s);
        // A search in inventory mode has no supplier, and Entity then goes out as "0".
        QCOMPARE(sent.first().element(u"Entity"), u"0"_s);
        QCOMPARE(state->products().first().referencia, u"CAFE"_s);

        // One character empties the list, asks nothing and says nothing.
        state->editSearch(u"a"_s);
        clock.advance(350ms);
        // The emptying also waits for the pause, so it is looked for after the 350 ms and not
        // straight after the edit.
        POS_TRY_VERIFY(state->products().isEmpty());
        QVERIFY(!state->statusMessage());
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 1);

        // A submit searches at once and leaves the pending pause to search again.
        state->editSearch(u"ag"_s);
        // The edit on the line before started a pause of its own. The submit makes request 2
        // without waiting for it, and when that pause ends the same text is asked again as request
        // 3.
        run(state->submitSearch(u"ag"_s));
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 2);
        QCOMPARE(state->products().first().referencia, u"AGUA"_s);
        clock.advance(350ms);
        POS_TRY_COMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 3);
    }

    // Four ways for a reply to say that a product is not stocked. An absent element counts the
    // same as "0", so a product whose stock is not mentioned is hidden from a count.
    void inventoryKeepsOnlyStockedProducts_data() {
        QTest::addColumn<QString>("flag");
        QTest::newRow("0") << u"<Stock>0</Stock>"_s;
        QTest::newRow("empty") << u"<Stock></Stock>"_s;
        QTest::newRow("não") << u"<Stock>não</Stock>"_s;
        QTest::newRow("absent") << QString();
    }
    void inventoryKeepsOnlyStockedProducts() {
        QFETCH(QString, flag);
        // The row is written by hand because the Stock element must be missing altogether in one
        // case. The underscore in the description is there for productDescription, which shows it
        // as a blank.
        const QString reply = mobEnvelope(
            dataSet({u"<Table><Referencia>X1</Referencia><Descricao>Caixa_grande</Descricao>"_s +
                     flag + u"</Table>"_s}));
        auto state = makeState(session());
        server().enqueue(ScriptedReply::text(reply), u"Mob:POS.ReadProduct"_s);
        run(state->searchProducts(u"x1"_s));
        QVERIFY(state->products().isEmpty());
        // The reply does hold a row, but the filter for inventory runs before the list is judged
        // empty, so the clerk reads that no product was found.
        QCOMPARE(state->statusMessage(), std::optional(ui(u"noProductsFound"_s)));

        // The same reply lists the product in entrance mode, where the filter does not apply.
        // Listed does not mean it can be sent, as the send below shows.
        state->chooseMode(PosStockMode::entrance);
        server().enqueue(ScriptedReply::text(reply), u"Mob:POS.ReadProduct"_s);
        run(state->searchProducts(u"x1"_s));
        QCOMPARE(state->products().size(), 1);
        QCOMPARE(PosStockScreenState::productDescription(state->products().first()),
                 u"Caixa grande"_s);
        // No supplier has been given either, yet the refusal is about stock: that check comes
        // first. Since the send is refused before any dialog, no navigator is needed.
        run(state->sendProduct(state->products().first(), nullptr));
        QCOMPARE(state->statusMessage(),
                 std::optional(ui(u"productNoStock"_s, {{u"product"_s, u"Caixa grande"_s}})));
        QVERIFY(requestsOn(u"Mob:SaveStock"_s).isEmpty());

        // Back to inventory: the products without stock go, and so does the status.
        state->chooseMode(PosStockMode::inventory);
        QVERIFY(state->products().isEmpty());
        QVERIFY(!state->statusMessage());
    }

    void productRows_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<PosStockMode>("mode");
        QTest::addColumn<QStringList>("references");
        QStringList hundred;
        QStringList expected;
        for (int i = 0; i < 100; ++i) {
            hundred.append(productRow(u"R%1"_s.arg(i), u"1"_s));
            // The list stops at 80 products, taken in the order of the reply. Of R0 to R99 it
            // keeps R0 to R79.
            if (i < 80) {
                expected.append(u"R%1"_s.arg(i));
            }
        }
        QTest::newRow("100 stocked rows list 80")
            << mobEnvelope(dataSet(hundred)) << PosStockMode::inventory << expected;
        // A blank element does not end the lookup; the next known name is tried. In the first row
        // the blank Referencia gives way to Reference, and the blank Stock to TemStock. The second
        // row is stocked but has neither reference nor description, so it is dropped. The third is
        // read from Produto and Tem_Stock.
        QTest::newRow("names in turn, blank rows skipped")
            << mobEnvelope(dataSet(
                   {table({{u"Referencia"_s, u" "_s},
                           {u"Reference"_s, u"EN1"_s},
                           {u"Stock"_s, u" "_s},
                           {u"TemStock"_s, u"sim"_s}}),
                    table(
                        {{u"Referencia"_s, u""_s}, {u"Descricao"_s, u" "_s}, {u"Stock"_s, u"1"_s}}),
                    table({{u"Produto"_s, u"P2"_s}, {u"Tem_Stock"_s, u"S"_s}})}))
            << PosStockMode::inventory << QStringList{u"EN1"_s, u"P2"_s};
        // The size is far above the length of the document, so it stays whole. What is tested is
        // the escaping alone: the rows arrive as text within one element and must be parsed a
        // second time.
        QTest::newRow("one escaped piece")
            << mobEnvelope(inPieces(dataSet({productRow(u"A1"_s, u"1"_s)}), 100000))
            << PosStockMode::inventory << QStringList{u"A1"_s};
        QStringList thirty;
        QStringList thirtyRefs;
        // Stock alternates between "0" and "1", and all thirty are expected because entrance mode
        // does not filter.
        for (int i = 0; i < 30; ++i) {
            thirty.append(productRow(u"LONG-%1"_s.arg(i), i % 2 ? u"1"_s : u"0"_s));
            thirtyRefs.append(u"LONG-%1"_s.arg(i));
        }
        // A row with a one-digit number is 98 characters long, so cutting at 97 shifts the cut by
        // one from row to row and falls in different tags and texts. The pieces have to be joined
        // before they are parsed.
        QTest::newRow("cut into many pieces")
            << mobEnvelope(inPieces(dataSet(thirty), 97)) << PosStockMode::entrance << thirtyRefs;
        // Joined, the pieces give a document whose Referencia is not closed. The expected result
        // is no rows at all, not the half-read reference A.
        QTest::newRow("pieces that do not parse")
            << mobEnvelope(inPieces(u"<NewDataSet><Table><Referencia>A</Table>"_s, 10))
            << PosStockMode::entrance << QStringList();
        QTest::newRow("a fault has no rows")
            << QString::fromUtf8(ScriptedReply::fault(u"Erro"_s).body) << PosStockMode::entrance
            << QStringList();
    }
    // Calls the reader directly, without a state or a request. The second argument of stockList
    // turns the stock filter on, as inventory mode needs.
    void productRows() {
        QFETCH(QString, reply);
        QFETCH(PosStockMode, mode);
        QFETCH(QStringList, references);
        QStringList read;
        const QList<ProdutoPos> listed = PosProductReader::stockList(
            PosProductReader::read(reply, PosProductReader::Reading::stock),
            mode == PosStockMode::inventory);
        for (const ProdutoPos& product : listed) {
            read.append(product.referencia);
            // The reading for stock leaves these two fields unfilled, whatever the row holds.
            QVERIFY(product.servico.isEmpty() && product.existencias.isEmpty());
        }
        QCOMPARE(read, references);
    }

    void longListsComeInPiecesFromTheServer() {
        // The server itself now cuts its product replies, so this takes the path of the "cut into
        // many pieces" row through the whole client.
        world().productPieceSize = 2033;
        for (int i = 0; i < 120; ++i) {
            world().products.append({u"PECA-%1"_s.arg(i, 3, 10, QChar(u'0')),
                                     u"Peça de teste número %1"_s.arg(i), u"1.00"_s});
        }
        auto state = makeState(session());
        run(state->searchProducts(u"peça"_s));
        QCOMPARE(state->products().size(), 80);
        // The numbers are padded to three digits and begin at 000, so the 80th product listed is
        // PECA-079. It shows that the limit keeps the first ones and that the order survives the
        // joining.
        QCOMPARE(state->products().at(79).referencia, u"PECA-079"_s);
        QVERIFY(!state->statusMessage());
    }

    // The last column counts the requests that reach the server. "cafe" makes a second one, while
    // "c" is too short to be sent but must still replace the earlier search.
    void theNewestSearchWins_data() {
        QTest::addColumn<QString>("later");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("requests");
        QTest::newRow("a longer text") << u"cafe"_s << QStringList{u"CAFE"_s} << 2;
        QTest::newRow("a text too short to search") << u"c"_s << QStringList() << 1;
    }

    // The reply for "ca" comes after the later search has been shown: it
    // replaces nothing, and the screen is not left loading.
    void theNewestSearchWins() {
        QFETCH(QString, later);
        QFETCH(QStringList, shown);
        QFETCH(int, requests);
        // A second product matching "ca", so that the late reply would put CAIXA on the screen if
        // it were taken. With CAFE alone it would look the same as the reply for "cafe".
        world().products.append({u"CAIXA"_s, u"Caixa de cartão"_s, u"0.40"_s});
        auto state = makeState(session());
        server().holdNext(u"Mob:POS.ReadProduct"_s);
        HeldSend earlier{state->submitSearch(u"ca"_s)};
        // The later search may start once the server holds the first request. Sooner, the later
        // request could be the one that is held.
        POS_TRY_COMPARE(server().heldCount(), 1);
        QVERIFY(state->loading());
        run(state->submitSearch(later));
        const auto references = [&state] {
            QStringList out;
            for (const ProdutoPos& product : state->products()) {
                out.append(product.referencia);
            }
            return out;
        };
        QCOMPARE(references(), shown);
        QVERIFY(server().releaseOne());
        earlier.finish();
        // Makes sure that the late answer was really sent. Without this the list would also be
        // unchanged if the reply had not come at all.
        QCOMPARE(server().answersSent(), requests);
        QCOMPARE(references(), shown);
        QVERIFY(!state->loading());
        // The status is checked for the row that lists a product; for the text that is too short
        // this line accepts any.
        QVERIFY(!state->statusMessage() || shown.isEmpty());
    }

    void searchFailures_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("status");
        // No reply is a failed search, never "no product found".
        QTest::newRow("no reply") << ScriptedReply::closeConnection() << u"productSearchFailed"_s;
        QTest::newRow("unreadable")
            << ScriptedReply::text(u"<a><b></a>"_s) << u"productSearchFailed"_s;
    }
    void searchFailures() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, status);
        // A good search comes first, so there is a list on the screen. The failed one must take it
        // away, or the clerk would see old products beside the message of failure.
        auto state = makeState(session());
        run(state->searchProducts(u"cafe"_s));
        QCOMPARE(state->products().size(), 1);
        server().enqueue(reply, u"Mob:POS.ReadProduct"_s);
        run(state->searchProducts(u"cafe"_s));
        QVERIFY(state->products().isEmpty());
        QVERIFY(!state->loading());
        QCOMPARE(state->statusMessage(), std::optional(ui(status)));
    }

    // Whatever keeps the answer from the clerk, the search says it failed;
    // one the service answers with no product says that none was found.
    void aFailedSearchSaysSo_data() { addUnusableReplyRows(); }
    void aFailedSearchSaysSo() {
        QFETCH(UnusableReply, unusable);
        ManualClock clock;
        ScopedClock scoped(clock);
        auto state = makeState(session());
        runUnusable(server(), unusable, u"Mob:POS.ReadProduct"_s, clock,
                    [&] { return state->searchProducts(u"cafe"_s); });
        // One request, so a failed search is not sent again by itself. Asking again is left to the
        // user.
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 1);
        QVERIFY(state->products().isEmpty());
        QVERIFY(!state->loading());
        QCOMPARE(state->statusMessage(), std::optional(ui(u"productSearchFailed"_s)));

        // The same state can search again after the failure, and the message changes from failed
        // to not found because this time an answer came.
        run(state->searchProducts(u"zzz"_s));
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 2);
        QCOMPARE(state->statusMessage(), std::optional(ui(u"noProductsFound"_s)));
    }

    // The rows with a refusal expect no request. The others give the Qty and GrossQty to be sent,
    // where a text that is no number falls back to 1 for the quantity and 0 for the gross.
    void sendChecks_data() {
        QTest::addColumn<PosStockMode>("mode");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<bool>("stockedProduct");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("grossQty");
        const auto inventory = PosStockMode::inventory;
        const auto entrance = PosStockMode::entrance;
        QTest::newRow("blank quantities") << inventory << QString() << true << QString()
                                          << QString() << QString() << u"1"_s << u"0"_s;
        QTest::newRow("abc") << inventory << QString() << true << u"abc"_s << QString() << QString()
                             << u"1"_s << u"0"_s;
        // Both words can be parsed as floating-point values, yet they must not reach the server.
        // They are treated like "abc" and give 1 and 0.
        QTest::newRow("NaN is no number") << inventory << QString() << true << u"NaN"_s
                                          << u"Infinity"_s << QString() << u"1"_s << u"0"_s;
        // The decimal comma is accepted and sent as a point, "2,5" becoming "2.5". A quantity of 0
        // passes as long as the gross is above zero.
        QTest::newRow("gross only") << inventory << QString() << true << u"0"_s << u"2,5"_s
                                    << QString() << u"0"_s << u"2.5"_s;
        QTest::newRow("both zero") << inventory << QString() << true << u"0"_s << u"0"_s
                                   << u"Informe uma quantidade."_s << QString() << QString();
        // A gross below zero does not make up for a quantity of 0, so the pair is refused like two
        // zeros.
        QTest::newRow("negative gross") << inventory << QString() << true << u"0"_s << u"-1"_s
                                        << u"Informe uma quantidade."_s << QString() << QString();
        // A supplier of blanks counts as none. Both quantities are 0 as well, so the row also
        // fixes the order: the supplier is asked for before a quantity.
        QTest::newRow("entrance without supplier")
            << entrance << u" "_s << true << u"0"_s << u"0"_s
            << u"Na entrada, informe o fornecedor."_s << QString() << QString();
        // Stock, supplier and quantity are all wrong here, and the clerk is told about the stock.
        // The three checks run in that order and stop at the first that fails.
        QTest::newRow("no stock comes first")
            << entrance << QString() << false << u"0"_s << u"0"_s
            << ui(u"productNoStock"_s, {{u"product"_s, u"Tosta mista"_s}}) << QString()
            << QString();
    }
    void sendChecks() {
        QFETCH(PosStockMode, mode);
        QFETCH(QString, supplier);
        QFETCH(bool, stockedProduct);
        QFETCH(QString, quantity);
        QFETCH(QString, gross);
        QFETCH(QString, refusal);
        QFETCH(QString, qty);
        QFETCH(QString, grossQty);
        auto state = makeState(session());
        state->chooseMode(mode);
        state->editSupplierNumber(supplier);
        state->editQuantity(quantity);
        state->editGrossQuantity(gross);
        const ProdutoPos product = stockedProduct ? stocked()
                                                  : ProdutoPos{.referencia = u"TOSTA"_s,
                                                               .descricao = u"Tosta mista"_s,
                                                               .stock = u"0"_s};
        // The false leaves out what follows a send by default, the notice after a count or the
        // question after a receipt. The plain sentence that the product was sent then remains to
        // be checked.
        run(state->sendProduct(product, nullptr, false));
        const QList<RecordedRequest> sent = requestsOn(u"Mob:SaveStock"_s);
        if (!refusal.isEmpty()) {
            QCOMPARE(state->statusMessage(), std::optional(refusal));
            QVERIFY(sent.isEmpty());
            return;
        }
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query, u"Stock"_s);
        QCOMPARE(sent.first().element(u"Entity"), u"0"_s);
        QCOMPARE(sent.first().element(u"Product"), u"CAFE"_s);
        QCOMPARE(sent.first().element(u"Qty"), qty);
        QCOMPARE(sent.first().element(u"GrossQty"), grossQty);
        QCOMPARE(sent.first().element(u"Type"), u"Un"_s);
        QCOMPARE(state->statusMessage(), std::optional(u"Café enviado com sucesso."_s));
        // A send does not tidy the field: the text typed stays, even "abc", for which 1 was sent.
        QCOMPARE(state->quantityText(), quantity);
    }

    // The notice after a count is in the frame's language, as the shipped
    // assets and tables hold it, whatever QLocale makes of that language (it
    // takes a bare "ar" for Egypt's Arabic, which no table is filed under).
    void inventorySendShowsTheAfterSendText_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("notice");
        QTest::newRow("pt-PT") << u"pt-PT"_s
                               << u"Lançamento enviado. Quando houver diferença, o documento "
                                  "INV/INV- fica aberto; o fecho deve ser indicado no sistema "
                                  "web."_s;
        // The document's code is held in its own direction within the Arabic.
        QTest::newRow("ar") << u"ar"_s
                            << u"تم إرسال القيد. عند وجود فرق يبقى المستند \u2066INV/INV-\u2069 "
                               "مفتوحًا؛ ويجب تحديد الإغلاق في نظام الويب."_s;
        QTest::newRow("en-GB") << u"en-GB"_s
                               << u"Entry sent. When there is a difference, the INV/INV- "
                                  "document stays open; it must be closed in the web system."_s;
    }
    void inventorySendShowsTheAfterSendText() {
        QFETCH(QString, language);
        QFETCH(QString, notice);
        // The texts must be loaded before the send, since the notice is looked up in them.
        POS_AWAIT(PosTranslationAssets::load());
        const PosLocaleTag frame = PosLocaleCatalog::materialLocale(language);
        // Read before the default is changed, as the guard needs the former value.
        const QLocale before;
        FrameLocale::set(frame);
        QLocale::setDefault(frame.toQLocale());
        // A failed QCOMPARE returns from the slot at once, so the restoring is left to a guard.
        // The QLocale default goes back to what it was, and the frame's locale is set to pt-PT.
        const auto restore = qScopeGuard([before] {
            FrameLocale::set(PosLocaleCatalog::ptPt().locale());
            QLocale::setDefault(before);
        });
        auto state = makeState(session());
        // Uses the default third argument, so the notice replaces the sentence that the product
        // was sent. A count opens no dialog, which is why it works without a navigator.
        run(state->sendProduct(stocked(), nullptr));
        QCOMPARE(state->statusMessage(), std::optional(notice));
        QCOMPARE(world().stockMoves.size(), 1);
        QCOMPARE(world().stockMoves.first().company, u"01"_s);
        QVERIFY(!state->sending());
    }

    void entranceAsksToCloseTheDocuments_data() {
        // The value is also the index of the button to click: 0 leaves the documents open and 1
        // asks to close them.
        QTest::addColumn<int>("answer");  // -1: the dialog closed without one
        QTest::addColumn<QString>("status");
        // Choosing to close sends nothing. The status says that the service lacks the action for
        // it, and the documents are not closed by another way.
        QTest::newRow("Fechar") << 1
                                << u"Falta expor no Soap_Mob a action oficial de fecho de "
                                   "documentos de stock. Não fechei por SQL direto."_s;
        QTest::newRow("Deixar aberto") << 0 << u"Café enviado com sucesso."_s;
        QTest::newRow("dismissed") << -1 << u"Café enviado com sucesso."_s;
    }
    void entranceAsksToCloseTheDocuments() {
        QFETCH(int, answer);
        QFETCH(QString, status);
        Navigator navigator;
        navigator.push(new NavigatorPage);
        auto state = makeState(session());
        state->chooseMode(PosStockMode::entrance);
        state->editSupplierNumber(u"2"_s);
        state->chooseUnit(u"Br"_s);
        state->editQuantity(u"2,5"_s);
        // The send stays suspended while its question is open, so it is held here and finished
        // after the dialog has been answered.
        HeldSend sending{state->sendProduct(stocked(), &navigator)};
        POS_TRY_VERIFY(navigator.currentDialog());
        // The success is already shown while the question is open: the receipt has been booked,
        // and the answer has no bearing on it.
        QCOMPARE(state->statusMessage(), std::optional(u"Café enviado com sucesso."_s));
        NavigatorDialog* dialog = navigator.currentDialog();
        QCOMPARE(dialog->objectName(), u"stockCloseDocuments"_s);
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0)->text(), ui(u"leaveOpen"_s));
        QCOMPARE(buttons.at(1)->text(), ui(u"close"_s));
        // Closing the dialog without a result must count as leaving the documents open, so the
        // status stays as it was.
        if (answer < 0) {
            navigator.closeDialog(dialog);
        } else {
            buttons.at(answer)->click();
        }
        sending.finish();
        QCOMPARE(state->statusMessage(), std::optional(status));
        // One request in all, whichever answer was given.
        QCOMPARE(server().requests().size(), 1);
        const RecordedRequest& sent = server().requests().first();
        // A receipt goes as "Entrance" with the supplier number in Entity, where a count goes as
        // "Stock" with "0". The typed "2,5" is sent with a point.
        QCOMPARE(sent.query, u"Entrance"_s);
        QCOMPARE(sent.element(u"Entity"), u"2"_s);
        QCOMPARE(sent.element(u"Qty"), u"2.5"_s);
        QCOMPARE(sent.element(u"Type"), u"Br"_s);
    }

    // Two outcomes are told apart. An answer that says the send was refused gives the plain
    // failure. One that leaves open whether it was booked gives the uncertain message, followed by
    // the stock read back from the server.
    void sendFailures_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("status");
        const QString failed = u"Não foi possível enviar Café."_s;
        // Nothing that tells whether it was booked: the stock the server holds is shown.
        const QString unknown =
            PosChangeUncertainException::kText + u" Stock de Café no servidor: 0."_s;
        QTest::newRow("dropped connection") << ScriptedReply::closeConnection() << unknown;
        QTest::newRow("soap fault") << ScriptedReply::fault(u"Artigo bloqueado."_s) << failed;
        // The failure sits in a data row of a well-formed answer, without a fault. The capitals
        // differ from those in the row without an envelope further down, so the word is matched
        // regardless of case.
        QTest::newRow("exception in data")
            << ScriptedReply::text(
                   mobEnvelope(dataSet({table({{u"Status"_s, u"System.EXCEPTION: timeout"_s}})})))
            << failed;
        // A page from something between client and service says nothing about the booking, so it
        // counts as unknown and not as refused.
        QTest::newRow("proxy page")
            << ScriptedReply::bytes("<html><body><h1>502 Bad Gateway</h1></body></html>",
                                    "text/html", 502)
            << unknown;
        QTest::newRow("expired session") << ScriptedReply::fault(u"Sessão Inválida"_s) << failed;
        // The words of failure hold in an answer that is no envelope.
        QTest::newRow("exception without an envelope")
            << ScriptedReply::bytes("System.InvalidOperationException: Artigo bloqueado.",
                                    "text/plain", 500)
            << failed;
        // Not read to its end: a fault may lie past the limit.
        QTest::newRow("fault after nesting too deep to read")
            << ScriptedReply::text(soapBody(nestedDeep(QString(), 300) +
                                            u"<Fault><Reason>Recusado</Reason></Fault>"_s),
                                   500)
            << unknown;
    }
    void sendFailures() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, status);
        // The scripted reply takes the place of the server's own handling, so nothing is booked,
        // and the quantity read back stays at 0.
        server().enqueue(reply, u"Mob:SaveStock"_s);
        Navigator navigator;
        navigator.push(new NavigatorPage);
        auto state = makeState(session());
        state->chooseMode(PosStockMode::entrance);
        state->editSupplierNumber(u"2"_s);
        // Sent with a navigator and the default third argument, so a success would open the
        // question about the documents. The check below that there is no dialog therefore means
        // something.
        run(state->sendProduct(stocked(), &navigator));
        QCOMPARE(state->statusMessage(), std::optional(status));
        QVERIFY(!state->sending());
        QVERIFY(!navigator.currentDialog());
        // The supplier is kept after a failure, so the clerk can repeat the send without entering
        // it again.
        QCOMPARE(state->supplierNumber(), u"2"_s);
        QCOMPARE(world().executions.stockBookings, 0);
    }

    // A count or a receipt whose answer is lost: the stock the server holds
    // is read back and shown beside the word that it may have been booked,
    // and the user's repeat is booked once.
    void aSendWhoseAnswerIsLost_data() {
        QTest::addColumn<PosStockMode>("mode");
        QTest::addColumn<LostReply>("lost");
        for (const auto& [name, lost] : lostReplies()) {
            QTest::addRow("count, %s", name) << PosStockMode::inventory << lost;
            QTest::addRow("receipt, %s", name) << PosStockMode::entrance << lost;
        }
    }
    void aSendWhoseAnswerIsLost() {
        QFETCH(PosStockMode, mode);
        QFETCH(LostReply, lost);
        ManualClock clock;
        const ScopedClock installed(clock);
        // Starts from 10 so that the three possible results can be told apart when the stock is
        // read back.
        world().products.first().quantity = u"10"_s;
        auto state = makeState(session());
        state->chooseMode(mode);
        state->editSupplierNumber(u"2"_s);
        state->editQuantity(u"3"_s);
        const QString route = u"Mob:SaveStock"_s;
        loseNextReply(server(), lost, route);
        runLosing(server(), lost, route, clock,
                  [&] { return state->sendProduct(stocked(), nullptr, false); });
        const bool acted = actedBeforeLosing(lost);
        const bool receipt = mode == PosStockMode::entrance;
        // If the server lost the send before acting, it still holds 10. A receipt adds to the
        // stock, 10 + 3 = 13, while a count replaces it with 3.
        const QString held = !acted ? u"10"_s : receipt ? u"13"_s : u"3"_s;
        QCOMPARE(state->statusMessage(),
                 std::optional(PosChangeUncertainException::kText +
                               u" Stock de Café no servidor: "_s + held + u"."_s));
        QCOMPARE(world().executions.stockBookings, acted ? 1 : 0);
        // The read back asks for the product by its reference. value(0) gives an empty request
        // instead of failing when none was made, and the comparison then reports it.
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).value(0).query, u"CAFE"_s);
        QVERIFY(!state->sending());

        // The same line sent again carries the comId of the first. If the server had acted, it
        // recognises the repeat and books nothing more; if not, it books now. Either way there is
        // one booking.
        run(state->sendProduct(stocked(), nullptr, false));
        QCOMPARE(state->statusMessage(), std::optional(u"Café enviado com sucesso."_s + kRepeated));
        QCOMPARE(world().executions.stockBookings, 1);
        QCOMPARE(world().stockMoves.size(), 1);
        // A receipt booked twice would show here as 16. For a count the quantity could not tell,
        // since setting 3 twice gives 3, so the number of bookings is checked as well.
        QCOMPARE(world().products.first().quantity, receipt ? u"13"_s : u"3"_s);
        const QList<RecordedRequest> sent = requestsOn(route);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);

        // Answered, the next send of the same line is a booking of its own.
        run(state->sendProduct(stocked(), nullptr, false));
        QCOMPARE(world().executions.stockBookings, 2);
    }

    // A count whose answer was lost and that was not repeated: once another
    // send has been taken, or the company switched, the same count is a
    // count of its own, booked.
    void aLostCountIsNoRepeatOnceTheCountMovesOn_data() {
        QTest::addColumn<LostReply>("lost");
        QTest::addColumn<bool>("switched");
        for (const auto& [name, lost] : lostReplies()) {
            QTest::addRow("another product taken, %s", name) << lost << false;
            QTest::addRow("company switched, %s", name) << lost << true;
        }
    }
    void aLostCountIsNoRepeatOnceTheCountMovesOn() {
        QFETCH(LostReply, lost);
        QFETCH(bool, switched);
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = makeState(session());
        state->editQuantity(u"3"_s);
        const QString route = u"Mob:SaveStock"_s;
        loseNextReply(server(), lost, route);
        runLosing(server(), lost, route, clock,
                  [&] { return state->sendProduct(stocked(), nullptr, false); });
        const bool acted = actedBeforeLosing(lost);
        if (switched) {
            // Goes to 02 and back to 01, so the last send has the same company, product and
            // quantity as the lost one. The switch alone is what stops it from being taken as a
            // repeat.
            run(state->chooseCompany(u"02"_s));
            run(state->chooseCompany(u"01"_s));
        } else {
            run(state->sendProduct(stocked(u"AGUA"_s, u"Água 50cl"_s), nullptr, false));
            QCOMPARE(state->statusMessage(), std::optional(u"Água 50cl enviado com sucesso."_s));
        }

        run(state->sendProduct(stocked(), nullptr, false));
        // The sentence has no addition about a repeat, which it would have if the lost send were
        // still awaiting confirmation.
        QCOMPARE(state->statusMessage(), std::optional(u"Café enviado com sucesso."_s));
        const QList<RecordedRequest> sent = requestsOn(route);
        // With the switch there are the lost send and the last one. Otherwise the send of AGUA
        // lies between them and makes three.
        QCOMPARE(sent.size(), switched ? 2 : 3);
        QVERIFY(sent.last().comId != sent.first().comId);
        // The sends all count as bookings except a lost one on which the server did not act. With
        // another product that gives 3 or 2, with the switch 2 or 1.
        QCOMPARE(world().executions.stockBookings, int(sent.size()) - (acted ? 0 : 1));
        QCOMPARE(world().products.first().quantity, u"3"_s);
    }

    // A count whose answer was lost, and the user signs in again or the
    // application starts anew: the screen says what is unconfirmed, and the
    // same count sent again is its repeat, booked once.
    void aLostCountIsRepeatedOnceAfterASignInOrARestart_data() {
        QTest::addColumn<LostReply>("lost");
        QTest::addColumn<bool>("restarted");
        for (const auto& [name, lost] : lostReplies()) {
            QTest::addRow("signed in again, %s", name) << lost << false;
            QTest::addRow("restarted, %s", name) << lost << true;
        }
    }
    void aLostCountIsRepeatedOnceAfterASignInOrARestart() {
        QFETCH(LostReply, lost);
        QFETCH(bool, restarted);
        ManualClock clock;
        const ScopedClock installed(clock);
        auto state = makeState(session());
        state->editQuantity(u"3"_s);
        const QString route = u"Mob:SaveStock"_s;
        loseNextReply(server(), lost, route);
        runLosing(server(), lost, route, clock,
                  [&] { return state->sendProduct(stocked(), nullptr, false); });
        // The screen's own memory goes first, so whatever the next state knows must come from
        // m_pending or, after a restart, from m_secrets.
        state.reset();
        if (restarted) {
            restart();
        }

        state = makeState(signedInAgain());
        // Called on a state that has sent nothing itself. The line names the product, quantity and
        // unit of the lost send, which must therefore have been kept along with its comId.
        run(state->showUnconfirmed());
        QCOMPARE(state->statusMessage(),
                 std::optional(u"Por confirmar desde as 09:05: Café (3 Un). "
                               "Repeti-lo não o faz duas vezes."_s));
        // The new state knows nothing of what was typed in the former one, so 3 is entered again
        // to make the same count.
        state->editQuantity(u"3"_s);
        run(state->sendProduct(stocked(), nullptr, false));
        QCOMPARE(state->statusMessage(), std::optional(u"Café enviado com sucesso."_s + kRepeated));
        QCOMPARE(world().executions.stockBookings, 1);
        QCOMPARE(world().stockMoves.size(), 1);
        const QList<RecordedRequest> sent = requestsOn(route);
        QCOMPARE(sent.size(), 2);
        // The comId outlived both the state and the session key, and the restart where there was
        // one. With a new one, a server that had already acted would book the count twice.
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);

        // Taken, nothing is left unconfirmed to say.
        auto next = makeState(signedInAgain());
        run(next->showUnconfirmed());
        QVERIFY(!next->statusMessage());
    }

    // The read after a lost answer fails as well: only the word that it may have been booked.
    void aLostSendWhoseStockCannotBeRead() {
        // The send is carried out before its connection drops, hence the one booking at the end.
        // The reply for the product read is dropped as well, so no stock can be named.
        server().enqueueAfterActing(ScriptedReply::closeConnection(), u"Mob:SaveStock"_s);
        server().enqueue(ScriptedReply::closeConnection(), u"Mob:POS.ReadProduct"_s);
        auto state = makeState(session());
        run(state->sendProduct(stocked(), nullptr, false));
        QCOMPARE(state->statusMessage(), std::optional(PosChangeUncertainException::kText));
        QCOMPARE(world().executions.stockBookings, 1);
    }

    void companySwitch() {
        // The edits' typing pauses wait on a clock that stands still: the
        // searches come from the company switch alone, and no pause is left
        // waiting at the end.
        ManualClock clock;
        ScopedClock scoped(clock);
        world().products.append({u"ABACATE"_s, u"Abacate"_s, u"1.00"_s});
        // The company is set on the product just appended. Both new products match "ab", so a
        // result with one of them shows that the search was limited to a company.
        world().products.last().company = u"01"_s;
        world().products.append({u"ABOBORA"_s, u"Abóbora"_s, u"2.00"_s});
        world().products.last().company = u"02"_s;
        auto state = makeState(session());
        state->chooseMode(PosStockMode::entrance);
        state->editSupplierNumber(u"2"_s);
        // A single character is too short to search, so the switch to 02 sends no request and its
        // message about the active company stays.
        state->editSearch(u"a"_s);
        run(state->chooseCompany(u"02"_s));
        QCOMPARE(state->session().empresa(), u"02"_s);
        QCOMPARE(state->session().description(), u"Armazém Norte"_s);
        QCOMPARE(state->statusMessage(), std::optional(u"Empresa ativa: 02 · Armazém Norte"_s));
        // The number was given under the former company and must not go out with a receipt for the
        // new one.
        QVERIFY(state->supplierNumber().isEmpty());
        QVERIFY(requestsOn(u"Mob:POS.ReadProduct"_s).isEmpty());

        // The same company again changes nothing.
        run(state->chooseCompany(u"02"_s));
        QCOMPARE(state->statusMessage(), std::optional(u"Empresa ativa: 02 · Armazém Norte"_s));

        // Two characters are enough, so the switch itself searches, under the new company.
        state->editSearch(u"ab"_s);
        run(state->chooseCompany(u"01"_s));
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 1);
        QCOMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).first().element(u"Empresa"), u"01"_s);
        QCOMPARE(state->products().size(), 1);
        QCOMPARE(state->products().first().referencia, u"ABACATE"_s);
        // The search that follows the switch found a product, so the message about the active
        // company is gone again.
        QVERIFY(!state->statusMessage());
    }

    void aReplyForAnEarlierCompanyIsDropped() {
        world().products.append({u"ABACATE"_s, u"Abacate"_s, u"1.00"_s});
        world().products.last().company = u"01"_s;
        world().products.append({u"ABOBORA"_s, u"Abóbora"_s, u"2.00"_s});
        world().products.last().company = u"02"_s;
        // The server's own handler is kept and wrapped, so the rows are real ones. Just the answer
        // for company 01 is put off by 800 ms, which lets the reply for 02 arrive first.
        const auto answer = server().handler(u"Mob:POS.ReadProduct"_s);
        server().setHandler(
            u"Mob:POS.ReadProduct"_s, [answer](const RecordedRequest& request, BackOfficeWorld& w) {
                const ScriptedReply reply = answer(request, w);
                return request.element(u"Empresa") == u"01" ? reply.after(800ms) : reply;
            });
        auto state = makeState(session());
        HeldSend earlier{state->submitSearch(u"ab"_s)};
        // The switch has to wait until the first request is in, or the search for 01 might not be
        // under way yet.
        POS_TRY_COMPARE(server().requests().size(), 1);
        run(state->chooseCompany(u"02"_s));
        QCOMPARE(state->products().size(), 1);
        QCOMPARE(state->products().first().referencia, u"ABOBORA"_s);
        earlier.finish();
        // Both answers were sent, so the late one did arrive and was dropped. Taken, it would have
        // shown ABACATE.
        QCOMPARE(server().answersSent(), 2);
        QCOMPARE(state->products().size(), 1);
        QCOMPARE(state->products().first().referencia, u"ABOBORA"_s);
        QVERIFY(!state->loading());

        // After the switch a send must also go to company 02, and not to the one the screen was
        // opened with.
        run(state->sendProduct(state->products().first(), nullptr));
        QCOMPARE(world().stockMoves.size(), 1);
        QCOMPARE(world().stockMoves.first().product, u"ABOBORA"_s);
        QCOMPARE(world().stockMoves.first().company, u"02"_s);
    }

    // The stock read back after a lost send answers for the company it was
    // read for: switched meanwhile, the screen keeps what the switch said.
    void aReadBackForAnEarlierCompanyIsDropped() {
        world().products.first().quantity = u"10"_s;
        auto state = makeState(session());
        state->editQuantity(u"3"_s);
        server().enqueueAfterActing(ScriptedReply::closeConnection(), u"Mob:SaveStock"_s);
        // Holds the read that follows the lost send, which gives the test time to switch the
        // company while that read is under way.
        server().holdNext(u"Mob:POS.ReadProduct"_s);
        HeldSend sending{state->sendProduct(stocked(), nullptr, false)};
        // The read goes out after the send has been found lost, so its arrival marks the moment to
        // switch.
        POS_TRY_COMPARE(requestsOn(u"Mob:POS.ReadProduct"_s).size(), 1);
        run(state->chooseCompany(u"02"_s));
        const std::optional<QString> switched = state->statusMessage();
        QCOMPARE(switched, std::optional(u"Empresa ativa: 02 · Armazém Norte"_s));
        // Counted before the release, so the check below can tell that exactly the held answer
        // went out. An unchanged status would prove nothing if that answer had not been sent.
        const int answered = server().answersSent();
        QVERIFY(server().releaseOne());
        sending.finish();
        QCOMPARE(server().answersSent(), answered + 1);
        QCOMPARE(state->statusMessage(), switched);
    }

    void supplierPicker() {
        Navigator navigator;
        navigator.push(new NavigatorPage);
        auto state = makeState(session());
        state->chooseMode(PosStockMode::entrance);
        // The page is pushed before the task first suspends, so it can be taken from the navigator
        // on the next line without waiting.
        HeldSend picking{state->searchSupplier(navigator)};
        auto* page = qobject_cast<PosSupplierSearchScreen*>(navigator.currentPage());
        QVERIFY(page);
        page->state().editQuery(u"norte"_s);
        run(page->state().search());
        QCOMPARE(page->state().results().size(), 1);
        const PosEntitySearchResult chosen = page->state().results().first();
        QCOMPARE(chosen.code, u"2"_s);
        // The page hands its result over as a QVariant, so it must hold a PosEntitySearchResult
        // for the picker to read it.
        page->finish(QVariant::fromValue(chosen));
        picking.finish();
        QCOMPARE(state->supplierNumber(), u"2"_s);
        QCOMPARE(state->supplierName(), std::optional(chosen.name));

        // An edit of the number takes the name away.
        state->editSupplierNumber(u"23"_s);
        QVERIFY(!state->supplierName());

        // A supplier chosen after the company changed is not taken.
        HeldSend stale{state->searchSupplier(navigator)};
        page = qobject_cast<PosSupplierSearchScreen*>(navigator.currentPage());
        QVERIFY(page);
        // The switch happens while the picker is still open and clears the supplier. The choice
        // made afterwards comes from the search begun under company 01 and must not fill the field
        // again.
        run(state->chooseCompany(u"02"_s));
        page->finish(QVariant::fromValue(chosen));
        stale.finish();
        QVERIFY(state->supplierNumber().isEmpty());
        QVERIFY(!state->supplierName());

        // Back gives nothing.
        state->editSupplierNumber(u"9"_s);
        HeldSend back{state->searchSupplier(navigator)};
        // Leaving the page without a result ends the task as well, and the number typed before
        // stays.
        navigator.pop();
        back.finish();
        QCOMPARE(state->supplierNumber(), u"9"_s);
    }

    // The column "stays" tells whether the call for a supplier is still on the screen afterwards.
    // Blanks do not count as a supplier, so they do not remove it.
    void theCallForASupplierGoesOnceOneIsGiven_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<bool>("stays");
        QTest::newRow("a number typed") << u"2"_s << false << false;
        QTest::newRow("blanks typed") << u" "_s << false << true;
        QTest::newRow("chosen in the search") << QString() << true << false;
    }
    void theCallForASupplierGoesOnceOneIsGiven() {
        QFETCH(QString, typed);
        QFETCH(bool, picked);
        QFETCH(bool, stays);
        Navigator navigator;
        navigator.push(new NavigatorPage);
        auto state = makeState(session());
        state->chooseMode(PosStockMode::entrance);
        // Entrance mode without a supplier, which is the refusal this test starts from.
        run(state->sendProduct(stocked(), nullptr, false));
        const std::optional<QString> call(u"Na entrada, informe o fornecedor."_s);
        QCOMPARE(state->statusMessage(), call);
        if (picked) {
            HeldSend picking{state->searchSupplier(navigator)};
            auto* page = qobject_cast<PosSupplierSearchScreen*>(navigator.currentPage());
            QVERIFY(page);
            // The result is made by hand, as the search itself is covered by supplierPicker.
            page->finish(QVariant::fromValue(PosEntitySearchResult{u"2"_s, u"Norte"_s, {}}));
            picking.finish();
        } else {
            state->editSupplierNumber(typed);
        }
        QCOMPARE(state->statusMessage(), stays ? call : std::nullopt);
        QVERIFY(requestsOn(u"Mob:SaveStock"_s).isEmpty());
        if (stays) {
            return;
        }
        // Any other word stays when the supplier changes.
        state->editQuantity(u"0"_s);
        state->editGrossQuantity(u"0"_s);
        run(state->sendProduct(stocked(), nullptr, false));
        state->editSupplierNumber(u"3"_s);
        QCOMPARE(state->statusMessage(), std::optional(u"Informe uma quantidade."_s));
    }

    // A row counts when Entidade is a whole number above zero, so the first four are dropped. A
    // code that comes again replaces the earlier row but keeps its place, so B stands first under
    // 15. "0015" is trimmed, keeps its zeros and is a supplier apart from 15. Its two Contribuinte
    // parts are joined to "501234", and 16 is kept without a name.
    void supplierSearchRows() {
        const QString reply = mobEnvelope(dataSet({
            table({{u"Entidade"_s, u"0"_s}, {u"Nome"_s, u"Zero"_s}}),
            table({{u"Entidade"_s, u"-3"_s}, {u"Nome"_s, u"Negativo"_s}}),
            table({{u"Entidade"_s, u""_s}, {u"Nome"_s, u"Vazio"_s}}),
            table({{u"Entidade"_s, u"A12"_s}, {u"Nome"_s, u"Letras"_s}}),
            table({{u"Entidade"_s, u"15"_s}, {u"Nome"_s, u"A"_s}}),
            table({{u"Entidade"_s, u" 0015 "_s},
                   {u"Nome"_s, u"Zeros"_s},
                   {u"Contribuinte"_s, u"501"_s},
                   {u"Contribuinte"_s, u"234"_s}}),
            table({{u"Entidade"_s, u"15"_s}, {u"Nome"_s, u"B"_s}}),
            table({{u"Entidade"_s, u"16"_s}}),
        }));
        server().enqueue(ScriptedReply::text(reply), u"Mob:ReadSupplier"_s);
        PosSupplierSearchScreenState search(session(), SoapTransport::standard());
        // Blanks are no query: nothing is sent, and searched stays false, so the screen does not
        // speak of a search without results.
        search.editQuery(u"  "_s);
        run(search.search());
        QVERIFY(server().requests().isEmpty());
        QVERIFY(!search.searched());

        search.editQuery(u" forn "_s);
        run(search.search());
        QCOMPARE(server().requests().first().query, u"forn"_s);
        QCOMPARE(
            search.results(),
            (QList<PosEntitySearchResult>{
                {u"15"_s, u"B"_s, {}}, {u"0015"_s, u"Zeros"_s, u"501234"_s}, {u"16"_s, {}, {}}}));
        QVERIFY(search.searched() && !search.failed() && !search.searching());
    }

    // The flag separates an answer that could not be used from one that holds no supplier. A fault
    // counts as a failure even with a good row beside it, while an empty data set, or rows that
    // are all dropped, is a search that found nothing.
    void supplierSearchFailures_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("failed");
        QTest::newRow("fault beside rows")
            << ScriptedReply::text(mobEnvelope(
                   dataSet({table({{u"Entidade"_s, u"2"_s}, {u"Nome"_s, u"Norte"_s}})}) +
                   u"<Fault><faultstring>x</faultstring></Fault>"_s))
            << true;
        QTest::newRow("dropped connection") << ScriptedReply::closeConnection() << true;
        QTest::newRow("blank reply") << ScriptedReply::text(u"  "_s) << true;
        QTest::newRow("unreadable") << ScriptedReply::text(u"<a>"_s) << true;
        QTest::newRow("no rows") << ScriptedReply::text(mobEnvelope(dataSet({}))) << false;
        QTest::newRow("rows of no supplier")
            << ScriptedReply::text(
                   mobEnvelope(dataSet({table({{u"Entidade"_s, u"0"_s}, {u"Nome"_s, u"Zero"_s}})})))
            << false;
    }

    // Whatever keeps the answer from the clerk, the supplier search says it
    // failed, and never that there is no such supplier.
    void aFailedSupplierSearchSaysSo_data() { addUnusableReplyRows(); }
    void aFailedSupplierSearchSaysSo() {
        QFETCH(UnusableReply, unusable);
        ManualClock clock;
        ScopedClock scoped(clock);
        PosSupplierSearchScreenState search(session(), SoapTransport::standard());
        search.editQuery(u"norte"_s);
        runUnusable(server(), unusable, u"Mob:ReadSupplier"_s, clock,
                    [&] { return search.search(); });
        // The supplier search, too, is not sent again by itself after an unusable answer.
        QCOMPARE(requestsOn(u"Mob:ReadSupplier"_s).size(), 1);
        QVERIFY(search.results().isEmpty());
        QVERIFY(search.failed());
        QVERIFY(search.searched() && !search.searching());
    }
    void supplierSearchFailures() {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, failed);
        server().enqueue(reply, u"Mob:ReadSupplier"_s);
        PosSupplierSearchScreenState search(session(), SoapTransport::standard());
        search.editQuery(u"norte"_s);
        run(search.search());
        // No row leaves a result, not even the one where Norte stands beside the fault.
        QVERIFY(search.results().isEmpty());
        QCOMPARE(search.failed(), failed);
        QVERIFY(search.searched() && !search.searching());
        // The user can search again at once.
        run(search.search());
        // The scripted reply was used up by the first search, so the server now answers from its
        // own shop. A success must also take back the failure shown before.
        QCOMPARE(search.results().size(), 1);
        QVERIFY(!search.failed());
    }
};

// The tests use widgets, for which QTEST_MAIN sets up the application object. The class with
// Q_OBJECT is declared in a source file, so its generated moc code has to be included after it.
QTEST_MAIN(TstPosStockScreenState)
#include "tst_pos_stock_screen_state.moc"
