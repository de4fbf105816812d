#pragma once

#include "client/pos_envelope.h"
#include "client/shared_functions.h"
#include "client/soap_transport.h"
#include "settings/global_data.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

// One server action ready to post: built in full before anything goes out,
// so a value that cannot be sent fails first and a test can read the request
// without a network.
struct PosRequest {
    QString soapAction;
    QString envelope;
    // None: the configured server.
    std::optional<QUrl> endpoint;
    std::chrono::milliseconds timeout = SoapPostOptions::kDefaultTimeout;

    // The indented Mob request of a server action: Action, Version, Query,
    // Empresa and User, then the action's own elements.
    static PosRequest mobAction(const GlobalData& session, const QString& comId,
                                const QString& action, const QString& version, const QString& query,
                                const PosEnvelopeFields& own = {});
    // The Mob request with the xml element's children exactly as given.
    static PosRequest mob(const GlobalData& session, const QString& comId,
                          const PosEnvelopeFields& fields);
    // The SX request of the entity register.
    static PosRequest sx(const GlobalData& session, const QString& comId, const QString& action,
                         const QString& query, const QString& fragment = QString());

    // Posts once to the session's endpoint; an error status with a body still
    // yields the body, for the caller's reader to judge.
    static QCoro::Task<std::optional<QString>> send(PosRequest request);
    // The same through a given transport, which must outlive the post.
    static QCoro::Task<std::optional<QString>> send(PosRequest request,
                                                    const SoapTransport& transport);
    // The same through a transport it holds until the post ends, also when
    // nobody waits for the answer any more.
    static QCoro::Task<std::optional<QString>> send(PosRequest request,
                                                    std::shared_ptr<const SoapTransport> transport);
    // The same, the reply as UTF-8 for a reader that parses the bytes.
    static QCoro::Task<std::optional<QByteArray>> sendUtf8(PosRequest request,
                                                           const SoapTransport& transport);
};
