#pragma once

#include "foundation/clock.h"

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <vector>

// A clock that moves only when the test says so. Delays resume, in order of
// their due time, as advance() passes them.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7)),
                         int microsecond = 0);
    ~ManualClock() override;

    ClockReading now() const override;
    QCoro::Task<> delay(std::chrono::milliseconds duration) override;
    void callAfter(std::chrono::milliseconds duration, QObject* context,
                   std::function<void()> action) override;

    void set(QDateTime local, int microsecond = 0);
    void advance(std::chrono::milliseconds step);
    int pendingDelays() const { return int(m_waiting.size()); }

  private:
    struct Waiter {
        qint64 dueMicros;
        std::coroutine_handle<> handle;
    };
    struct Awaiter;
    struct Action {
        qint64 dueMicros;
        QPointer<QObject> context;
        std::function<void()> run;
    };

    qint64 m_micros;  // since the epoch
    std::vector<Waiter> m_waiting;
    std::vector<Action> m_actions;
};

// Installs a clock for one test's scope.
class ScopedClock {
  public:
    explicit ScopedClock(Clock& clock) { Clock::setInstance(&clock); }
    ~ScopedClock() { Clock::setInstance(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};
