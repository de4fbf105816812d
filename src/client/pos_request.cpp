/*
 * Turns a session and an action's values into a finished Mob or SX request, then posts it through
 * a SoapTransport. mobAction only assembles a field list and passes it to mob; mob and sx read the
 * session key and endpoint while building, so a later change of session does not reach a request
 * already built. Each send overload consumes its request by moving the texts out.
 */
#include "client/pos_request.h"

#include "client/pos_service.h"

PosRequest PosRequest::mobAction(const GlobalData& session, const QString& comId,
                                 const QString& action, const QString& version,
                                 const QString& query, const PosEnvelopeFields& own) {
    PosEnvelopeFields fields = {
        {QStringLiteral("Action"), action},
        {QStringLiteral("Version"), version},
        {QStringLiteral("Query"), query},
        {QStringLiteral("Empresa"), session.empresa()},
        {QStringLiteral("User"), session.utilizador()},
    };
    // The action's own elements follow the five shared ones; a name given again here is added, not
    // replaced.
    fields.append(own);
    return mob(session, comId, fields);
}

PosRequest PosRequest::mob(const GlobalData& session, const QString& comId,
                           const PosEnvelopeFields& fields) {
    return PosRequest{PosEnvelope::soapAction(u"Mob"),
                      PosEnvelope::prettyMob(session.sessao(), comId, fields),
                      PosService::_apiOverride(session)};
}

PosRequest PosRequest::sx(const GlobalData& session, const QString& comId, const QString& action,
                          const QString& query, const QString& fragment) {
    return PosRequest{
        PosEnvelope::soapAction(u"SX"),
        PosEnvelope::sx(session.sessao(), comId, action, session.empresa(), query, fragment),
        PosService::_apiOverride(session)};
}

QCoro::Task<std::optional<QString>> PosRequest::send(PosRequest request) {
    return send(std::move(request), *SoapTransport::standard());
}

namespace {

SoapPostOptions actionOptions(const PosRequest& request) {
    SoapPostOptions options;
    // SOAP 1.1 over HTTP delivers a Fault with status 500, so its body has to survive an error
    // status to be read.
    options.returnBodyOnError = true;
    options.timeout = request.timeout;
    return options;
}

}  // namespace

QCoro::Task<std::optional<QString>> PosRequest::send(PosRequest request,
                                                     const SoapTransport& transport) {
    const SoapPostOptions options = actionOptions(request);
    co_return co_await transport.soapPost(std::move(request.soapAction),
                                          std::move(request.envelope), std::move(request.endpoint),
                                          options);
}

QCoro::Task<std::optional<QString>> PosRequest::send(
    PosRequest request, std::shared_ptr<const SoapTransport> transport) {
    // The inner overload holds only a reference. This coroutine's frame owns the shared pointer
    // and stays suspended at co_await until the post ends, which keeps the transport alive.
    QCoro::Task<std::optional<QString>> posting = send(std::move(request), *transport);
    co_return co_await posting;
}

QCoro::Task<std::optional<QByteArray>> PosRequest::sendUtf8(PosRequest request,
                                                            const SoapTransport& transport) {
    // actionOptions reads only the timeout, which the moves beside it leave alone, so the order in
    // which the arguments are evaluated does not matter.
    QCoro::Task<std::optional<QByteArray>> posting =
        transport.soapPostUtf8(std::move(request.soapAction), std::move(request.envelope),
                               std::move(request.endpoint), actionOptions(request));
    co_return co_await posting;
}
