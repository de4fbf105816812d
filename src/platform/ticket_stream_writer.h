#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QIODevice>

#include <chrono>

// Writes one ticket to a connected stream (a printer's socket): hands over
// every byte, then waits until all of them have left both the stream's
// buffer and the socket's own send queue, that is until the printer's side
// of the link has taken them. Gives up when the stream closes first, the
// socket cannot tell its queue, or the bytes have not gone within the limit;
// a stream given up on is closed, so no later ticket follows a cut one.
class TicketStreamWriter {
  public:
    // socket: the descriptor under the stream.
    static QCoro::Task<bool> write(QIODevice& stream, qintptr socket, QByteArray ticket,
                                   std::chrono::milliseconds limit);
};
