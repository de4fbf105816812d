#include "support/manual_clock.h"

#include <algorithm>

struct ManualClock::Awaiter {
    ManualClock* clock;
    qint64 dueMicros;

    bool await_ready() const noexcept { return dueMicros <= clock->m_micros; }
    void await_suspend(std::coroutine_handle<> handle) {
        clock->m_waiting.push_back({dueMicros, handle});
    }
    void await_resume() const noexcept {}
};

ManualClock::ManualClock(QDateTime start, int microsecond)
    : m_micros(start.toMSecsSinceEpoch() * 1000 + microsecond) {}

ManualClock::~ManualClock() = default;

ClockReading ManualClock::now() const {
    ClockReading reading;
    reading.local = QDateTime::fromMSecsSinceEpoch(m_micros / 1000);
    reading.microsecond = int(m_micros % 1'000'000);
    return reading;
}

QCoro::Task<> ManualClock::delay(std::chrono::milliseconds duration) {
    // Named, not a braced temporary: GCC 12 destroys such a temporary twice.
    Awaiter awaiter{this, m_micros + qint64(duration.count()) * 1000};
    co_await awaiter;
}

void ManualClock::set(QDateTime local, int microsecond) {
    m_micros = local.toMSecsSinceEpoch() * 1000 + microsecond;
}

void ManualClock::advance(std::chrono::milliseconds step) {
    const qint64 target = m_micros + qint64(step.count()) * 1000;
    for (;;) {
        auto next = std::min_element(
            m_waiting.begin(), m_waiting.end(),
            [](const Waiter& a, const Waiter& b) { return a.dueMicros < b.dueMicros; });
        if (next == m_waiting.end() || next->dueMicros > target) {
            break;
        }
        const Waiter due = *next;
        m_waiting.erase(next);
        m_micros = std::max(m_micros, due.dueMicros);
        due.handle.resume();
    }
    m_micros = target;
}
