#pragma once

#include <QCoroTask>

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
