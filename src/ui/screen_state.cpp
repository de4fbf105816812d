/*
 * Runs a screen's asynchronous steps and turns how they end into state the view draws.
 * loadContent() sends its step through attempt(), which returns a std::exception as a value, and
 * records the outcome in the caller's ContentLoad. BusyScope guards user actions apart from that,
 * through setBusy().
 */
#include "ui/screen_state.h"

#include "client/pos_session_expired_exception.h"
#include "foundation/pos_exception.h"
#include "ui/frame_locale.h"

#include <utility>

ScreenState::ScreenState(QObject* parent) : QObject(parent) {}

void ScreenState::notify(const QString& text) {
    emit notification(text);
}

QString ScreenState::genericFailureText() const {
    return FrameLocale::text().serverError();
}

QCoro::Task<ScreenState::Attempt> ScreenState::attempt(std::function<QCoro::Task<>()> step) {
    try {
        // The step and its task stay in this coroutine's frame until the await ends, so a lambda's
        // captures outlive the coroutine it started.
        QCoro::Task<> running = step();
        co_await running;
    } catch (const PosSessionExpiredException&) {
        co_return Attempt{.expired = true};
    } catch (const std::exception& error) {
        co_return Attempt{.failure = userTextOf(error)};
    }
    co_return Attempt{};
}

QCoro::Task<> ScreenState::loadContent(ContentLoad& load, std::function<QCoro::Task<>()> step,
                                       std::function<QString(const QString&)> shown) {
    if (load.running) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    load.running = true;
    load.loading = true;
    load.errorText.reset();
    update();
    QCoro::Task<Attempt> attempting = attempt(std::move(step));
    const Attempt done = co_await attempting;
    if (!alive) {
        co_return;
    }
    load.running = false;
    // Leaves loading true, so no empty content shows while the sign-in takes over.
    if (done.expired) {
        co_return;
    }
    load.errorText = done.failure && shown ? shown(*done.failure) : done.failure;
    load.loading = false;
    update();
}

void ScreenState::setBusy(bool busy) {
    if (m_busy != busy) {
        m_busy = busy;
        emit changed();
    }
}

// A nested scope has m_held false, so its end does not clear the outer scope's busy state.
ScreenState::BusyScope::BusyScope(ScreenState* state) : m_state(state), m_held(!state->busy()) {
    if (m_held) {
        state->setBusy(true);
    }
}

ScreenState::BusyScope::~BusyScope() {
    // The QPointer is null if the state died before the scope did.
    if (m_held && m_state) {
        m_state->setBusy(false);
    }
}
