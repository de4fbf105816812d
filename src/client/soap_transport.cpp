/*
 * Provides the process-wide default transport, and a UTF-8 post built on soapPost for transports
 * that do not override it with a direct one.
 */
#include "client/soap_transport.h"

#include "client/shared_functions_transport.h"

std::shared_ptr<const SoapTransport> SoapTransport::standard() {
    // Built on the first call and then shared by later callers; initialisation of a local static
    // is thread-safe.
    static const std::shared_ptr<const SoapTransport> transport =
        std::make_shared<SharedFunctionsTransport>();
    return transport;
}

QCoro::Task<std::optional<QByteArray>> SoapTransport::soapPostUtf8(QString soapAction,
                                                                   QString envelope,
                                                                   std::optional<QUrl> endpoint,
                                                                   SoapPostOptions options) const {
    QCoro::Task<std::optional<QString>> posting =
        soapPost(std::move(soapAction), std::move(envelope), std::move(endpoint), options);
    const std::optional<QString> text = co_await posting;
    if (!text) {
        // Keeps a missing reply distinct from an empty one, which yields an empty byte array.
        co_return std::nullopt;
    }
    co_return text->toUtf8();
}
