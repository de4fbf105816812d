/*
 * Acts as a printer behind a local socket server. Each connection taken gets an index into
 * m_received, m_closed and m_sockets, which grow together and never shrink, so an index stays
 * valid. The behaviour in force when take() runs decides how that connection is treated; a later
 * setBehaviour() does not alter it.
 */
#include "support/stand_in_printer.h"

#include <QLocalSocket>

StandInPrinter::StandInPrinter() : m_name(m_dir.filePath(QStringLiteral("printer"))) {
    QObject::connect(&m_server, &QLocalServer::newConnection, this, &StandInPrinter::take);
}

StandInPrinter::~StandInPrinter() {
    // The sockets go while the lists still exist: closing one may emit disconnected, whose lambda
    // writes to m_closed. Left to m_server, they would be deleted after the lists.
    qDeleteAll(m_sockets);
}

bool StandInPrinter::start() {
    return m_dir.isValid() && listen();
}

bool StandInPrinter::listen() {
    return m_server.isListening() || m_server.listen(m_name);
}

void StandInPrinter::setBehaviour(Behaviour behaviour, qsizetype readLimit) {
    m_behaviour = behaviour;
    m_readLimit = readLimit;
    if (behaviour == Behaviour::Refuse) {
        // Connections already taken go on; only new ones are refused. listen() later opens the
        // same name again.
        m_server.close();
        return;
    }
    listen();
}

void StandInPrinter::take() {
    // Connections that came while it never took any wait, as in a full backlog.
    if (m_behaviour == Behaviour::NeverAccept) {
        return;
    }
    // Drains everything pending, including connections left waiting under NeverAccept, which are
    // taken at the next new connection and not by setBehaviour() itself.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        const int index = int(m_received.size());
        m_received.append(QByteArray());
        m_closed.append(false);
        m_sockets.append(socket);
        if (m_behaviour == Behaviour::CloseBeforeReading) {
            socket->abort();
        } else if (m_behaviour == Behaviour::StopReading) {
            // Qt reads no further once its buffer holds this much, and no one empties it.
            socket->setReadBufferSize(1);
        } else {
            const qsizetype limit =
                m_behaviour == Behaviour::CloseAfterReading ? m_readLimit : qsizetype(0);
            // Nothing more leaves the sender than the printer takes.
            socket->setReadBufferSize(limit);
            QObject::connect(socket, &QLocalSocket::readyRead, this,
                             [this, socket, index, limit] { readFrom(socket, index, limit); });
        }
        // Connected after the abort() above, so the printer's own close is not recorded as the
        // peer's.
        QObject::connect(socket, &QLocalSocket::disconnected, this,
                         [this, index] { m_closed[index] = true; });
        emit connectionTaken(index);
    }
}

void StandInPrinter::readFrom(QLocalSocket* socket, int index, qsizetype limit) {
    QByteArray& received = m_received[index];
    if (limit == 0) {
        received += socket->readAll();
        return;
    }
    // Asks only for what is missing: with a limit of 10 and 4 bytes received, at most 6.
    received += socket->read(limit - received.size());
    if (received.size() >= limit) {
        // The signals are cut before the abort, so m_closed stays false for a close made on this
        // side.
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
}
