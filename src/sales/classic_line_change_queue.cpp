/*
 * Sends line changes one after another: enqueue() counts a change at once, then a coroutine waits
 * for its turn, sends it and lowers the count.
 */
#include "sales/classic_line_change_queue.h"

#include "foundation/edge_runner.h"

#include <algorithm>

std::shared_ptr<ClassicLineChangeQueue> ClassicLineChangeQueue::create() {
    return std::shared_ptr<ClassicLineChangeQueue>(new ClassicLineChangeQueue);
}

void ClassicLineChangeQueue::enqueue(Send send) {
    ++m_pending;
    emit pendingChanged(m_pending);
    // The captured self keeps the queue alive until this change has finished.
    EdgeRunner::start(
        [self = shared_from_this(), send = std::move(send)]() -> QCoro::Task<> {
            {
                QCoro::Task<TurnQueue::Turn> waiting = self->m_turns.wait();
                TurnQueue::Turn turn = co_await waiting;
                QCoro::Task<> sending = send();
                co_await sending;
            }
            self->m_pending = std::max(0, self->m_pending - 1);
            emit self->pendingChanged(self->m_pending);
        },
        {});
}

// Waits in the same line as the changes but is not counted in m_pending.
QCoro::Task<> ClassicLineChangeQueue::tail() {
    const std::shared_ptr<ClassicLineChangeQueue> self = shared_from_this();
    QCoro::Task<TurnQueue::Turn> waiting = self->m_turns.wait();
    TurnQueue::Turn turn = co_await waiting;
}
