/*
 * Funnels the signals and the time limit into wake, which sets m_woken and, if a coroutine waits,
 * queues resume; that empties m_waiting first, since the coroutine may wait again at once.
 */
#include "foundation/signal_wait.h"

#include <utility>

SignalWait::SignalWait(std::chrono::milliseconds limit) : m_deadline(limit) {
    m_limit.setSingleShot(true);
    QObject::connect(&m_limit, &QTimer::timeout, &m_context, [this] {
        m_timedOut = true;
        wake();
    });
    m_limit.start(limit);
}

void SignalWait::wake() {
    m_woken = true;
    if (m_waiting) {
        QTimer::singleShot(0, &m_context, [this] { resume(); });
    }
}

void SignalWait::resume() {
    if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, {})) {
        waiting.resume();
    }
}
