#pragma once

#include <QCoreApplication>
#include <QTest>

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

}  // namespace backstop

// The limit of the next wait for an outcome.
inline int backstopMs() {
    return int((backstop::missedOne() ? kBackstopAfterAMiss : kBackstop).count());
}

// Waits until done() holds, up to the backstop, and says whether it does. It
// gives up at once when the test has failed meanwhile; a wait that runs out
// shortens the later ones (see kBackstopAfterAMiss).
template <typename Done>
bool waitUntil(Done done) {
    const bool shortened = backstop::missedOne();
    const bool ended = QTest::qWaitFor(
        [&]() -> bool { return done() || QTest::currentTestFailed(); }, backstopMs());
    if (!ended) {
        backstop::missedOne() = true;
        if (shortened) {
            qWarning("gave up after %lld ms, since an earlier outcome of this program went missing",
                     qlonglong(kBackstopAfterAMiss.count()));
        }
    }
    return done();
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
