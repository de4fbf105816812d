#pragma once

#include <QtGlobal>

#include <optional>

// What a connected stream socket still holds for its peer, as the kernel
// counts it: bytes not yet acknowledged on TCP, not yet read on a local
// socket, still waiting for the device's credits on Bluetooth RFCOMM.
class SocketSendQueue {
  public:
    // Nothing when the descriptor is no socket or the system cannot say.
    static std::optional<qint64> unsentBytes(qintptr descriptor);
};
