/*
 * Asks the kernel how many bytes a socket still has to send, and turns Bluetooth's answer, which
 * is free room, into the same measure.
 */
#include "platform/socket_send_queue.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>

std::optional<qint64> SocketSendQueue::unsentBytes(qintptr descriptor) {
    if (descriptor < 0) {
        return std::nullopt;
    }
    const int socket = int(descriptor);
    int domain = 0;
    socklen_t length = sizeof domain;
    int answer = 0;
    if (::getsockopt(socket, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0 ||
        ::ioctl(socket, TIOCOUTQ, &answer) != 0) {
        return std::nullopt;
    }
    if (domain != AF_BLUETOOTH) {
        return answer;
    }
    int buffer = 0;
    length = sizeof buffer;
    if (::getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &buffer, &length) != 0) {
        return std::nullopt;
    }
    return bluetoothUnsent(buffer, answer);
}

qint64 SocketSendQueue::bluetoothUnsent(int sendBuffer, int roomLeft) {
    // Room larger than the buffer gives 0, not a negative count: 4096 less 5000 would be -904.
    return std::max<qint64>(0, qint64(sendBuffer) - roomLeft);
}
