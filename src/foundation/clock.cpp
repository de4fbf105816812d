/*
 * Provides the process clock: the installed one, or else a system clock built on first use. The
 * installed pointer is not owned, so its clock must stay alive until another or nullptr replaces
 * it.
 */
#include "foundation/clock.h"

#include <QTimer>

#include <QCoroTimer>

namespace {
Clock* g_installed = nullptr;
}

Clock& Clock::instance() {
    static SystemClock systemClock;
    return g_installed ? *g_installed : systemClock;
}

void Clock::setInstance(Clock* clock) {
    g_installed = clock;
}

ClockReading SystemClock::now() const {
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    const auto micros = duration_cast<microseconds>(since).count();
    ClockReading reading;
    reading.local = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    // Adding a million before the second remainder keeps the value in range before 1970 too: -1
    // becomes 999999.
    reading.microsecond = int(((micros % 1'000'000) + 1'000'000) % 1'000'000);
    return reading;
}

QCoro::Task<> SystemClock::delay(std::chrono::milliseconds duration) {
    co_await QCoro::sleepFor(duration);
}

void SystemClock::callAfter(std::chrono::milliseconds duration, QObject* context,
                            std::function<void()> action) {
    QTimer::singleShot(duration, context, std::move(action));
}
