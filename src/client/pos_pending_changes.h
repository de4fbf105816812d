#pragma once

#include "client/pos_pending_change.h"
#include "platform/secure_store.h"
#include "settings/config_service.h"
#include "settings/global_data.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The changes whose answer never came, each under what it says: the same
// change made again in its context goes with the lost one's request
// identifier, so that a server that keeps identifiers carries it out once.
//
// One list per server, terminal and user, in the platform's secure store
// beside the partial-close attempts, so that a repeat after a new sign-in or
// a restart is still the same request; the session key is no part of it. A
// change stays pending until the server answers it, its context ends, or
// kKeptFor has passed since its answer was lost. A store that cannot be read
// or written loses nothing this process knows: the list lives on in memory,
// nothing unread is written over, and the next change writes it again.
// Used on the user-interface thread only; nothing of it is logged.
class PosPendingChanges {
  public:
    // How long the back office is taken to answer a repeated identifier
    // from its record: a working day and the night after it. A change left
    // unconfirmed longer has been looked into by other means; its repeat
    // then is a change of its own.
    static constexpr std::chrono::hours kKeptFor{24};
    // Followed by the SHA-256 of the server, the terminal and the user.
    static const QString kKeyPrefix;

    // Over the platform's credential vault and the stored configuration.
    PosPendingChanges();
    PosPendingChanges(std::shared_ptr<SecureStore> secrets, ConfigService configService);

    // The one the application's screens share.
    static std::shared_ptr<PosPendingChanges> shared();

    // The pending change that says change, if there is one.
    QCoro::Task<std::optional<PosPendingChange>> find(GlobalData session, QString change) const;
    // The pending changes of a context and of those under it, oldest first.
    QCoro::Task<QList<PosPendingChange>> within(GlobalData session, QString context) const;
    // The change went and its outcome is not known.
    QCoro::Task<> keep(GlobalData session, PosPendingChange change) const;
    // The server answered the change: its next sending is a change of its own.
    QCoro::Task<> settle(GlobalData session, QString change) const;
    // The user has moved on from the context: what is pending in it is
    // unknown for good.
    QCoro::Task<> end(GlobalData session, QString context) const;
    // The same for every context under area but those under kept.
    QCoro::Task<> endAllBut(GlobalData session, QString area, QString kept) const;

    struct Shared;

  private:
    std::shared_ptr<Shared> m_shared;
};
