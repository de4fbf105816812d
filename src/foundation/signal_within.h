#pragma once

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <coroutine>
#include <functional>

// Awaits the first of a signal of an object, the end of that object and a
// time limit on the process clock, and yields whether the signal came first.
// An object that has already given its signal (came) is not waited for.
class SignalWithin {
  public:
    template <typename Sender, typename Signal>
    SignalWithin(Sender* sender, Signal signal, std::chrono::milliseconds limit, bool came)
        : m_sender(sender), m_limit(limit), m_came(came) {
        m_connect = [sender, signal](SignalWithin* awaited) {
            return QObject::connect(sender, signal, [awaited] { awaited->settle(true); });
        };
    }
    // Copied only before the wait begins: a coroutine's await_transform may
    // hand the awaiter on by value.
    SignalWithin(const SignalWithin&) = default;
    SignalWithin& operator=(const SignalWithin&) = delete;
    ~SignalWithin();

    bool await_ready() const noexcept { return m_came; }
    void await_suspend(std::coroutine_handle<> awaiting);
    bool await_resume() const noexcept { return m_came; }

  private:
    void settle(bool came);
    void disconnectAll();

    QObject* m_sender;
    std::chrono::milliseconds m_limit;
    bool m_came;
    std::function<QMetaObject::Connection(SignalWithin*)> m_connect;
    // A child of the sender, so that the limit goes with it, late or not.
    QObject* m_deadline = nullptr;
    std::coroutine_handle<> m_awaiting;
    QMetaObject::Connection m_onSignal;
    QMetaObject::Connection m_onDestroyed;
};
