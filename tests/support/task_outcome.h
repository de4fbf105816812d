#pragma once

#include "foundation/pos_exception.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace detail {

template <typename Error, typename T>
QCoro::Task<bool> catchesError(QCoro::Task<T> task) {
    try {
        co_await std::move(task);
    } catch (const Error&) {
        co_return true;
    } catch (...) {
        co_return false;
    }
    co_return false;
}

}  // namespace detail

// Whether the task fails with Error. QCoro::waitFor never returns when the
// awaited task throws, so the task is awaited inside a coroutine that catches.
template <typename Error, typename T>
bool taskThrows(QCoro::Task<T> task) {
    return QCoro::waitFor(detail::catchesError<Error>(std::move(task)));
}

// What a task gave: its value, or the user text of the error it raised.
template <typename T>
struct TaskOutcome {
    std::optional<T> value;
    QString error;
};

namespace detail {

template <typename T>
QCoro::Task<TaskOutcome<T>> outcomeOf(QCoro::Task<T> task) {
    TaskOutcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const PosException& error) {
        outcome.error = error.userText();
    }
    co_return outcome;
}

}  // namespace detail

// Waits for the task and keeps its value or its error (see taskThrows).
template <typename T>
TaskOutcome<T> awaitOutcome(QCoro::Task<T> task) {
    return QCoro::waitFor(detail::outcomeOf(std::move(task)));
}

// A task started without waiting for it: whether it has ended, and its value
// or the user text of its error. The task may end after the test that started
// it has returned, so what it records is shared with it, never in the test's
// frame.
template <typename T>
struct RunningTask {
    bool done = false;
    std::optional<T> value;
    QString error;
};

template <>
struct RunningTask<void> {
    bool done = false;
    QString error;
};

namespace detail {

template <typename T>
QCoro::Task<> follow(QCoro::Task<T> task, std::shared_ptr<RunningTask<T>> into) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            into->value = co_await std::move(task);
        }
    } catch (const PosException& error) {
        into->error = error.userText();
    } catch (const std::exception& error) {
        into->error = QString::fromUtf8(error.what());
    }
    into->done = true;
}

}  // namespace detail

// Starts the task; wait for its end with POS_TRY_VERIFY(running->done).
template <typename T>
std::shared_ptr<RunningTask<T>> startTask(QCoro::Task<T> task) {
    auto running = std::make_shared<RunningTask<T>>();
    detail::follow(std::move(task), running);
    return running;
}
