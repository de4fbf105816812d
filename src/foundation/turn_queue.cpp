#include "foundation/turn_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

struct TurnQueue::Awaiter {
    TurnQueue* queue;

    bool await_ready() const noexcept { return !queue->m_busy; }
    void await_suspend(std::coroutine_handle<> handle) { queue->m_waiting.push_back(handle); }
    void await_resume() const noexcept {}
};

TurnQueue::Turn::Turn(Turn&& other) noexcept : m_queue(other.m_queue) {
    other.m_queue = nullptr;
}

TurnQueue::Turn::~Turn() {
    if (m_queue) {
        m_queue->release();
    }
}

QCoro::Task<TurnQueue::Turn> TurnQueue::wait() {
    Awaiter awaiter{this};
    co_await awaiter;
    // Busy until this turn ends; a resumed waiter inherits the busy flag.
    m_busy = true;
    co_return Turn(this);
}

void TurnQueue::release() {
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    // Resumed from the event loop, not from inside the ending job's frame.
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}
