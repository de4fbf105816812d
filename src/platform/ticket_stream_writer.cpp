#include "platform/ticket_stream_writer.h"

#include "foundation/signal_wait.h"

#include <QTimer>

namespace {

// How often a wait looks again whether the stream is still open: a link that
// drops its connection closes the stream without a signal of QIODevice's own.
constexpr std::chrono::milliseconds kLookAgain{100};

bool stillOpen(const QIODevice& stream) {
    return stream.isOpen() && stream.isWritable();
}

}  // namespace

QCoro::Task<bool> TicketStreamWriter::write(QIODevice& stream, QByteArray ticket,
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
    while (stream.bytesToWrite() > 0) {
        if (!stillOpen(stream)) {
            co_return false;
        }
        if (wait.expired()) {
            stream.close();
            co_return false;
        }
        co_await wait.next();
    }
    co_return stillOpen(stream);
}
