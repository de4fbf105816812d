#pragma once

#include <QCoroTask>

// The answer to one request for the Bluetooth permissions, one per permission.
struct BluetoothPermissionAnswer {
    bool connectGranted = false;
    bool scanGranted = false;
};

// The platform's runtime permissions that printing needs.
class RuntimePermissions {
  public:
    virtual ~RuntimePermissions() = default;

    virtual QCoro::Task<bool> isBluetoothScanGranted() = 0;
    // Asks for Bluetooth connect and Bluetooth scan together, in that order.
    virtual QCoro::Task<BluetoothPermissionAnswer> requestBluetoothConnectAndScan() = 0;
};
