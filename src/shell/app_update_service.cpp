/*
 * Completes at once without doing anything, so awaiting it costs nothing.
 */
#include "shell/app_update_service.h"

QCoro::Task<> AppUpdateService::checkForUpdates() const {
    co_return;
}
