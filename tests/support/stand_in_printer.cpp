#include "support/stand_in_printer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <sys/socket.h>

namespace {

// Limits the receive buffer of the listening socket, which the connections it
// takes inherit (the kernel sets the window up before Qt sees a connection),
// so that a connection that stops reading soon holds up its sender.
void useSmallReceiveBuffer(qintptr descriptor) {
    const int size = StandInPrinter::kSmallBuffer;
    ::setsockopt(int(descriptor), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

}  // namespace

StandInPrinter::StandInPrinter() {
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &StandInPrinter::take);
}

StandInPrinter::~StandInPrinter() {
    qDeleteAll(m_sockets);
}

bool StandInPrinter::start() {
    if (!listen()) {
        return false;
    }
    m_port = m_server.serverPort();
    return true;
}

bool StandInPrinter::listen() {
    if (m_server.isListening()) {
        return true;
    }
    if (!m_server.listen(QHostAddress::LocalHost, m_port)) {
        return false;
    }
    useSmallReceiveBuffer(m_server.socketDescriptor());
    return true;
}

void StandInPrinter::setBehaviour(Behaviour behaviour) {
    m_behaviour = behaviour;
    if (behaviour == Behaviour::Refuse) {
        m_server.close();
        return;
    }
    listen();
    if (behaviour == Behaviour::NeverAccept) {
        m_server.pauseAccepting();
    } else {
        m_server.resumeAccepting();
    }
}

void StandInPrinter::take() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        const int index = int(m_received.size());
        m_received.append(QByteArray());
        m_closed.append(false);
        m_sockets.append(socket);
        QObject::connect(socket, &QTcpSocket::disconnected, this,
                         [this, index] { m_closed[index] = true; });
        if (m_behaviour == Behaviour::CloseBeforeReading) {
            socket->abort();
        } else if (m_behaviour == Behaviour::StopReading) {
            // Qt reads no further once its buffer holds this much, and no one empties it.
            socket->setReadBufferSize(1);
        } else {
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [this, socket, index] { m_received[index] += socket->readAll(); });
        }
        emit connectionTaken(index);
    }
}
