// The cost of a keystroke on the salesperson's customer card with a long
// city list, against the same card with none.
#include "backoffice/pos_vendedor_screen.h"
#include "backoffice/vendor_lookup_field.h"
#include "i18n/pos_translation_assets.h"
#include "support/vendedor_back_office.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/routes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class BenchVendedorCard : public QObject {
    Q_OBJECT

    std::unique_ptr<VendedorBackOffice> m_world;

  private slots:
    void initTestCase() {
        PosTheme::apply(*qApp);
        QCoro::waitFor(PosTranslationAssets::load());
    }
    void init() {
        m_world = std::make_unique<VendedorBackOffice>();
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
            PosVendedorState& state = screen->state();
            QTRY_VERIFY(!state.loadingLookups() && !state.loadingStates());
            state.newClient();
            QTRY_VERIFY(!state.loadingStates());
            state.chooseState(u"11"_s);
            QTRY_VERIFY(!state.loadingCities());
            QCOMPARE(state.cities().size(), cities);
        };
        std::unique_ptr<PosVendedorScreen> empty;
        std::unique_ptr<PosVendedorScreen> full;
        openCard(0, empty);
        QVERIFY(!QTest::currentTestFailed());
        openCard(5000, full);
        QVERIFY(!QTest::currentTestFailed());
        const auto perKeystroke = [](PosVendedorScreen* screen) {
            auto* name = screen->findChild<QLineEdit*>(u"vendorName"_s);
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < 100; ++i) {
                QTest::keyClick(name, Qt::Key_A);
            }
            return timer.nsecsElapsed() / 100;
        };
        qint64 none = std::numeric_limits<qint64>::max();
        qint64 many = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 15; ++round) {
            none = std::min(none, perKeystroke(empty.get()));
            many = std::min(many, perKeystroke(full.get()));
        }
        const double ratio = double(many) / double(none);
        qInfo("keystroke redraw: %lld ns with no cities, %lld ns with 5000, ratio %.2f", none, many,
              ratio);
        QVERIFY2(ratio <= 1.2, qPrintable(u"ratio %1"_s.arg(ratio)));
    }
};

QTEST_MAIN(BenchVendedorCard)
#include "bench_vendedor_card.moc"
