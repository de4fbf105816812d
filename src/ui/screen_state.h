#pragma once

#include "ui/alive_guard.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// The base of every screen's state: what the view draws changes with
// changed(), what the user must read goes out with notification(), and busy()
// says that a user action runs, so that the view locks its controls and the
// action runner ignores further taps.
class ScreenState : public QObject {
    Q_OBJECT

  public:
    explicit ScreenState(QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    // Hands text to the view, which shows it in the notification bar.
    void notify(const QString& text);
    // What a failure that is none of the system's own errors shows.
    virtual QString genericFailureText() const;

  signals:
    void changed();
    void notification(const QString& text);

  protected:
    // Keeps the state busy while it lives. One taken while the state is
    // already busy holds nothing and reads false: the action it guards does
    // not run.
    class BusyScope {
      public:
        explicit BusyScope(ScreenState* state);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

        explicit operator bool() const { return m_held; }

      private:
        QPointer<ScreenState> m_state;
        bool m_held;
    };

    // Taken by an action once its checks pass, so that a refused action never
    // shows busy.
    [[nodiscard]] BusyScope holdBusy() { return BusyScope(this); }
    AliveGuard aliveGuard() const { return AliveGuard(this); }
    // The view redraws.
    void update() { emit changed(); }

    // How a step that reads the server ended.
    struct Attempt {
        // The session expired: the sign-in has taken over and closes the
        // screen, so nothing more is shown.
        bool expired = false;
        // The failure's text for the user (userTextOf), when it failed.
        std::optional<QString> failure{};
    };
    // Runs the step and turns what it raises into an Attempt.
    static QCoro::Task<Attempt> attempt(std::function<QCoro::Task<>()> step);

    // Where the one read of a screen's content stands.
    struct ContentLoad {
        bool loading = true;
        bool running = false;
        std::optional<QString> errorText{};
    };
    // Reads the screen's content with the step, one read at a time: the screen
    // shows it loading, then the failure's text (as `shown` puts it, when
    // given) or nothing. An expired session leaves the screen to the sign-in,
    // which closes it. The step checks that the state lives before it keeps
    // what it read.
    QCoro::Task<> loadContent(ContentLoad& load, std::function<QCoro::Task<>()> step,
                              std::function<QString(const QString&)> shown = {});

  private:
    void setBusy(bool busy);

    bool m_busy = false;
};
