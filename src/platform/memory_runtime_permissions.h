#pragma once

#include "platform/runtime_permissions.h"

// Runtime permissions as a test sets them: the scan permission's status and
// the answer the next request gets; counts the requests.
class MemoryRuntimePermissions final : public RuntimePermissions {
  public:
    bool scanGranted = true;
    BluetoothPermissionAnswer answer{true, true};
    int requests = 0;

    QCoro::Task<bool> isBluetoothScanGranted() override;
    QCoro::Task<BluetoothPermissionAnswer> requestBluetoothConnectAndScan() override;
};
