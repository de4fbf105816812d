#pragma once

#include <QObject>

class QIODevice;

// A connection of our own to the speech server (speech-dispatcher) that a
// toolkit engine has just connected to, at the address its client library
// uses. When the server ends, the system closes both connections at once: the
// engine's must not be used after that, as its client library crashes on the
// first reply it waits for in vain (a volume read, for one). Lives in the
// thread that made it.
class SpeechServerWatch final : public QObject {
    Q_OBJECT

  public:
    explicit SpeechServerWatch(QObject* parent = nullptr);
    ~SpeechServerWatch() override;

    // Whether the server is still there. The socket itself is asked, so a
    // server that ended a moment ago counts as gone before its event arrives.
    bool serverPresent();

  signals:
    // Once, when the server is found gone.
    void serverGone();

  private:
    void lose();

    QIODevice* m_socket = nullptr;
    qintptr m_descriptor = -1;
    bool m_gone = false;
};
