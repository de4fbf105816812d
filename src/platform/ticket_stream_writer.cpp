#include "platform/ticket_stream_writer.h"

#include <QCoroSignal>
#include <QDeadlineTimer>

#include <algorithm>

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
    const QDeadlineTimer deadline(limit);
    if (!stillOpen(stream) || stream.write(ticket) != ticket.size()) {
        stream.close();
        co_return false;
    }
    while (stream.bytesToWrite() > 0) {
        if (!stillOpen(stream)) {
            co_return false;
        }
        const auto left = std::chrono::milliseconds(deadline.remainingTime());
        if (deadline.hasExpired()) {
            stream.close();
            co_return false;
        }
        auto progress = qCoro(&stream, &QIODevice::bytesWritten, std::min(left, kLookAgain));
        co_await progress;
    }
    co_return stillOpen(stream);
}
