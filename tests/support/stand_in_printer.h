#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QTemporaryDir>

class QLocalSocket;

// A ticket printer at a local stream socket: records the bytes of each
// connection it takes. Its sender's send queue holds every byte the printer
// has not read yet, as a Bluetooth link holds what the printer has not taken,
// so a printer that stops reading keeps even a short ticket from leaving.
// What it does with the next connections is set by behaviour: take them and
// read, refuse them (nothing listens), take them and close before reading,
// take them and never read, read a given number of bytes and then close, or
// never take them at all.
class StandInPrinter : public QObject {
    Q_OBJECT

  public:
    enum class Behaviour {
        Read,
        Refuse,
        CloseBeforeReading,
        StopReading,
        CloseAfterReading,
        NeverAccept
    };

    StandInPrinter();
    ~StandInPrinter() override;

    // Listens at a fresh socket; false when it cannot.
    bool start();
    // Where the printer listens.
    QString serverName() const { return m_name; }

    // readLimit: the bytes a CloseAfterReading printer reads before it closes.
    void setBehaviour(Behaviour behaviour, qsizetype readLimit = 0);

    // The connections taken so far, in order.
    int connectionCount() const { return int(m_received.size()); }
    // The bytes of each connection taken, in order.
    const QList<QByteArray>& received() const { return m_received; }
    // Whether the peer has closed that connection.
    bool closedByPeer(int connection) const { return m_closed.value(connection); }

  signals:
    void connectionTaken(int connection);

  private:
    void take();
    bool listen();
    // limit: the bytes it reads before it closes; 0 for no end.
    void readFrom(QLocalSocket* socket, int index, qsizetype limit);

    QTemporaryDir m_dir;
    QString m_name;
    QLocalServer m_server;
    Behaviour m_behaviour = Behaviour::Read;
    qsizetype m_readLimit = 0;
    QList<QByteArray> m_received;
    QList<bool> m_closed;
    QList<QLocalSocket*> m_sockets;
};
