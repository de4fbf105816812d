/*
 * Forwards each post to a SharedFunctions object built for that one call, from the transport's own
 * configuration if it was given one, else from the stored configuration. Both posts keep that
 * object in their coroutine frame, so the awaited work has a live object to run on.
 */
#include "client/shared_functions_transport.h"

SharedFunctionsTransport::SharedFunctionsTransport(ConfigService configService)
    : m_configService(std::move(configService)) {}

SharedFunctions SharedFunctionsTransport::functions() const {
    return m_configService ? SharedFunctions(*m_configService) : SharedFunctions();
}

QCoro::Task<std::optional<QString>> SharedFunctionsTransport::soapPost(
    QString soapAction, QString envelope, std::optional<QUrl> endpoint,
    SoapPostOptions options) const {
    // Taken before the wait: this transport may be gone by the time the reply comes.
    const SharedFunctions functions = this->functions();
    co_return co_await functions.soapPost(std::move(soapAction), std::move(envelope),
                                          std::move(endpoint), options);
}

QCoro::Task<std::optional<QByteArray>> SharedFunctionsTransport::soapPostUtf8(
    QString soapAction, QString envelope, std::optional<QUrl> endpoint,
    SoapPostOptions options) const {
    // The object lives in this coroutine's frame until the reply is in, so it outlasts the awaited
    // task.
    const SharedFunctions functions = this->functions();
    QCoro::Task<std::optional<QByteArray>> posting = functions.soapPostUtf8(
        std::move(soapAction), std::move(envelope), std::move(endpoint), options);
    co_return co_await posting;
}
