#pragma once

#include "foundation/pos_exception.h"
#include "support/backstop.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QTest>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Waiting on a task from a test. QCoro::waitFor never returns when the awaited
// task throws, and waits for ever on one that never ends: every wait here runs
// the task inside a coroutine that catches, up to the backstop, and a task that
// throws or does not end fails the test that waited with the error's text.

namespace detail {

// What a task under way has come to, shared with it: the task may end after
// the test that started it has returned.
template <typename T>
struct Settled {
    bool done = false;
    std::optional<T> value;
    // The text of what it threw; empty when it returned.
    QString error;
    bool threw = false;
};

template <>
struct Settled<void> {
    bool done = false;
    QString error;
    bool threw = false;
};

inline QString textOfCurrentException() {
    try {
        throw;
    } catch (const PosException& error) {
        return error.userText();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("an exception that is no std::exception");
    }
}

template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Settled<T>> into) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            into->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        into->error = textOfCurrentException();
        into->threw = true;
    }
    into->done = true;
}

// Runs the task to its end within the backstop. What it threw, or its not
// ending, is a failure of the current test at the caller's place.
template <typename T>
std::shared_ptr<Settled<T>> settleWithin(QCoro::Task<T> task, const char* what, const char* file,
                                         int line) {
    auto into = std::make_shared<Settled<T>>();
    settle(std::move(task), into);
    if (!waitUntil([&] { return into->done; })) {
        if (!QTest::currentTestFailed()) {
            const QByteArray message = QByteArray("awaited ") + what +
                                       " and it did not end within " +
                                       QByteArray::number(backstopMs()) + " ms";
            QTest::qFail(message.constData(), file, line);
        }
    } else if (into->threw) {
        const QByteArray message =
            QByteArray("awaited ") + what + " and it threw: " + into->error.toUtf8();
        QTest::qFail(message.constData(), file, line);
    }
    return into;
}

template <typename T>
T awaitTask(QCoro::Task<T>&& task, const char* what, const char* file, int line) {
    const std::shared_ptr<Settled<T>> settled = settleWithin(std::move(task), what, file, line);
    if constexpr (!std::is_void_v<T>) {
        // A failed wait has already failed the test; what it gives is only
        // something for the test to return over.
        return settled->value ? std::move(*settled->value) : T{};
    }
}

template <typename T>
T awaitTask(QCoro::Task<T>& task, const char* what, const char* file, int line) {
    return awaitTask(std::move(task), what, file, line);
}

}  // namespace detail

// The value of the task, waited for up to the backstop. A task that throws or
// does not end fails the test with the error's text, or with the task that
// never ended, and gives a value-initialised T for the test to return over.
#define POS_AWAIT(task) ::detail::awaitTask((task), #task, __FILE__, __LINE__)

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

// Whether the task fails with Error, waited for up to the backstop.
template <typename Error, typename T>
bool taskThrows(QCoro::Task<T> task) {
    return POS_AWAIT(detail::catchesError<Error>(std::move(task)));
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

// Waits for the task and keeps its value or the error of the system's own
// that it raised; anything else it throws fails the test (see POS_AWAIT).
template <typename T>
TaskOutcome<T> awaitOutcome(QCoro::Task<T> task) {
    return POS_AWAIT(detail::outcomeOf(std::move(task)));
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
    } catch (...) {
        into->error = textOfCurrentException();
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
