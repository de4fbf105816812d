#include "client/pos_session_navigation.h"

#include <coroutine>
#include <exception>
#include <vector>

// The running warning and the requests that wait for it.
struct PosSessionNavigation::Pending {
    bool finished = false;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    struct Awaiter {
        std::shared_ptr<Pending> pending;

        bool await_ready() const noexcept { return pending->finished; }
        void await_suspend(std::coroutine_handle<> awaiting) {
            pending->waiters.push_back(awaiting);
        }
        void await_resume() const {
            if (pending->error) {
                std::rethrow_exception(pending->error);
            }
        }
    };
};

namespace {

PosSessionNavigation::WarningHook& warningHook() {
    static PosSessionNavigation::WarningHook hook;
    return hook;
}

}  // namespace

// Read and set on the user-interface thread only, like every request.
std::shared_ptr<PosSessionNavigation::Pending>& PosSessionNavigation::_pending() {
    static std::shared_ptr<Pending> pending;
    return pending;
}

void PosSessionNavigation::setWarningHook(WarningHook hook) {
    warningHook() = std::move(hook);
}

bool PosSessionNavigation::hasPendingWarning() {
    return _pending() != nullptr;
}

int PosSessionNavigation::waitingRequests() {
    return _pending() ? int(_pending()->waiters.size()) : 0;
}

QCoro::Task<> PosSessionNavigation::warnAndReturnToLogin() {
    std::shared_ptr<Pending> pending = _pending();
    if (!pending) {
        pending = std::make_shared<Pending>();
        _pending() = pending;
        // Runs on its own; every caller, this one included, joins it below.
        [[maybe_unused]] const QCoro::Task<> running = _run(pending);
    }
    // Named: GCC 12 destroys an aggregate temporary in a co_await operand twice.
    Pending::Awaiter joined{pending};
    co_await joined;
}

QCoro::Task<> PosSessionNavigation::_run(std::shared_ptr<Pending> pending) {
    try {
        co_await _showWarning();
    } catch (...) {
        pending->error = std::current_exception();
    }
    if (_pending() == pending) {
        _pending().reset();
    }
    pending->finished = true;
    const std::vector<std::coroutine_handle<>> waiters = std::move(pending->waiters);
    for (const std::coroutine_handle<> waiter : waiters) {
        waiter.resume();
    }
}

QCoro::Task<> PosSessionNavigation::_showWarning() {
    const WarningHook hook = warningHook();
    if (hook) {
        co_await hook();
    }
}
