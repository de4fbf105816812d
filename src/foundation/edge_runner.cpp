/*
 * Runs tasks that nobody awaits and turns what they throw into user text for the sink. Each start
 * launches a detached coroutine, which runs at once up to its first suspension and owns the task
 * or action until the end.
 */
#include "foundation/edge_runner.h"

#include "foundation/pos_exception.h"

#include <QtGlobal>

#include <coroutine>

namespace {

// A coroutine that nobody awaits: it starts at once and frees itself at the end.
struct Detached {
    struct promise_type {
        Detached get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        // Not suspending at the end lets the frame destroy itself; no handle to it is kept
        // elsewhere.
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { qCritical("edge runner: uncaught exception"); }
    };
};

void report(const EdgeRunner::ErrorSink& onError, const QString& text) {
    if (onError) {
        try {
            onError(text);
        } catch (...) {
            qCritical("edge runner: the error sink failed");
        }
    }
}

Detached awaitAtEdge(QCoro::Task<> task, EdgeRunner::ErrorSink onError) {
    try {
        co_await task;
    } catch (const std::exception& error) {
        report(onError, userTextOf(error));
    } catch (...) {
        report(onError, QStringLiteral("Exception: erro inesperado."));
    }
}

// The action stays in this frame while its task runs, so a lambda coroutine can keep using its
// captures after suspending.
Detached runAtEdge(std::function<QCoro::Task<>()> action, EdgeRunner::ErrorSink onError) {
    try {
        co_await action();
    } catch (const std::exception& error) {
        report(onError, userTextOf(error));
    } catch (...) {
        report(onError, QStringLiteral("Exception: erro inesperado."));
    }
}

}  // namespace

void EdgeRunner::start(QCoro::Task<> task, ErrorSink onError) {
    awaitAtEdge(std::move(task), std::move(onError));
}

void EdgeRunner::start(std::function<QCoro::Task<>()> action, ErrorSink onError) {
    runAtEdge(std::move(action), std::move(onError));
}
