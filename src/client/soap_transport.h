#pragma once

#include "client/shared_functions.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// The way to the back-office SOAP service as actions and screens see it: one
// post of a finished envelope, yielding the reply text or nothing, as
// SharedFunctions::soapPost does. States take one among their dependencies, so
// that tests can put a RecordingSoapTransport in place of the network.
class SoapTransport {
  public:
    virtual ~SoapTransport() = default;

    virtual QCoro::Task<std::optional<QString>> soapPost(QString soapAction, QString envelope,
                                                         std::optional<QUrl> endpoint,
                                                         SoapPostOptions options) const = 0;
    // The same reply as UTF-8, for a reader that parses the bytes. Here the
    // text of soapPost encoded; a transport that receives the bytes hands them on.
    virtual QCoro::Task<std::optional<QByteArray>> soapPostUtf8(QString soapAction,
                                                                QString envelope,
                                                                std::optional<QUrl> endpoint,
                                                                SoapPostOptions options) const;

    // SharedFunctions over the application's stored configuration.
    static std::shared_ptr<const SoapTransport> standard();
};
