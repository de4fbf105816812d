#include "foundation/signal_wait.h"
#include "foundation/turn_queue.h"
#include "support/backstop.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

// Rings when the test says so.
class Bell : public QObject {
    Q_OBJECT

  public:
    void ring() { emit rung(); }

  signals:
    void rung();
};

namespace {

// A job that takes its turn, notes its start, waits for the test's go and
// notes its end.
QCoro::Task<> job(TurnQueue& queue, QStringList& log, QString name, Bell& go) {
    auto waiting = queue.wait();
    const TurnQueue::Turn turn = co_await waiting;
    log.append(name + QStringLiteral(" starts"));
    auto going = qCoro(&go, &Bell::rung);
    co_await going;
    log.append(name + QStringLiteral(" ends"));
}

QCoro::Task<bool> waitFor(SignalWait& wait, const bool& condition) {
    while (!condition) {
        if (wait.expired()) {
            co_return false;
        }
        co_await wait.next();
    }
    co_return true;
}

}  // namespace

class TestWaits : public QObject {
    Q_OBJECT

  private slots:
    void jobsTakeTurnsInTheOrderTheyAsked() {
        TurnQueue queue;
        QStringList log;
        Bell first, second, third;
        job(queue, log, QStringLiteral("a"), first);
        job(queue, log, QStringLiteral("b"), second);
        job(queue, log, QStringLiteral("c"), third);
        QCOMPARE(log, QStringList{"a starts"});
        QVERIFY(queue.busy());

        third.ring();  // c is not running yet: nothing happens
        first.ring();
        POS_TRY_COMPARE(log, (QStringList{"a starts", "a ends", "b starts"}));
        second.ring();
        POS_TRY_COMPARE(log, (QStringList{"a starts", "a ends", "b starts", "b ends", "c starts"}));
        third.ring();
        POS_TRY_COMPARE(log.size(), 6);
        QVERIFY(!queue.busy());
    }

    void waitEndsAtTheFirstSignal() {
        SignalWait wait(kBackstop);
        QTimer tick;
        tick.setSingleShot(true);
        wait.wakeOn(&tick, &QTimer::timeout);
        bool ready = false;
        QObject::connect(&tick, &QTimer::timeout, [&] { ready = true; });
        tick.start(20ms);
        QVERIFY(QCoro::waitFor(waitFor(wait, ready)));
        // The signal woke it, not its limit.
        QVERIFY(!wait.expired());
    }

    void signalBeforeTheWaitIsNotLost() {
        SignalWait wait(10s);
        Bell bell;
        wait.wakeOn(&bell, &Bell::rung);
        bell.ring();
        auto next = wait.next();
        QVERIFY(next.await_ready());
    }

    void waitEndsAtTheLimit() {
        SignalWait wait(50ms);
        const bool never = false;
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!QCoro::waitFor(waitFor(wait, never)));
        QVERIFY(elapsed.elapsed() >= 45);
        QVERIFY(wait.expired());
    }

    // A signal queued for a wait that is gone reaches nothing.
    void goneWaitIsNotWoken() {
        Bell bell;
        {
            SignalWait wait(10s);
            wait.wakeOn(&bell, &Bell::rung);
        }
        bell.ring();
        QTest::qWait(10);
    }
};

QTEST_GUILESS_MAIN(TestWaits)
#include "tst_waits.moc"
