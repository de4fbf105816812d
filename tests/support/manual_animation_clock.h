#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

#include <chrono>

// Qt's animations, for one test's scope, move only when the test says so:
// how far an animation has run no longer depends on how fast the machine is.
class ManualAnimationClock final : public QAnimationDriver {
  public:
    ManualAnimationClock() { install(); }
    ~ManualAnimationClock() override { uninstall(); }
    ManualAnimationClock(const ManualAnimationClock&) = delete;
    ManualAnimationClock& operator=(const ManualAnimationClock&) = delete;

    using QAnimationDriver::advance;
    void advance(std::chrono::milliseconds step) {
        // An animation started since the last step reaches the driver through
        // two queued calls: its thread's animation timer's, then the driver's.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        m_elapsed += step;
        QAnimationDriver::advance();
    }
    qint64 elapsed() const override { return m_elapsed.count(); }

  private:
    std::chrono::milliseconds m_elapsed{0};
};
