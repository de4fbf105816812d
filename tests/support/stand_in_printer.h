#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A ticket printer on 127.0.0.1 at a free port: records the bytes of each
// connection it takes. What it does with the next connections is set by
// behaviour: take them and read, refuse them (nothing listens), take them and
// close before reading, take them and never read (with small buffers, so a
// long ticket cannot all leave the sender), or never take them at all.
class StandInPrinter : public QObject {
    Q_OBJECT

  public:
    enum class Behaviour { Read, Refuse, CloseBeforeReading, StopReading, NeverAccept };

    StandInPrinter();
    ~StandInPrinter() override;

    // Listens at a free port; false when it cannot.
    bool start();
    quint16 port() const { return m_port; }

    void setBehaviour(Behaviour behaviour);

    // The connections taken so far, in order.
    int connectionCount() const { return int(m_received.size()); }
    // The bytes of each connection taken, in order.
    const QList<QByteArray>& received() const { return m_received; }
    // Whether the peer has closed that connection.
    bool closedByPeer(int connection) const { return m_closed.value(connection); }

    // Receive buffer of a connection that stops reading.
    static constexpr int kSmallBuffer = 4096;

  signals:
    void connectionTaken(int connection);

  private:
    void take();
    bool listen();

    QTcpServer m_server;
    quint16 m_port = 0;
    Behaviour m_behaviour = Behaviour::Read;
    QList<QByteArray> m_received;
    QList<bool> m_closed;
    QList<QTcpSocket*> m_sockets;
};
