/*
 * Settles the race for whichever of task and limit comes first, then wakes the waiter.
 */
#include "foundation/first_within.h"

void WithinRace::startLimit(std::chrono::milliseconds limit) {
    Clock::instance().callAfter(limit, &m_context, [this] {
        if (settle()) {
            m_timedOut = true;
        }
    });
}

bool WithinRace::settle() {
    if (m_settled) {
        return false;
    }
    m_settled = true;
    // Without a handle there is nobody to wake: a later waiter finds the race settled.
    if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, {})) {
        QMetaObject::invokeMethod(
            &m_context, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }
    return true;
}
