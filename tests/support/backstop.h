#pragma once

#include <QTest>

#include <chrono>

// How long a test waits for an outcome before it calls it missing. Tests wait
// for the outcome itself (a signal, a task's result, the manual clock): this
// limit only ends a wait that would otherwise never end, so it lies far beyond
// what a loaded two-core run under the sanitizers needs.
inline constexpr std::chrono::milliseconds kBackstop{120'000};
inline constexpr int kBackstopMs = int(kBackstop.count());

// QTRY_VERIFY and QTRY_COMPARE up to the backstop. A missing outcome is
// reported once the backstop has run out (Qt's own waits go on for twice as
// long again to say how long would have been enough), and at once when the
// test has failed meanwhile.
#define POS_TRY_UNTIL(condition)                                                               \
    (void)QTest::qWaitFor([&]() -> bool { return (condition) || QTest::currentTestFailed(); }, \
                          kBackstopMs)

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
