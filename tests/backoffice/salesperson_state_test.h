#pragma once

#include "backoffice/pos_vendedor_screen_state.h"
#include "platform/memory_preference_store.h"
#include "platform/memory_secure_store.h"
#include "support/recorded_request.h"
#include "support/scripted_reply.h"
#include "support/signed_in_back_office.h"
#include "support/vies_stand_in.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

// What the tests of the salesperson screen's states share: the signed-in
// test back office with the sample shop, the VIES stand-in, and states made
// on them, each with a settings store of its own, over one profile's secure
// store where the changes left unconfirmed wait.
class SalespersonStateTest : public QObject {
  protected:
    // Both servers listening, the shop seeded; call from init().
    bool startWorld();
    // Call from cleanup(): the back office goes before the stand-in.
    void stopWorld();

    BackOfficeWorld& world() { return m_office->server().world(); }
    QList<RecordedRequest> requestsOn(const QString& route) const {
        return m_office->server().requestsOn(route);
    }

    GlobalData session(const QString& level = QStringLiteral("1"), const QString& vendedor = {},
                       const QString& pos = {}) const;
    // The same user signed in again: another session key.
    GlobalData signedInAgain() const;
    // The application started anew with the same profile: what it knows of
    // pending changes is only what the profile's secure store holds.
    void restart();
    std::unique_ptr<PosVendedorScreenState> makeState(GlobalData session);
    // A state whose reference lists have been read, as when the screen opens.
    std::unique_ptr<PosVendedorScreenState> openedState();

    static void run(QCoro::Task<> task);
    // A reply of rows as the back office sends them, with the payload escaped once.
    static ScriptedReply tableRows(const QString& operation, const QStringList& rows);
    static QString row(const QList<std::pair<QString, QString>>& fields);

    std::unique_ptr<SignedInBackOffice> m_office;
    std::unique_ptr<ViesStandIn> m_vies;
    std::shared_ptr<MemorySecureStore> m_secrets;
    std::shared_ptr<MemoryPreferenceStore> m_profile;
    std::shared_ptr<PosPendingChanges> m_pending;
};
