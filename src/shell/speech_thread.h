#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>

// The process's one thread for the toolkit's speech. An engine lists every
// voice it has as it starts (speech-dispatcher with espeak-ng: some 13000, a
// few seconds), so the toolkit's objects are made, used and deleted here and
// the interface thread only awaits them. The thread runs from its first job
// until the application ends, when it deletes what hangs under home().
class SpeechThread {
  public:
    // The parent of every object made in the thread; only from inside it.
    static QObject& home();

    // Runs job in the thread, after every job handed in before it. The future
    // gives what the job returns, or raises what it threw (StateError once
    // the application is gone).
    template <typename Job>
    static QFuture<std::invoke_result_t<Job&>> run(Job job) {
        using Result = std::invoke_result_t<Job&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        QObject* const receiver = SpeechThread::receiver();
        if (!receiver) {
            promise->setException(gone());
            promise->finish();
            return future;
        }
        QMetaObject::invokeMethod(
            receiver,
            [promise, job = std::move(job)]() mutable {
                try {
                    if constexpr (std::is_void_v<Result>) {
                        job();
                    } else {
                        promise->addResult(job());
                    }
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            },
            Qt::QueuedConnection);
        return future;
    }

  private:
    // The thread's home seen from any thread: started on first use, nullptr
    // without an application.
    static QObject* receiver();
    static std::exception_ptr gone();
};
