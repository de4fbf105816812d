#pragma once

#include <QCoroTask>

#include <coroutine>
#include <deque>

// Lets asynchronous jobs that share one resource run one after another, in
// the order they asked. A job holds its Turn while it runs; the next one
// starts, from the event loop, once that Turn is gone.
class TurnQueue {
  public:
    class Turn {
      public:
        Turn(Turn&& other) noexcept;
        Turn& operator=(Turn&&) = delete;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn();

      private:
        friend class TurnQueue;
        explicit Turn(TurnQueue* queue) : m_queue(queue) {}

        TurnQueue* m_queue;
    };

    TurnQueue() = default;
    TurnQueue(const TurnQueue&) = delete;
    TurnQueue& operator=(const TurnQueue&) = delete;

    // Completes when every job that asked before has ended.
    QCoro::Task<Turn> wait();

    bool busy() const { return m_busy; }

  private:
    struct Awaiter;

    void release();

    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};
