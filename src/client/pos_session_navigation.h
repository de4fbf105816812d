#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>

// The one expiry warning of the process. However many requests meet an expired
// session at once, the user sees one warning; each of those requests waits
// for it to be closed and the sign-in route to be the only one left.
class PosSessionNavigation {
  public:
    // Shows "Sessão terminada" with "A sessão terminou. Volte a entrar." and an
    // "OK" button, and once it is closed pushes "/login" over an emptied stack.
    // The application frame installs it; without one nothing is shown.
    using WarningHook = std::function<QCoro::Task<>()>;

    static void setWarningHook(WarningHook hook);

    // Joins the pending warning, or starts it. Completes when the warning is
    // over; raises what the hook raised, to every request that joined it.
    static QCoro::Task<> warnAndReturnToLogin();
    static bool hasPendingWarning();
    // The requests that wait for the pending warning to close; 0 without one.
    static int waitingRequests();

  private:
    struct Pending;

    static std::shared_ptr<Pending>& _pending();
    static QCoro::Task<> _showWarning();
    static QCoro::Task<> _run(std::shared_ptr<Pending> pending);
};
