// The salesperson screen's state against the test back office over TLS:
// who may use it, the way between its sections, and what belongs to the
// customer on the card.
#include "salesperson_state_test.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Exercises the salesperson screen's state without any widgets: each test starts its own world,
// builds a state on a session, drives it through its sections, card, search and lookups, and reads
// back what the state then holds. The access cases also look at the server's recorded requests,
// since a refused user must cause no traffic at all. State built by one test never reaches the
// next.
class TstPosVendedorState : public SalespersonStateTest {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(startWorld()); }
    void cleanup() { stopWorld(); }

    // Levels 0 and 1 pass without a flag, level 2 needs one, and level 3 is refused even with one.
    // A point of sale flag overrides the level, so level 1 with " Yes " is refused.
    void accessRule_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("vendedor");
        QTest::addColumn<QString>("pos");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("level 0 with blanks") << u" 0"_s << QString() << QString() << true;
        QTest::newRow("signed level") << u"+1"_s << QString() << u"0"_s << true;
        QTest::newRow("leading zero") << u"01"_s << QString() << QString() << true;
        QTest::newRow("level 2, S") << u"2"_s << u"S"_s << QString() << true;
        QTest::newRow("level 2, sim") << u"2"_s << u"sim"_s << QString() << true;
        QTest::newRow("level 2, no flag") << u"2"_s << QString() << QString() << false;
        QTest::newRow("level 3") << u"3"_s << u"1"_s << QString() << false;
        QTest::newRow("decimal level") << u"1.0"_s << QString() << QString() << false;
        QTest::newRow("word") << u"x"_s << QString() << QString() << false;
        QTest::newRow("point of sale") << u"1"_s << QString() << u" Yes "_s << false;
    }
    void accessRule() {
        QFETCH(QString, level);
        QFETCH(QString, vendedor);
        QFETCH(QString, pos);
        QFETCH(bool, allowed);
        auto state = makeState(session(level, vendedor, pos));
        QCOMPARE(state->canUseVendedor(), allowed);
        run(state->lookups().loadLookups());
        // Checks both directions: an allowed user's lookups reach the server, and a refused user's
        // call ends with no request sent.
        QCOMPARE(m_office->server().requests().isEmpty(), !allowed);
    }

    void backReturnsToCardFromOrderElseToMenu() {
        auto state = makeState(session());
        state->newClient();
        QCOMPARE(state->noticeText(), std::optional(u"Nova entidade."_s));
        state->showSection(SalespersonSection::encomenda);
        state->goBack();
        QCOMPARE(state->section(), SalespersonSection::criarEntidade);
        // Going back clears the notice too, so "Nova entidade." does not show again on the card.
        QVERIFY(!state->noticeText());
        state->goBack();
        QCOMPARE(state->section(), SalespersonSection::menu);
    }

    void registrationsBelongToTheirCustomer() {
        auto state = openedState();
        state->card().edit([](SalespersonCard& card) { card.stateRegistration = u"IE-1"_s; });
        run(state->search().selectClient({.code = u"1"_s, .name = u"Silva"_s}));
        // The selected customer has no state registration, so the typed IE-1 must be emptied, not
        // kept as a value the reply left out.
        QCOMPARE(state->card().fields().stateRegistration, QString());
        // Changed in the world after the first selection: IM-9 can reach the card only if
        // selecting the same customer reads it from the server again.
        world().entities[1].fields.append({u"Inscricao_Municipal"_s, u"IM-9"_s});
        run(state->search().selectClient({.code = u"1"_s, .name = u"Silva"_s}));
        QCOMPARE(state->card().fields().municipalRegistration, u"IM-9"_s);
    }
};

QTEST_GUILESS_MAIN(TstPosVendedorState)
#include "tst_pos_vendedor_state.moc"
