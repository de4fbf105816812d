#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Work on a large input — a reply of several megabytes, a catalogue of tens of
// thousands of records — that would hold the interface thread for long.
namespace OffThread {

// Below this many bytes of input the work is done in place: the trip to the
// worker thread and back through the event loop would cost more than it spares.
inline constexpr qsizetype kInPlaceBytes = 256 * 1024;

// The one thread that works the large inputs, in turn. Each thread of a pool
// allocates from a heap of its own; jobs spread over several threads would
// each fault in fresh pages for the megabytes they parse, where one thread
// that stays keeps reusing what it faulted in once.
inline QThreadPool& worker() {
    struct Worker : QThreadPool {
        Worker() {
            setMaxThreadCount(1);
            setExpiryTimeout(-1);
        }
    };
    static Worker pool;
    return pool;
}

// Runs `job` on the worker thread and resumes the awaiting
// coroutine on its own thread with what the job returned, or rethrows there
// what it threw. The job owns what it works on: it must reach nothing the
// awaiting thread may change meanwhile.
template <typename Job>
QCoro::Task<std::invoke_result_t<Job&>> run(Job job) {
    using Result = std::invoke_result_t<Job&>;
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    worker().start([promise, job = std::move(job)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(job());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    // Named, as every operand of a co_await here: GCC 12 can destroy a
    // temporary of a co_await expression twice.
    QCoro::Task<Outcome> finished = qCoro(future).waitForFinished();
    Outcome outcome = co_await std::move(finished);
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    co_return std::move(*outcome.value);
}

// As run for an input of `bytes` bytes or more; a smaller one is worked in
// place. Callers name the task before awaiting it, as above.
template <typename Job>
QCoro::Task<std::invoke_result_t<Job&>> runIfLarge(qsizetype bytes, Job job) {
    if (bytes < kInPlaceBytes) {
        co_return job();
    }
    QCoro::Task<std::invoke_result_t<Job&>> running = run(std::move(job));
    co_return co_await std::move(running);
}

}  // namespace OffThread
