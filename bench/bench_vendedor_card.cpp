// The cost of a keystroke on the salesperson's customer card with a long
// city list, against the same card with none.
#include "backoffice/pos_vendedor_screen.h"
#include "backoffice/salesperson_lookup_field.h"
#include "fastest_in_turns.h"
#include "i18n/pos_translation_assets.h"
#include "screen_bench.h"
#include "support/salesperson_back_office.h"
#include "ui/navigator.h"
#include "ui/routes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class BenchVendedorCard : public QObject {
    Q_OBJECT

    std::unique_ptr<SalespersonBackOffice> m_world;

  private slots:
    void initTestCase() { QCoro::waitFor(PosTranslationAssets::load()); }
    void init() {
        m_world = std::make_unique<SalespersonBackOffice>();
        QVERIFY(m_world->start());
    }
    void cleanup() { m_world.reset(); }

    // A keystroke in the name redraws the card; a city list of 5 000 entries
    // must not make that dearer, as the list is set again only when it changes.
    // The two cards are timed in turns, so that load on the machine falls on both.
    void keystrokeCostDoesNotGrowWithTheCityList() {
        const auto openCard = [&](int cities, std::unique_ptr<PosVendedorScreen>& screen) {
            auto& world = m_world->office().server().world();
            world.cities.clear();
            for (int i = 0; i < cities; ++i) {
                world.cities.append({u"C%1"_s.arg(i), u"Cidade %1"_s.arg(i), u"11"_s});
            }
            screen.reset(m_world->makeScreen(m_world->session()));
            screen->resize(1280, 800);
            PosVendedorScreenState& state = screen->state();
            SalespersonLookupsState& lookups = state.lookups();
            QTRY_VERIFY(!lookups.loadingLookups() && !lookups.loadingStates());
            state.newClient();
            QTRY_VERIFY(!lookups.loadingStates());
            lookups.chooseState(u"11"_s);
            QTRY_VERIFY(!lookups.loadingCities());
            QCOMPARE(lookups.cities().size(), cities);
        };
        std::unique_ptr<PosVendedorScreen> empty;
        std::unique_ptr<PosVendedorScreen> full;
        openCard(0, empty);
        QVERIFY(!QTest::currentTestFailed());
        openCard(5000, full);
        QVERIFY(!QTest::currentTestFailed());
        constexpr int kKeystrokes = 100;
        const auto type = [](PosVendedorScreen* screen) {
            auto* name = screen->findChild<QLineEdit*>(u"vendorName"_s);
            for (int i = 0; i < kKeystrokes; ++i) {
                QTest::keyClick(name, Qt::Key_A);
            }
        };
        const auto [fastestNone, fastestMany] = bench::fastestInTurns(
            15, [&] { type(empty.get()); }, [&] { type(full.get()); });
        const qint64 none = qint64(fastestNone) / kKeystrokes;
        const qint64 many = qint64(fastestMany) / kKeystrokes;
        const double ratio = double(many) / double(none);
        qInfo("keystroke redraw: %lld ns with no cities, %lld ns with 5000, ratio %.2f", none, many,
              ratio);
        QVERIFY2(ratio <= 1.2, qPrintable(u"ratio %1"_s.arg(ratio)));
    }
};

int main(int argc, char** argv) {
    const auto app = bench::screenApplication(argc, argv);
    BenchVendedorCard card;
    return QTest::qExec(&card, argc, argv);
}

#include "bench_vendedor_card.moc"
