#pragma once

#include "foundation/pos_exception.h"

#include <QCoroTask>
#include <QString>

#include <optional>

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
