// The client's share of a tap in the salesperson's order: from the tap to the
// accepted line listed, against bare round trips of the same line, alternating
// one and the other and compared by their medians, so that the load of the
// machine weighs on both alike.
#include "backoffice/pos_vendedor_state.h"
#include "client/pos_service.h"
#include "support/vendedor_back_office.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

class BenchVendedorOrder : public QObject {
    Q_OBJECT

  private slots:
    void tapAgainstBareRoundTrip() {
        VendedorBackOffice world;
        QVERIFY(world.start());
        const GlobalData session = world.session();
        PosVendedorState state(session, world.dependencies());
        QCoro::waitFor(state.selectClient({.code = u"1"_s, .name = u"Cliente"_s}));
        state.startRequest();

        const ProdutoPos cafe{
            .referencia = u"CAFE"_s, .descricao = u"Café"_s, .precoVenda = u"0.80"_s};
        const PosService::OrderLine bare{.address = u"1"_s,
                                         .discount = u"0"_s,
                                         .entity = u"1"_s,
                                         .price = u"0.80"_s,
                                         .product = u"CAFE"_s,
                                         .quantity = u"1"_s,
                                         .unit = u"Un"_s};
        constexpr int kTimes = 200;
        QList<qint64> taps;
        QList<qint64> trips;
        QElapsedTimer timer;
        QCoro::waitFor(PosService::saveRequest(session, bare));
        for (int i = 0; i < kTimes; ++i) {
            timer.start();
            QCoro::waitFor(state.prepareAndSendProduct(cafe));
            taps.append(timer.nsecsElapsed());
            timer.start();
            QCoro::waitFor(PosService::saveRequest(session, bare));
            trips.append(timer.nsecsElapsed());
        }
        QCOMPARE(state.lines().size(), kTimes);
        const auto median = [](QList<qint64> times) {
            std::sort(times.begin(), times.end());
            return double(times[times.size() / 2]);
        };
        const auto total = [](const QList<qint64>& times) {
            return std::accumulate(times.begin(), times.end(), 0.0) / 1e6;
        };
        const double ratio = median(taps) / median(trips);
        qInfo(
            "200 taps: %.1f ms (median %.3f ms), 200 bare round trips: %.1f ms (median %.3f ms), "
            "ratio of medians %.3f (budget 1.2)",
            total(taps), median(taps) / 1e6, total(trips), median(trips) / 1e6, ratio);
        QVERIFY2(ratio < 1.2, qPrintable(u"ratio %1"_s.arg(ratio)));
    }
};

QTEST_MAIN(BenchVendedorOrder)
#include "bench_vendedor_order.moc"
