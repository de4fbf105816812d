#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <chrono>

// How long a test waits for an outcome before it calls it missing. Tests wait
// for the outcome itself (a signal, a task's result, the manual clock): this
// limit only ends a wait that would otherwise never end, so it lies far beyond
// what a loaded two-core run under the sanitizers needs.
inline constexpr std::chrono::milliseconds kBackstop{120'000};
inline constexpr int kBackstopMs = int(kBackstop.count());

// Once one outcome of a program has gone missing the program fails anyway, and
// a fault that breaks every row of a table would break the next row the same
// way: each later wait for an outcome ends after this much instead. So a
// program whose rows all fail reports each of them by name within CTest's
// limit (the first miss, then some fifty more) rather than as one time-out.
inline constexpr std::chrono::milliseconds kBackstopAfterAMiss{10'000};

namespace backstop {

inline bool& missedOne() {
    static bool missed = false;
    return missed;
}

// CTest's limit for the whole program, which pos_add_test hands it in
// POS_TEST_TIMEOUT_S; its default when the program runs on its own.
inline qint64 programLimitMs() {
    static const qint64 limit = [] {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("POS_TEST_TIMEOUT_S", &ok);
        return ok && seconds > 0 ? qint64(seconds) * 1000 : qint64(600'000);
    }();
    return limit;
}

}  // namespace backstop

// The limit of the next wait for an outcome: the backstop, and after a miss
// the shorter one, each within the program's own limit: the first miss takes
// at most a third of it and each later one a sixtieth, so that a program with
// a shorter limit than most (a few need only two minutes) still names the
// rows it fails in.
inline int backstopMs() {
    const qint64 limit = backstop::programLimitMs();
    return int(backstop::missedOne() ? std::min<qint64>(kBackstopAfterAMiss.count(), limit / 60)
                                     : std::min<qint64>(kBackstop.count(), limit / 3));
}

// Waits until done() holds, up to the backstop, and says whether it does. It
// gives up at once when the test has failed meanwhile; a wait that runs out
// shortens the later ones (see kBackstopAfterAMiss). The event loop runs a few
// milliseconds at a time between looks, so that one that is never idle (a
// repeating timer of no delay) still lets done() be looked at, and move a
// manual clock.
template <typename Done>
bool waitUntil(Done done) {
    const bool shortened = backstop::missedOne();
    const QDeadlineTimer deadline(backstopMs());
    while (!done()) {
        if (QTest::currentTestFailed()) {
            return false;
        }
        if (deadline.hasExpired()) {
            backstop::missedOne() = true;
            if (shortened) {
                qWarning("gave up after %d ms: an earlier outcome of this program went missing",
                         backstopMs());
            }
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!done()) {
            QThread::msleep(1);
        }
    }
    return true;
}

// Runs what the event loop already holds (posted events, queued calls, timers
// of no delay) and what those queue in turn, without waiting for anything new:
// what a step handed to the event loop has happened after it.
inline void runQueuedEvents() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
    }
}

// QTRY_VERIFY and QTRY_COMPARE up to the backstop. A missing outcome is
// reported once the backstop has run out (Qt's own waits go on for twice as
// long again to say how long would have been enough), and at once when the
// test has failed meanwhile.
#define POS_TRY_UNTIL(condition) (void)waitUntil([&]() -> bool { return bool(condition); })

#define POS_TRY_VERIFY(expr) \
    do {                     \
        POS_TRY_UNTIL(expr); \
        QVERIFY(expr);       \
    } while (false)

#define POS_TRY_COMPARE(actual, expected)      \
    do {                                       \
        POS_TRY_UNTIL((actual) == (expected)); \
        QCOMPARE(actual, expected);            \
    } while (false)
