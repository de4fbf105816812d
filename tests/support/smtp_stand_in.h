#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class QTemporaryDir;

// An SMTP server on 127.0.0.1 at a free port, with the test certificates:
// Debian's aiosmtpd run by Debian's own interpreter. It accepts the one
// user and password it is given, refuses one recipient, and hands each
// message it takes over as Python's e-mail parser reads it. It can stall:
// never answer a recipient, the message it took or the QUIT; or take the
// message and drop the connection unanswered.
class SmtpStandIn : public QObject {
    Q_OBJECT

  public:
    enum class Mode {
        StartTls,     // STARTTLS required; AUTH only after it
        ImplicitTls,  // TLS from the first byte
        Plain,        // no STARTTLS offered; AUTH offered in the clear
    };
    enum class Stall {
        None,
        AtRecipient,    // RCPT never answered: no message goes
        AfterData,      // the message taken, its end never answered
        DropAfterData,  // the message taken, the connection dropped unanswered
        AtQuit,         // the message accepted, QUIT never answered
    };
    struct Options {
        Mode mode = Mode::StartTls;
        bool untrustedCertificate = false;
        QString user = QStringLiteral("pos");
        QString password = QStringLiteral("pos-mail");
        QString refusedRecipient = QStringLiteral("recusado@example.com");
        // How long the server takes to accept a message it has received.
        int acceptDelayMs = 0;
        Stall stall = Stall::None;
    };
    struct Part {
        QString contentType;
        bool multipart = false;
        QString fileName;
        QString disposition;
        QString charset;
        QString transferEncoding;
        // Decoded from its transfer encoding.
        QByteArray bytes;
    };
    struct Message {
        QString mailFrom;
        QStringList recipients;
        // Decoded, in order.
        QList<std::pair<QString, QString>> headers;
        // The header block as it came, one physical line each.
        QStringList rawHeaderLines;
        QString fromName;
        QString fromAddress;
        bool overTls = false;
        QList<Part> parts;

        // The first decoded value of the header, "" when absent.
        QString header(const QString& name) const;
        int headerCount(const QString& name) const;
        // The leaf parts, in order.
        QList<Part> leaves() const;
    };
    struct AuthAttempt {
        QString login;
        bool success = false;
        bool overTls = false;
    };

    SmtpStandIn();
    ~SmtpStandIn() override;

    // Starts the server and waits until it listens; false when it cannot.
    bool start(const Options& options);
    quint16 port() const { return m_port; }

    // What the server saw over the connections it took, once each of them has
    // closed (up to the backstop): a client whose send is over has said all
    // it will.
    QList<Message> messages();
    QList<AuthAttempt> authAttempts();
    QStringList mailCommands();
    int quitCommands();

  private:
    void readEvents(int waitMs);
    // Reads what the server says until every connection it took has closed.
    void settle();

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    QByteArray m_pending;
    quint16 m_port = 0;
    QList<Message> m_messages;
    QList<AuthAttempt> m_auths;
    QStringList m_mails;
    int m_quits = 0;
    int m_opened = 0;
    int m_closed = 0;
};
