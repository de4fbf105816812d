#include "foundation/first_within.h"
#include "foundation/pos_exception.h"
#include "foundation/signal_wait.h"
#include "foundation/signal_within.h"
#include "foundation/turn_queue.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/task_outcome.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QTest>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

// Rings when the test says so.
class Bell : public QObject {
    Q_OBJECT

  public:
    void ring() { emit rung(); }
    // Whether anything still listens to the bell.
    bool heard() const { return isSignalConnected(QMetaMethod::fromSignal(&Bell::rung)); }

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

// A coroutine the test owns: it starts at once, stops at its end and is
// destroyed by the test, so a waiter that is never resumed leaks nothing.
struct OwnedCoroutine {
    struct promise_type {
        OwnedCoroutine get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

OwnedCoroutine awaitNext(SignalWait& wait, bool& resumed) {
    co_await wait.next();
    resumed = true;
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

// The answer once the bell rings.
QCoro::Task<int> answerOn(Bell* bell, int answer) {
    auto ringing = qCoro(bell, &Bell::rung);
    co_await ringing;
    co_return answer;
}

QCoro::Task<int> refuseOn(Bell* bell) {
    auto ringing = qCoro(bell, &Bell::rung);
    co_await ringing;
    throw PlainException(QStringLiteral("Recusado"));
}

// Keeps what the first of the answer and the limit gave.
QCoro::Task<> noteFirst(Bell* bell, std::chrono::milliseconds limit,
                        std::optional<std::optional<int>>* first) {
    QCoro::Task<std::optional<int>> racing = firstWithin(answerOn(bell, 7), limit);
    *first = co_await racing;
}

QCoro::Task<> noteSignal(Bell* bell, std::chrono::milliseconds limit, bool rungBefore,
                         std::optional<bool>* came) {
    SignalWithin ringing(bell, &Bell::rung, limit, rungBefore);
    *came = co_await ringing;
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
        QVERIFY(POS_AWAIT(waitFor(wait, ready)));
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
        QVERIFY(!POS_AWAIT(waitFor(wait, never)));
        QVERIFY(elapsed.elapsed() >= 45);
        QVERIFY(wait.expired());
    }

    void firstWithinGivesWhatComesFirst() {
        ManualClock clock;
        ScopedClock scoped(clock);
        Bell bell;
        std::optional<std::optional<int>> first;
        noteFirst(&bell, 15s, &first);
        clock.advance(14s);
        runQueuedEvents();
        QVERIFY(!first);
        bell.ring();
        POS_TRY_VERIFY(first.has_value());
        QCOMPARE(*first, std::optional<int>(7));
        // The limit that passes later changes nothing.
        clock.advance(2s);
        runQueuedEvents();
        QCOMPARE(*first, std::optional<int>(7));
    }

    void firstWithinEndsAtTheLimitAndDropsTheLateAnswer() {
        ManualClock clock;
        ScopedClock scoped(clock);
        Bell bell;
        std::optional<std::optional<int>> first;
        noteFirst(&bell, 15s, &first);
        clock.advance(14999ms);
        runQueuedEvents();
        QVERIFY(!first);
        clock.advance(1ms);
        POS_TRY_VERIFY(first.has_value());
        QCOMPARE(*first, std::nullopt);
        bell.ring();
        runQueuedEvents();
        QCOMPARE(*first, std::nullopt);
    }

    void firstWithinRaisesTheFailureThatComesFirst() {
        ManualClock clock;
        ScopedClock scoped(clock);
        Bell bell;
        QTimer::singleShot(0, &bell, &Bell::ring);
        const TaskOutcome<std::optional<int>> outcome =
            awaitOutcome(firstWithin(refuseOn(&bell), std::chrono::milliseconds(15s)));
        QCOMPARE(outcome.error, u"Exception: Recusado");
    }

    void signalWithinTellsWhichCameFirst() {
        ManualClock clock;
        ScopedClock scoped(clock);
        auto bell = std::make_unique<Bell>();
        std::optional<bool> came;

        noteSignal(bell.get(), 10s, false, &came);
        clock.advance(9s);
        QVERIFY(!came);
        bell->ring();
        QCOMPARE(came, std::optional<bool>(true));
        // Its limit went with the wait.
        came.reset();
        clock.advance(2s);
        QVERIFY(!came);

        noteSignal(bell.get(), 10s, false, &came);
        clock.advance(10s);
        QCOMPARE(came, std::optional<bool>(false));
        came.reset();
        bell->ring();
        QVERIFY(!came);

        noteSignal(bell.get(), 10s, false, &came);
        bell.reset();
        QCOMPARE(came, std::optional<bool>(false));

        Bell rung;
        noteSignal(&rung, 10s, true, &came);
        QCOMPARE(came, std::optional<bool>(true));
    }

    // A signal for a wait that is gone reaches nothing.
    void goneWaitIsNotWoken() {
        Bell bell;
        {
            SignalWait wait(10s);
            wait.wakeOn(&bell, &Bell::rung);
            QVERIFY(bell.heard());
        }
        QVERIFY(!bell.heard());
    }

    // A waiter woken by a signal resumes from the event loop; if its wait
    // is gone before the loop gets there, the waiter is not resumed.
    void waiterOfAGoneWaitIsNotResumed() {
        Bell bell;
        bool resumed = false;
        auto wait = std::make_unique<SignalWait>(10s);
        wait->wakeOn(&bell, &Bell::rung);
        const OwnedCoroutine waiter = awaitNext(*wait, resumed);
        QVERIFY(!waiter.handle.done());
        bell.ring();
        QVERIFY(!resumed);  // not inside the signal
        wait.reset();
        // Events run in the order they were posted: once this one has run,
        // the wake-up posted by the ring has had its turn.
        bool markerRan = false;
        QTimer::singleShot(0, [&] { markerRan = true; });
        POS_TRY_VERIFY(markerRan);
        QVERIFY(!resumed);
        waiter.handle.destroy();
    }

    // The same wake-up reaches a waiter whose wait is still there.
    void waiterOfALiveWaitIsResumedFromTheLoop() {
        Bell bell;
        bool resumed = false;
        SignalWait wait(10s);
        wait.wakeOn(&bell, &Bell::rung);
        const OwnedCoroutine waiter = awaitNext(wait, resumed);
        bell.ring();
        QVERIFY(!resumed);
        bool markerRan = false;
        QTimer::singleShot(0, [&] { markerRan = true; });
        POS_TRY_VERIFY(markerRan);
        QVERIFY(resumed);
        QVERIFY(waiter.handle.done());
        waiter.handle.destroy();
    }
};

QTEST_GUILESS_MAIN(TestWaits)
#include "tst_waits.moc"
