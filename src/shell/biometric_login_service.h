#pragma once

#include <QCoroTask>
#include <QString>

// The device's biometric check. This build has none: it is never available and
// never passes. A service that does check overrides both.
class BiometricLoginService {
  public:
    virtual ~BiometricLoginService() = default;

    virtual QCoro::Task<bool> canAuthenticate();
    virtual QCoro::Task<bool> authenticate(QString title, QString subtitle, QString cancel);
};
