#pragma once

#include <QCoroTask>

#include <memory>
#include <utility>

// What an awaited page or dialog gave back, once it has. The recording
// coroutine may resume after the test that started it has returned (a
// navigator destroyed at the end of a test ends its pages then), so what it
// records lives on the heap, shared with it, never in the test's frame.
template <typename T>
class PageResult {
  public:
    bool done() const { return m_state->done; }
    const T& value() const { return m_state->value; }

  private:
    struct State {
        bool done = false;
        T value{};
    };

    static QCoro::Task<> recordInto(QCoro::Task<T> task, std::shared_ptr<State> state) {
        state->value = co_await std::move(task);
        state->done = true;
    }

    template <typename U>
    friend QCoro::Task<> record(QCoro::Task<U> task, PageResult<U>* into);

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Starts awaiting the task; what it gives back lands in `into`.
template <typename T>
QCoro::Task<> record(QCoro::Task<T> task, PageResult<T>* into) {
    return PageResult<T>::recordInto(std::move(task), into->m_state);
}
