// The salesperson's client search against the test back office over TLS:
// the pause while typing, the newest search's reply alone, the rows of a
// reply, what a failed search and one that finds nothing say, the search
// opened afresh, and a customer chosen and read whole.
#include "salesperson_state_test.h"

#include "client/back_office_rows.h"
#include "client/salesperson_reply.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/task_outcome.h"
#include "support/unusable_reply.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(ScriptedReply)

class TstPosVendedorSearch : public SalespersonStateTest {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(startWorld()); }
    void cleanup() { stopWorld(); }

    void typingSearchesOnceAfterThePause() {
        ManualClock clock;
        ScopedClock scoped(clock);
        auto state = makeState(session());
        state->search().edit(u"s"_s);
        clock.advance(100ms);
        state->search().edit(u"si"_s);
        clock.advance(100ms);
        state->search().edit(u"sil"_s);
        clock.advance(349ms);
        // No search has begun: none is under way, none was sent.
        QVERIFY(!state->search().searching());
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).size(), 0);
        clock.advance(1ms);
        POS_TRY_VERIFY(!state->search().searching());
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).size(), 1);
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).first().query, u"sil"_s);
        QCOMPARE(state->search().clients().size(), 1);
        QCOMPARE(state->search().clients().first().name, u"Silva & Filhos, Lda"_s);
    }

    void aLateReplyAfterAnEditIsDropped() {
        ManualClock clock;
        ScopedClock scoped(clock);
        auto state = makeState(session());
        m_office->server().enqueue(
            tableRows(u"Mob"_s, {row({{u"Entidade"_s, u"9"_s}, {u"Nome"_s, u"Antigo"_s}})})
                .after(300ms),
            u"Mob:ReadEntity"_s);
        QCoro::Task<> first = state->search().searchClients(u"silva"_s);
        QVERIFY(state->search().searching());
        state->search().edit(u"silva"_s);
        POS_AWAIT(std::move(first));
        QVERIFY(state->search().clients().isEmpty());
        QVERIFY(state->search().searching());

        // The edit's pause still runs: it ends with the state gone, asking nothing.
        state.reset();
        clock.advance(1s);
        QCOMPARE(clock.pendingDelays(), 0);
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).size(), 1);
    }

    void theRunningTermAgainSendsNothing() {
        auto state = makeState(session());
        m_office->server().enqueue(tableRows(u"Mob"_s, {}).after(200ms), u"Mob:ReadEntity"_s);
        QCoro::Task<> running = state->search().searchClients(u"Silva"_s);
        run(state->search().submit(u"  sILVA "_s));
        POS_AWAIT(std::move(running));
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).size(), 1);
    }

    void aSearchReplyThatCannotBeReadSaysSo_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("notice");
        const QString failed = u"Não foi possível pesquisar clientes."_s;
        QTest::newRow("blank") << ScriptedReply::text(QString()) << failed;
        QTest::newRow("blanks only") << ScriptedReply::text(u" \n "_s) << failed;
        QTest::newRow("cut document") << ScriptedReply::text(u"<Table><Nome>"_s) << failed;
        // No reply is a failed search too, never "no such customer".
        QTest::newRow("no reply") << ScriptedReply::closeConnection() << failed;
        QTest::newRow("no rows") << tableRows(u"Mob"_s, {}) << u"Sem resultados."_s;
        // A fault is a failed search, never "no such customer".
        QTest::newRow("fault") << ScriptedReply::fault(u"Base de dados indisponível"_s) << failed;
    }
    void aSearchReplyThatCannotBeReadSaysSo() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, notice);
        auto state = makeState(session());
        run(state->search().searchClients(u"silva"_s));
        QCOMPARE(state->search().clients().size(), 1);
        m_office->server().enqueue(reply, u"Mob:ReadEntity"_s);
        run(state->search().searchClients(u"silva"_s));
        QVERIFY(state->search().clients().isEmpty());
        QVERIFY(!state->search().searching());
        QCOMPARE(state->noticeText(), std::optional(notice));
    }

    // Whatever keeps the answer from the salesperson, the search says it
    // failed: an empty list alone reads as no such customer, and the
    // customer is made twice.
    void aFailedSearchSaysSo_data() { addUnusableReplyRows(); }
    void aFailedSearchSaysSo() {
        QFETCH(UnusableReply, unusable);
        ManualClock clock;
        ScopedClock scoped(clock);
        auto state = makeState(session());
        runUnusable(m_office->server(), unusable, u"Mob:ReadEntity"_s, clock,
                    [&] { return state->search().searchClients(u"silva"_s); });
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).size(), 1);
        QVERIFY(state->search().clients().isEmpty());
        QVERIFY(!state->search().searching());
        QCOMPARE(state->noticeText(), std::optional(u"Não foi possível pesquisar clientes."_s));

        // The same term again, answered: the customer, and no word of failure.
        run(state->search().searchClients(u"silva"_s));
        QCOMPARE(state->search().clients().size(), 1);
        QCOMPARE(state->noticeText(), std::nullopt);
    }

    // A search the service answers with no customer says so, in the
    // screen's language; its rows that name no customer are none.
    void aSearchThatFindsNothingSaysSo_data() {
        QTest::addColumn<std::optional<ScriptedReply>>("reply");
        QTest::newRow("no rows") << std::optional(tableRows(u"Mob"_s, {}));
        QTest::newRow("rows without a code or a name") << std::optional(
            tableRows(u"Mob"_s, {row({{u"Entidade"_s, u""_s}, {u"Nome"_s, u"Sem código"_s}}),
                                 row({{u"Entidade"_s, u"8"_s}, {u"Nome"_s, u" "_s}})}));
        // The back office's own answer for a term no customer has.
        QTest::newRow("no customer has the term") << std::optional<ScriptedReply>();
    }
    void aSearchThatFindsNothingSaysSo() {
        QFETCH(std::optional<ScriptedReply>, reply);
        auto state = makeState(session());
        if (reply) {
            m_office->server().enqueue(*reply, u"Mob:ReadEntity"_s);
        }
        run(state->search().searchClients(u"zzz"_s));
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).size(), 1);
        QVERIFY(state->search().clients().isEmpty());
        QCOMPARE(state->noticeText(), std::optional(u"Sem resultados."_s));
        const QLocale before;
        QLocale::setDefault(QLocale(u"en"_s));
        run(state->search().searchClients(u"zzz"_s));
        QLocale::setDefault(before);
        QCOMPARE(state->noticeText(), std::optional(u"No results."_s));
    }

    // Opened again from the menu, the search starts afresh: what is typed
    // is the new term, and nothing of the last search comes back.
    void theSearchOpensAfresh() {
        ManualClock clock;
        ScopedClock scoped(clock);
        auto state = makeState(session());
        state->showSection(SalespersonSection::pesquisarEntidade);
        state->search().edit(u"sil"_s);
        clock.advance(PosVendedorScreenState::kSearchPause);
        POS_TRY_COMPARE(state->search().clients().size(), 1);
        // A keystroke more, and the screen left while its pause runs.
        state->search().edit(u"silv"_s);
        state->goBack();
        state->showSection(SalespersonSection::pesquisarEntidade);
        QCOMPARE(state->search().text(), QString());
        QVERIFY(state->search().clients().isEmpty());
        clock.advance(PosVendedorScreenState::kSearchPause);
        QCOMPARE(clock.pendingDelays(), 0);
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).size(), 1);

        state->search().edit(u"503504564"_s);
        clock.advance(PosVendedorScreenState::kSearchPause);
        POS_TRY_COMPARE(requestsOn(u"Mob:ReadEntity"_s).size(), 2);
        QCOMPARE(requestsOn(u"Mob:ReadEntity"_s).last().query, u"503504564"_s);
    }

    void rowsOfCarriedDocuments_data() {
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("rows");
        QTest::newRow("plain") << 0 << 1;
        QTest::newRow("three levels") << 3 << 1;
        QTest::newRow("four levels") << 4 << 0;
    }
    void rowsOfCarriedDocuments() {
        QFETCH(int, levels);
        QFETCH(int, rows);
        QString text = u"<Table><Codigo>1</Codigo></Table>"_s;
        for (int i = 0; i < levels; ++i) {
            // A carried document is looked into only when it names a Table.
            text = u"<TableSet><s>"_s + text.toHtmlEscaped() + u"</s></TableSet>"_s;
        }
        QCOMPARE(backOfficeRows(text).size(), rows);
        // An Empresa holds rows only when it has children.
        QCOMPARE(backOfficeRows(u"<a><Empresa>01</Empresa></a>"_s).size(), 0);
    }

    void firstMatchDecidesEvenWhenEmpty() {
        const EntitySearchRows rows =
            backOfficeRows(u"<Table><Nome/><name>Ana</name><Morada1>A</Morada1></Table>"_s);
        QCOMPARE(SalespersonReply::first(rows.rows().first(), {u"Name"_s, u"Nome"_s}), QString());
        QCOMPARE(SalespersonReply::first(rows.rows().first(), {u"Morada"_s, u"Morada1"_s}), u"A"_s);
        QCOMPARE(SalespersonReply::first(rows.rows().first(), {u"Telefone"_s}), QString());
    }

    void selectionFillsTheCardAndChoosesTheFirstAddress() {
        auto state = openedState();
        m_office->server().enqueue(
            tableRows(u"Mob"_s, {row({{u"Entidade"_s, u"7"_s}, {u"Nome"_s, u"Outro"_s}}),
                                 row({{u"Entidade"_s, u"1"_s},
                                      {u"Nome"_s, u"Silva Detalhe"_s},
                                      {u"Pais"_s, u""_s},
                                      {u"Cor"_s, u""_s},
                                      {u"Telefone"_s, u"210000000"_s},
                                      {u"Estado"_s, u"lisboa"_s}})}),
            u"Mob:ReadEntity"_s);
        SalespersonEntity row0{.code = u"1"_s,
                               .name = u"Silva"_s,
                               .alias = u"Silvas"_s,
                               .country = u"ES"_s,
                               .color = u"Red"_s};
        run(state->search().selectClient(row0));
        QCOMPARE(state->entityName(), u"Silva Detalhe"_s);
        QCOMPARE(state->card().fields().alias, u"Silvas"_s);
        QCOMPARE(state->card().fields().phone, u"210000000"_s);
        QCOMPARE(state->lookups().country(), u"ES"_s);
        QCOMPARE(state->card().color(), u"Red"_s);
        QCOMPARE(state->section(), SalespersonSection::criarEntidade);
        QCOMPARE(state->noticeText(), std::optional(u"Pode alterar os dados do cliente."_s));
        QCOMPARE(state->addresses().size(), 2);
        QCOMPARE(state->addressCode(), std::optional(u"1"_s));
    }

    void aLaterSelectionWins() {
        auto state = openedState();
        m_office->server().enqueue(
            tableRows(u"Mob"_s, {row({{u"Entidade"_s, u"1"_s}, {u"Nome"_s, u"Silva"_s}})})
                .after(400ms),
            u"Mob:ReadEntity"_s);
        world().entities.append({u"5"_s, u"Costa"_s, u"123456789"_s});
        world().addresses.append({u"5"_s, u"9"_s, u"Rua da Costa"_s});
        QCoro::Task<> slow = state->search().selectClient({.code = u"1"_s, .name = u"Silva"_s});
        run(state->search().selectClient({.code = u"5"_s, .name = u"Costa"_s}));
        POS_AWAIT(std::move(slow));
        QCOMPARE(state->entityCode(), u"5"_s);
        QCOMPARE(state->entityName(), u"Costa"_s);
        QCOMPARE(state->addresses(), (QList<SalespersonAddress>{{u"9"_s, u"Rua da Costa"_s}}));
    }
};

QTEST_GUILESS_MAIN(TstPosVendedorSearch)
#include "tst_pos_vendedor_search.moc"
