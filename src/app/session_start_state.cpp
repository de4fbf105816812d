/*
 * Runs one asynchronous read of the configuration and turns its outcome into a status and a
 * terminal kind, announced through update(). Later start() calls return at once, even after a
 * failure.
 */
#include "app/session_start_state.h"

#include "foundation/edge_runner.h"
#include "settings/config_service.h"

SessionStartState::SessionStartState(std::shared_ptr<ConfigService> configService, QObject* parent)
    : ScreenState(parent), m_configService(std::move(configService)) {}

void SessionStartState::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    auto configService = m_configService;
    EdgeRunner::start(
        [this, alive = aliveGuard(), configService]() -> QCoro::Task<> {
            const auto config = co_await configService->load();
            // The state may be destroyed while the load is suspended, so no member is touched
            // before this check.
            if (!alive) {
                co_return;
            }
            m_terminal = config ? config->terminal() : PosTerminal::mesaZero;
            m_status = Status::loaded;
            update();
        },
        // Only a failing preference store gets here: an unreadable record reads as none.
        [this, alive = aliveGuard()](const QString&) {
            if (alive) {
                m_status = Status::failed;
                update();
            }
        });
}
