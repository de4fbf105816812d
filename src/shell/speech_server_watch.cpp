/*
 * Holds a connection to the speech server just to notice when it closes. The constructor works out
 * the address from the environment, connects and keeps the descriptor. After that the end is found
 * either by the socket's disconnected signal, which needs the event loop, or by the poll in
 * serverPresent, which does not. Both lead to lose, where m_gone lets only the first one through.
 */
#include "shell/speech_server_watch.h"

#include <QDir>
#include <QLocalSocket>
#include <QTcpSocket>

#include <poll.h>

namespace {

// The constructor blocks its thread for up to this long while connecting.
constexpr int kConnectMs = 2000;
constexpr quint16 kDefaultPort = 6560;

// Where the client library connects: SPEECHD_ADDRESS ("unix_socket:path" or
// "inet_socket:host:port", each part after the first optional), else the
// socket in the user's runtime directory.
struct ServerAddress {
    bool local = true;
    QString path;
    QString host;
    quint16 port = kDefaultPort;
};

// An empty variable counts as unset. With XDG_RUNTIME_DIR at "/run/user/1000" the result is
// "/run/user/1000/speech-dispatcher/speechd.sock".
QString defaultSocketPath() {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty()) {
        dir = qEnvironmentVariable("XDG_CACHE_HOME");
    }
    if (dir.isEmpty()) {
        dir = QDir::homePath() + QStringLiteral("/.cache");
    }
    return dir + QStringLiteral("/speech-dispatcher/speechd.sock");
}

ServerAddress serverAddress() {
    // An unset variable still splits into one empty part, so first() is valid and the default
    // socket is chosen. "inet_socket:voice:7000" gives host "voice" and port 7000; a bare
    // "inet_socket" gives the loopback host and the default port.
    const QStringList parts = qEnvironmentVariable("SPEECHD_ADDRESS").split(QLatin1Char(':'));
    ServerAddress address;
    if (parts.first() == u"inet_socket") {
        address.local = false;
        address.host = parts.value(1);
        if (address.host.isEmpty()) {
            address.host = QStringLiteral("127.0.0.1");
        }
        if (parts.size() > 2) {
            address.port = parts.at(2).toUShort();
        }
        return address;
    }
    // Joining the rest puts back colons that belong to the path: "unix_socket:/a:b" gives "/a:b".
    address.path =
        parts.first() == u"unix_socket" ? parts.mid(1).join(QLatin1Char(':')) : QString();
    if (address.path.isEmpty()) {
        address.path = defaultSocketPath();
    }
    return address;
}

}  // namespace

SpeechServerWatch::SpeechServerWatch(QObject* parent) : QObject(parent) {
    const ServerAddress address = serverAddress();
    bool connected = false;
    if (address.local) {
        auto* socket = new QLocalSocket(this);
        connect(socket, &QLocalSocket::disconnected, this, &SpeechServerWatch::lose);
        socket->connectToServer(address.path);
        connected = socket->waitForConnected(kConnectMs);
        // Read only after the wait, since there is no descriptor before the connection is made.
        m_descriptor = socket->socketDescriptor();
        m_socket = socket;
    } else {
        auto* socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::disconnected, this, &SpeechServerWatch::lose);
        socket->connectToHost(address.host, address.port);
        connected = socket->waitForConnected(kConnectMs);
        m_descriptor = socket->socketDescriptor();
        m_socket = socket;
    }
    // The server says nothing to a client that asks nothing: whatever comes is
    // read away, and its end is the server's.
    connect(m_socket, &QIODevice::readyRead, this, [this] { m_socket->readAll(); });
    if (!connected || m_descriptor < 0) {
        qWarning("speech: no connection to the speech server at %s",
                 qPrintable(address.local ? address.path
                                          : address.host + u':' + QString::number(address.port)));
        // Set directly and not through lose: nobody can be connected to serverGone during
        // construction, so the owner learns of a failed connection by asking serverPresent.
        m_gone = true;
    }
}

SpeechServerWatch::~SpeechServerWatch() {
    // The socket goes after this object: its last signals must not reach it.
    disconnect(m_socket, nullptr, this, nullptr);
}

bool SpeechServerWatch::serverPresent() {
    if (m_gone) {
        return false;
    }
    // POLLRDHUP reports that the other side has closed even while unread data is waiting. The
    // timeout of 0 below makes this a look at the present state that never waits.
    pollfd watched{int(m_descriptor), POLLRDHUP, 0};
    if (poll(&watched, 1, 0) > 0 &&
        (watched.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))) {
        // This emits serverGone, and a directly connected slot runs before this method returns.
        // Such a slot must not delete the watch, as m_gone is read afterwards.
        lose();
    }
    return !m_gone;
}

void SpeechServerWatch::lose() {
    // The flag is set before the signal goes out, so a slot that calls serverPresent already gets
    // false and no second signal follows.
    if (std::exchange(m_gone, true)) {
        return;
    }
    qInfo("speech: the speech server has ended");
    emit serverGone();
}
