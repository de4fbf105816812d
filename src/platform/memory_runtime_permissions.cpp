/*
 * Answers both permission questions at once from the public fields, as they stand then.
 */
#include "platform/memory_runtime_permissions.h"

QCoro::Task<bool> MemoryRuntimePermissions::isBluetoothScanGranted() {
    co_return scanGranted;
}

QCoro::Task<BluetoothPermissionAnswer> MemoryRuntimePermissions::requestBluetoothConnectAndScan() {
    ++requests;
    co_return answer;
}
