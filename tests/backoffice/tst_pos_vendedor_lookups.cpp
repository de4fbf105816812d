// The customer card's reference lists against the test back office over
// TLS: their rules, the country list cut until refreshed, and a state or a
// city found again by its description; a late reply changes nothing.
#include "salesperson_state_test.h"

#include "backoffice/salesperson_lookups.h"
#include "client/back_office_rows.h"
#include "client/salesperson_reply.h"
#include "support/backstop.h"
#include "support/task_outcome.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Opens the salesperson's screen state on a test world that a test may alter first, then checks
// what its lookups offer. Loads go to the server and are waited for with run(), while the rules
// for reading, sorting, filtering and completing a list are called directly on small inputs. A
// change to the world has to come before the load that should see it.
class TstPosVendedorLookups : public SalespersonStateTest {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(startWorld()); }
    void cleanup() { stopWorld(); }

    void aStateFoundByItsDescriptionLoadsItsCities() {
        auto state = openedState();
        SalespersonEntity row0{.code = u"1"_s, .name = u"Silva"_s};
        world().entities[1].fields.append({u"Estado_Descricao"_s, u"LISBOA"_s});
        world().entities[1].fields.append({u"Municipio_Descricao"_s, u"Lisboa"_s});
        run(state->search().selectClient(row0));
        QCOMPARE(state->lookups().stateCode(), u"11"_s);
        QCOMPARE(state->lookups().cityCode(), u"1106"_s);
        // The 11 sent here was found through the description, and the city is then matched in the
        // list this request brings.
        QCOMPARE(requestsOn(u"Mob:ReadCity"_s).last().element(u"State"), u"11"_s);
    }

    void lookupLists() {
        QStringList rows;
        // Each thirtieth row has no code: ten of the 300 are dropped, 290 are left and the list
        // stops at 250. Were the first 250 rows taken before dropping, only 241 would remain.
        for (int i = 0; i < 300; ++i) {
            rows.append(i % 30 == 0 ? row({{u"Descricao"_s, u"sem código"_s}})
                                    : row({{u"Actividade"_s, u"A%1"_s.arg(i, 3, 10, QChar(u'0'))},
                                           {u"Descricao"_s, u"Atividade"_s}}));
        }
        const EntitySearchRows parsed =
            backOfficeRows(u"<NewDataSet>"_s + rows.join(QString()) + u"</NewDataSet>"_s);
        const QList<SalespersonLookup> items =
            SalespersonReply::lookups(parsed, {u"Actividade"_s}, {u"Descricao"_s});
        QCOMPARE(items.size(), 250);
        QCOMPARE(items.first().code, u"A001"_s);

        // Digits come before letters: 02, 10, A1.
        const QList<SalespersonLookup> sorted = SalespersonLookups::sortedByCode(
            {{u"10"_s, u"Dez"_s}, {u"A1"_s, u"A"_s}, {u"02"_s, u"Dois"_s}});
        QCOMPARE(sorted.at(0).code, u"02"_s);
        QCOMPARE(sorted.at(2).code, u"A1"_s);
        // The first of two equal codes wins, and ES goes because its description only repeats the
        // code in another case.
        const QList<SalespersonLookup> offered = SalespersonLookups::offered(
            {{u"PT"_s, u"Portugal"_s}, {u"PT"_s, u"Outro"_s}, {u"ES"_s, u"es"_s}});
        QCOMPARE(offered, (QList<SalespersonLookup>{{u"PT"_s, u"Portugal"_s}}));
        // A current code the list lacks is put in front, in capitals and as its own description.
        QCOMPARE(SalespersonLookups::withCurrent({{u"PT"_s, u"Portugal"_s}}, u"es"_s).first(),
                 (SalespersonLookup{u"ES"_s, u"ES"_s}));
    }

    void theCountryListIsCutUntilRefreshed() {
        world().countries.clear();
        for (int i = 0; i < 199; ++i) {
            world().countries.append({u"C%1"_s.arg(i), u"País %1"_s.arg(i)});
        }
        world().countries.append({u"PT"_s, u"Portugal"_s});
        auto state = openedState();
        QCOMPARE(state->lookups().countries(),
                 (QList<SalespersonLookup>{{u"PT"_s, u"Portugal"_s}}));
        QSignalSpy notes(state.get(), &ScreenState::notification);
        run(state->lookups().refreshCountries());
        QCOMPARE(state->lookups().countries().size(), 200);
        QCOMPARE(notes.value(0).value(0).toString(), u"País: 200"_s);
        // A plain load after the refresh does not cut the list again.
        run(state->lookups().loadLookups());
        QCOMPARE(state->lookups().countries().size(), 200);
    }

    void aLateStatesReplyAfterACountryChangeIsDropped() {
        auto state = openedState();
        world().states.append({u"M"_s, u"Madrid"_s, u"ES"_s});
        // Queued once the state is open, so that the load below takes it and not one made while
        // opening.
        m_office->server().enqueue(
            tableRows(u"Mob"_s, {row({{u"Estado"_s, u"11"_s}, {u"Descricao"_s, u"Lisboa"_s}})})
                .after(300ms),
            u"Mob:ReadState"_s);
        // The task starts at the call, before the country changes; the choice then loads the
        // states of ES by itself.
        QCoro::Task<> late = state->lookups().loadStates();
        state->lookups().chooseCountry(u"ES"_s);
        POS_AWAIT(std::move(late));
        POS_TRY_VERIFY(!state->lookups().loadingStates());
        QCOMPARE(state->lookups().states(), (QList<SalespersonLookup>{{u"M"_s, u"Madrid"_s}}));
    }
};

QTEST_GUILESS_MAIN(TstPosVendedorLookups)
#include "tst_pos_vendedor_lookups.moc"
