#include "ui/screen_state.h"

#include "foundation/clock.h"
#include "ui/frame_locale.h"

ScreenState::ScreenState(QObject* parent) : QObject(parent) {}

void ScreenState::notify(const QString& text) {
    emit notification(text);
}

QString ScreenState::genericFailureText() const {
    return FrameLocale::text().serverError();
}

QCoro::Task<bool> ScreenState::typingPaused(std::chrono::milliseconds length, const int& latest,
                                            int mine) {
    const AliveGuard alive = aliveGuard();
    QCoro::Task<> pause = delay(length);
    co_await pause;
    co_return alive&& latest == mine;
}

void ScreenState::setBusy(bool busy) {
    if (m_busy != busy) {
        m_busy = busy;
        emit changed();
    }
}

ScreenState::BusyScope::BusyScope(ScreenState* state) : m_state(state), m_held(!state->busy()) {
    if (m_held) {
        state->setBusy(true);
    }
}

ScreenState::BusyScope::~BusyScope() {
    if (m_held && m_state) {
        m_state->setBusy(false);
    }
}
