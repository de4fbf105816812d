#pragma once

#include "settings/pos_terminal.h"

#include "ui/screen_state.h"

#include <QObject>

#include <memory>

class ConfigService;

// Reads the configuration once to learn the terminal's kind.
class SessionStartState : public ScreenState {
    Q_OBJECT

  public:
    enum class Status { loading, failed, loaded };

    explicit SessionStartState(std::shared_ptr<ConfigService> configService,
                               QObject* parent = nullptr);

    void start();
    Status status() const { return m_status; }
    // The kind to open once loaded: mesaZero when there is no configuration.
    PosTerminal terminal() const { return m_terminal; }

  private:
    std::shared_ptr<ConfigService> m_configService;
    Status m_status = Status::loading;
    PosTerminal m_terminal = PosTerminal::mesaZero;
    bool m_started = false;
};
