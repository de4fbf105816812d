#include "app/session_start_state.h"

#include "foundation/edge_runner.h"
#include "settings/config_service.h"

#include <QPointer>

SessionStartState::SessionStartState(std::shared_ptr<ConfigService> configService, QObject* parent)
    : QObject(parent), m_configService(std::move(configService)) {}

void SessionStartState::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    QPointer<SessionStartState> self(this);
    auto configService = m_configService;
    EdgeRunner::start(
        [self, configService]() -> QCoro::Task<> {
            const auto config = co_await configService->load();
            if (!self) {
                co_return;
            }
            self->m_terminal = config ? config->terminal() : PosTerminal::mesaZero;
            self->m_status = Status::loaded;
            emit self->changed();
        },
        // Only a failing preference store gets here: an unreadable record reads as none.
        [self](const QString&) {
            if (self) {
                self->m_status = Status::failed;
                emit self->changed();
            }
        });
}
