#pragma once

#include "client/soap_transport.h"
#include "settings/config_service.h"

#include <optional>

// The real transport: every post goes through SharedFunctions::soapPost.
class SharedFunctionsTransport final : public SoapTransport {
  public:
    // The configured server comes from the application's stored configuration.
    SharedFunctionsTransport() = default;
    // The configured server comes from this configuration service.
    explicit SharedFunctionsTransport(ConfigService configService);

    QCoro::Task<std::optional<QString>> soapPost(QString soapAction, QString envelope,
                                                 std::optional<QUrl> endpoint,
                                                 SoapPostOptions options) const override;
    QCoro::Task<std::optional<QByteArray>> soapPostUtf8(QString soapAction, QString envelope,
                                                        std::optional<QUrl> endpoint,
                                                        SoapPostOptions options) const override;

  private:
    // Over this transport's configuration, or the application's stored one.
    SharedFunctions functions() const;

    std::optional<ConfigService> m_configService;
};
