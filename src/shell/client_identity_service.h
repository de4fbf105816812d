#pragma once

#include <QCoroTask>
#include <QString>

// What the sign-in tells the server about the device it comes from.
class ClientIdentityService {
  public:
    // The terminal's identity as the back office expects it: "windows:pos".
    QCoro::Task<QString> clientIp() const;
};
