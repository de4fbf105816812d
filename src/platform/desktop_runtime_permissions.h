#pragma once

#include "platform/runtime_permissions.h"

// Desktop systems ask no runtime permission for Bluetooth: all are granted.
class DesktopRuntimePermissions final : public RuntimePermissions {
  public:
    QCoro::Task<bool> isBluetoothScanGranted() override;
    QCoro::Task<BluetoothPermissionAnswer> requestBluetoothConnectAndScan() override;
};
