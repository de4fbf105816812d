#pragma once

#include "ui/alive_guard.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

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
    // The pause after a keystroke before its search runs. Ends true when the
    // state still lives and no later keystroke or submit has moved `latest`
    // on from `mine`.
    QCoro::Task<bool> typingPaused(std::chrono::milliseconds length, const int& latest, int mine);

  private:
    void setBusy(bool busy);

    bool m_busy = false;
};
