#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>

// A wait for the first of several signals, bounded by one time limit: a loop
// awaits next() until its condition holds or expired() says the time is up.
// A signal that fires while nothing waits ends the next wait at once. The
// waiter resumes from the event loop, never inside the signal, and nothing
// reaches it once the wait is gone.
class SignalWait {
  public:
    explicit SignalWait(std::chrono::milliseconds limit);
    SignalWait(const SignalWait&) = delete;
    SignalWait& operator=(const SignalWait&) = delete;

    template <typename Sender, typename Signal>
    void wakeOn(const Sender* sender, Signal signal) {
        QObject::connect(sender, signal, &m_context, [this] { wake(); });
    }

    bool expired() const { return m_timedOut || m_deadline.hasExpired(); }

    class Awaiter {
      public:
        explicit Awaiter(SignalWait* wait) : m_wait(wait) {}
        bool await_ready() const noexcept { return m_wait->m_woken || m_wait->expired(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { m_wait->m_waiting = handle; }
        void await_resume() const noexcept { m_wait->m_woken = false; }

      private:
        SignalWait* m_wait;
    };

    // Ends at the next signal or at the limit.
    Awaiter next() { return Awaiter(this); }

  private:
    void wake();
    void resume();

    QObject m_context;
    QTimer m_limit;
    QDeadlineTimer m_deadline;
    bool m_woken = false;
    bool m_timedOut = false;
    std::coroutine_handle<> m_waiting;
};
