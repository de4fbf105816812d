/*
 * Gives a fixed text, the same on each device.
 */
#include "shell/client_identity_service.h"

QCoro::Task<QString> ClientIdentityService::clientIp() const {
    co_return QStringLiteral("windows:pos");
}
