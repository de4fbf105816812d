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

    // A Bluetooth socket asked what it holds (TIOCOUTQ) answers with the room
    // left in its send buffer instead: what it holds is the buffer's size
    // (SO_SNDBUF) less that room, and never less than nothing.
    static qint64 bluetoothUnsent(int sendBuffer, int roomLeft);
};
