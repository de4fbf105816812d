#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QIODevice>

#include <chrono>

// Writes one ticket to a connected stream (a printer's socket): hands over
// every byte, then waits until all of them have left the stream. Gives up
// when the stream closes first or the bytes have not left within the limit;
// a stream given up on is closed, so no later ticket follows a cut one.
class TicketStreamWriter {
  public:
    static QCoro::Task<bool> write(QIODevice& stream, QByteArray ticket,
                                   std::chrono::milliseconds limit);
};
