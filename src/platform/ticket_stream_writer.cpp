#include "platform/ticket_stream_writer.h"

#include "foundation/signal_wait.h"
#include "platform/socket_send_queue.h"

#include <QTimer>

namespace {

// How often a wait looks again at the stream and the socket's queue: neither
// a link that drops its connection nor a draining queue says so with a signal.
constexpr std::chrono::milliseconds kLookAgain{50};

bool stillOpen(const QIODevice& stream) {
    return stream.isOpen() && stream.isWritable();
}

}  // namespace

QCoro::Task<bool> TicketStreamWriter::write(QIODevice& stream, qintptr socket, QByteArray ticket,
                                            std::chrono::milliseconds limit) {
    SignalWait wait(limit);
    QTimer lookAgain;
    lookAgain.start(kLookAgain);
    wait.wakeOn(&lookAgain, &QTimer::timeout);
    wait.wakeOn(&stream, &QIODevice::bytesWritten);
    wait.wakeOn(&stream, &QIODevice::aboutToClose);
    wait.wakeOn(&stream, &QIODevice::readChannelFinished);
    if (!stillOpen(stream) || stream.write(ticket) != ticket.size()) {
        stream.close();
        co_return false;
    }
    while (true) {
        if (!stillOpen(stream)) {
            co_return false;
        }
        const std::optional<qint64> queued = SocketSendQueue::unsentBytes(socket);
        if (queued == 0 && stream.bytesToWrite() == 0) {
            co_return true;
        }
        if (!queued || wait.expired()) {
            stream.close();
            co_return false;
        }
        co_await wait.next();
    }
}
