/*
 * Answers both Bluetooth permission questions with yes, without waiting or showing anything to the
 * user.
 */
#include "platform/desktop_runtime_permissions.h"

QCoro::Task<bool> DesktopRuntimePermissions::isBluetoothScanGranted() {
    co_return true;
}

QCoro::Task<BluetoothPermissionAnswer> DesktopRuntimePermissions::requestBluetoothConnectAndScan() {
    const BluetoothPermissionAnswer granted{true, true};
    co_return granted;
}
