#pragma once

#include "platform/secure_store.h"
#include "settings/config_service.h"
#include "settings/global_data.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The partial closes whose outcome is not known yet, one record per server,
// company and ticket in the platform's secure store, kept across restarts.
// A reply can be lost after the server issued the document, so a ticket's
// request is written down before it leaves; only that same request may go
// again, with the same ComId, until the ticket's close is confirmed.
class PosCloseAttemptStore {
  public:
    // One request of a partial close and how it travels.
    struct Attempt {
        GlobalData session;
        // As the key has it: not trimmed.
        QString ticket;
        // What besides the envelope makes the request the same one (the
        // ticket as the user saw it).
        QString attemptText;
        // The envelope with the given ComId.
        std::function<QString(const QString& comId)> buildEnvelope;
        std::function<QString(const GlobalData& session)> newComId;
        // Whether a reply acknowledges the request with that ComId.
        std::function<bool(const QString& reply, const QString& comId)> accepts;
        // Posts an envelope once; nothing when no reply came.
        std::function<QCoro::Task<std::optional<QString>>(QString envelope)> transport;
    };

    // Over the platform's credential vault and the stored configuration.
    PosCloseAttemptStore();
    PosCloseAttemptStore(std::shared_ptr<SecureStore> secrets, ConfigService configService);

    // The reply to the attempt, accepted or not, or the reply stored for it
    // without sending anything. PosCloseUncertainException when the ticket
    // is already being sent in this process or its record holds another
    // request, and PosCloseUnansweredException (one of them) when the
    // request went out and no reply came; errors of the stores pass unchanged.
    QCoro::Task<QString> send(Attempt attempt) const;

    // Forgets the ticket's record once its document is known.
    QCoro::Task<> confirm(GlobalData session, QString ticket) const;

    // Followed by the SHA-256 of the server, the company and the ticket.
    static const QString kKeyPrefix;

  private:
    std::shared_ptr<SecureStore> m_secrets;
    ConfigService m_configService;
};
