#include "foundation/signal_within.h"

#include "foundation/clock.h"

#include <utility>

SignalWithin::~SignalWithin() {
    disconnectAll();
}

void SignalWithin::await_suspend(std::coroutine_handle<> awaiting) {
    m_awaiting = awaiting;
    m_deadline = new QObject(m_sender);
    m_onSignal = m_connect(this);
    m_onDestroyed = QObject::connect(m_sender, &QObject::destroyed, [this] { settle(false); });
    Clock::instance().callAfter(m_limit, m_deadline, [this] { settle(false); });
}

void SignalWithin::disconnectAll() {
    QObject::disconnect(m_onSignal);
    QObject::disconnect(m_onDestroyed);
    // Gone at once, so that the limit cannot call back into a frame that has
    // moved on; still there while the sender's end is announced.
    delete std::exchange(m_deadline, nullptr);
}

void SignalWithin::settle(bool came) {
    disconnectAll();
    m_came = came;
    std::exchange(m_awaiting, {}).resume();
}
