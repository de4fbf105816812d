/*
 * Keeps time as a count of microseconds that moves only through set() and advance(). delay() parks
 * a coroutine and callAfter() a callback, each under its due time, and advance() steps through
 * both lists in due order.
 */
#include "support/manual_clock.h"

#include <algorithm>

struct ManualClock::Awaiter {
    ManualClock* clock;
    qint64 dueMicros;

    // A delay of zero or less is already due and goes on without suspending.
    bool await_ready() const noexcept { return dueMicros <= clock->m_micros; }
    void await_suspend(std::coroutine_handle<> handle) {
        clock->m_waiting.push_back({dueMicros, handle});
    }
    void await_resume() const noexcept {}
};

ManualClock::ManualClock(QDateTime start, int microsecond)
    : m_micros(start.toMSecsSinceEpoch() * 1000 + microsecond) {}

// A clock that goes first resumes whoever still waits on it, in due order, as
// a navigator does its pages' callers: no flow is left suspended for good.
ManualClock::~ManualClock() {
    const auto earlier = [](const Waiter& a, const Waiter& b) { return a.dueMicros < b.dueMicros; };
    while (!m_waiting.empty()) {
        const auto first = std::min_element(m_waiting.begin(), m_waiting.end(), earlier);
        const Waiter due = *first;
        // Erased before resuming, since the resumed flow may wait again and change the vector.
        m_waiting.erase(first);
        due.handle.resume();
    }
}

ClockReading ManualClock::now() const {
    ClockReading reading;
    reading.local = QDateTime::fromMSecsSinceEpoch(m_micros / 1000);
    // Counts within the whole second, milliseconds included: 250 ms and 7 µs read as 250007.
    reading.microsecond = int(m_micros % 1'000'000);
    return reading;
}

QCoro::Task<> ManualClock::delay(std::chrono::milliseconds duration) {
    // Named, not a braced temporary: GCC 12 destroys such a temporary twice.
    Awaiter awaiter{this, m_micros + qint64(duration.count()) * 1000};
    co_await awaiter;
}

// Resumes nothing; what became due runs at the next advance().
void ManualClock::set(QDateTime local, int microsecond) {
    m_micros = local.toMSecsSinceEpoch() * 1000 + microsecond;
}

void ManualClock::callAfter(std::chrono::milliseconds duration, QObject* context,
                            std::function<void()> action) {
    m_actions.push_back({m_micros + qint64(duration.count()) * 1000, context, std::move(action)});
}

void ManualClock::advance(std::chrono::milliseconds step) {
    const qint64 target = m_micros + qint64(step.count()) * 1000;
    const auto earlier = [](const auto& a, const auto& b) { return a.dueMicros < b.dueMicros; };
    for (;;) {
        const auto waiter = std::min_element(m_waiting.begin(), m_waiting.end(), earlier);
        const auto action = std::min_element(m_actions.begin(), m_actions.end(), earlier);
        // One past the target stands for an empty list. On a tie the coroutine goes before the
        // callback.
        const qint64 waiterDue = waiter == m_waiting.end() ? target + 1 : waiter->dueMicros;
        const qint64 actionDue = action == m_actions.end() ? target + 1 : action->dueMicros;
        if (std::min(waiterDue, actionDue) > target) {
            break;
        }
        if (waiterDue <= actionDue) {
            const Waiter due = *waiter;
            m_waiting.erase(waiter);
            // Time stands at the due moment while the flow runs, so new delays count from there;
            // max() keeps it from going back after set() jumped ahead.
            m_micros = std::max(m_micros, due.dueMicros);
            due.handle.resume();
        } else {
            const Action due = *action;
            m_actions.erase(action);
            m_micros = std::max(m_micros, due.dueMicros);
            // Empty once the context object is destroyed; its callback is then dropped.
            if (due.context) {
                due.run();
            }
        }
    }
    m_micros = target;
}
