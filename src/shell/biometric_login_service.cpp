/*
 * Answers false to both calls at once, ignoring the prompt texts.
 */
#include "shell/biometric_login_service.h"

QCoro::Task<bool> BiometricLoginService::canAuthenticate() {
    co_return false;
}

QCoro::Task<bool> BiometricLoginService::authenticate(QString, QString, QString) {
    co_return false;
}
