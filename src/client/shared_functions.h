#pragma once

#include "settings/config_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// How soapPost treats an error status and how long it waits.
struct SoapPostOptions {
    static constexpr std::chrono::milliseconds kDefaultTimeout{25'000};
    // The closing actions: a document may take the server long to issue.
    static constexpr std::chrono::milliseconds kCloseTimeout{120'000};

    // Every server action sets it; the sign-in treats an error status as no reply.
    bool returnBodyOnError = false;
    // How long to wait; at the time-out the request is aborted and yields nothing.
    std::chrono::milliseconds timeout = kDefaultTimeout;
};

// The one way to the back-office SOAP service: posts a finished envelope over
// HTTPS (TLS always verified) and yields the reply text, or nothing when no
// usable reply came. A reply that states an expired session raises
// PosSessionExpiredException once the user has been warned; nothing else
// is raised.
class SharedFunctions {
  public:
    using PostOptions = SoapPostOptions;

    // The configured server comes from the application's stored configuration.
    SharedFunctions();
    // The configured server comes from this configuration service.
    explicit SharedFunctions(ConfigService configService);

    // Without an endpoint, the active server entry of the stored configuration.
    QCoro::Task<std::optional<QString>> soapPost(QString soapAction, QString envelope,
                                                 std::optional<QUrl> endpoint = std::nullopt,
                                                 PostOptions options = {}) const;

    // The same reply as UTF-8, for a reader that parses the bytes: a reply
    // the server sends in UTF-8 is handed over as it came, not decoded first.
    QCoro::Task<std::optional<QByteArray>> soapPostUtf8(QString soapAction, QString envelope,
                                                        std::optional<QUrl> endpoint = std::nullopt,
                                                        PostOptions options = {}) const;

    // An https service endpoint for an address, or nothing when it is unusable.
    static std::optional<QUrl> normalizeApiUri(const QString& text);

  private:
    // One post, the reply's body read as Body (QString or UTF-8 QByteArray).
    template <typename Body>
    QCoro::Task<std::optional<Body>> post(QString soapAction, QString envelope,
                                          std::optional<QUrl> endpoint, PostOptions options) const;

    static QString _compactXml(const QString& envelope);
    static QCoro::Task<std::optional<QUrl>> _configuredApiUri(ConfigService configService);

    std::optional<ConfigService> m_configService;
};
