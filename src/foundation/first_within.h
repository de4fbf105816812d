#pragma once

#include "foundation/clock.h"
#include "foundation/edge_runner.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

// Where the first of a task and a time limit stands: settled once either has
// come. The waiter resumes from the event loop, never inside the clock or the
// task that settled it.
class WithinRace {
  public:
    WithinRace() = default;
    WithinRace(const WithinRace&) = delete;
    WithinRace& operator=(const WithinRace&) = delete;

    // Starts the limit on the process clock; nothing of it outlives the race.
    void startLimit(std::chrono::milliseconds limit);
    bool timedOut() const { return m_timedOut; }

    struct Awaiter {
        std::shared_ptr<WithinRace> race;
        bool await_ready() const noexcept { return race->m_settled; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { race->m_waiting = handle; }
        void await_resume() const noexcept {}
    };

  protected:
    // The first call settles the race; later ones change nothing.
    bool settle();

  private:
    QObject m_context;
    bool m_settled = false;
    bool m_timedOut = false;
    std::coroutine_handle<> m_waiting;
};

template <typename T>
class TaskWithinRace final : public WithinRace {
  public:
    // Awaits the task on its own; what comes after the race has settled is dropped.
    static QCoro::Task<> feed(std::shared_ptr<TaskWithinRace> race, QCoro::Task<T> task) {
        try {
            QCoro::Task<T> running = std::move(task);
            T result = co_await running;
            if (race->settle()) {
                race->m_result.emplace(std::move(result));
            }
        } catch (...) {
            if (race->settle()) {
                race->m_failure = std::current_exception();
            }
        }
    }

    std::optional<T> take() {
        if (m_failure) {
            std::rethrow_exception(m_failure);
        }
        return std::move(m_result);
    }

  private:
    std::optional<T> m_result;
    std::exception_ptr m_failure;
};

// The first of a task and a time limit on the process clock: the task's
// result, or nothing when the limit passes first. A failure of the task that
// comes first is raised. The task is not cancelled when the limit wins; its
// late result or failure is dropped.
template <typename T>
QCoro::Task<std::optional<T>> firstWithin(QCoro::Task<T> task, std::chrono::milliseconds limit) {
    auto race = std::make_shared<TaskWithinRace<T>>();
    race->startLimit(limit);
    EdgeRunner::start(TaskWithinRace<T>::feed(race, std::move(task)), {});
    // Named: GCC 12 destroys a braced temporary in a co_await operand twice.
    WithinRace::Awaiter settled{race};
    co_await settled;
    co_return race->take();
}
