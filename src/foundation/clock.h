#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <chrono>
#include <functional>

class QObject;

// A reading of the local wall clock with the microseconds the request
// identifiers need (QDateTime alone stops at milliseconds).
struct ClockReading {
    QDateTime local;
    int microsecond = 0;  // within the second, 0..999999
};

// The one clock of the process. Product code asks it for the time and awaits
// its delay; tests install a ManualClock to drive both.
class Clock {
  public:
    virtual ~Clock() = default;

    virtual ClockReading now() const = 0;
    virtual QCoro::Task<> delay(std::chrono::milliseconds duration) = 0;
    // Runs action once the duration has passed, unless context is gone by
    // then; nothing of it outlives context. Unlike a delay, which runs to its
    // end, this is for a deadline that may no longer matter.
    virtual void callAfter(std::chrono::milliseconds duration, QObject* context,
                           std::function<void()> action) = 0;

    QDateTime nowLocal() const { return now().local; }

    static Clock& instance();
    // Installs a clock for the whole process; nullptr restores the system clock.
    static void setInstance(Clock* clock);
};

class SystemClock final : public Clock {
  public:
    ClockReading now() const override;
    QCoro::Task<> delay(std::chrono::milliseconds duration) override;
    void callAfter(std::chrono::milliseconds duration, QObject* context,
                   std::function<void()> action) override;
};

// Waits on the process clock: co_await delay(350ms).
inline QCoro::Task<> delay(std::chrono::milliseconds duration) {
    return Clock::instance().delay(duration);
}
