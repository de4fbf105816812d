#pragma once

#include <QCoroTask>

// The application's update check. This build has no update channel, so the
// check finds nothing and shows nothing.
class AppUpdateService {
  public:
    QCoro::Task<> checkForUpdates() const;
};
