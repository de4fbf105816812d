#pragma once

#include "support/recorded_request.h"
#include "support/scripted_reply.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

#include <optional>

// The EU VIES checkVat service on loopback, over TLS. It records every request
// and answers as VIES does from a small register: valid with the registered
// name and address, or not valid, echoing the country and number it was asked
// about. Queued replies come first, for the answers VIES gives on a bad day.
class ViesStandIn : public QAbstractHttpServer {
  public:
    enum class Certificate {
        Trusted,    // signed by the authority that trustTestCa() adds
        Untrusted,  // signed by an authority nobody trusts
    };
    struct Asked {
        QString countryCode;
        QString vatNumber;
    };

    explicit ViesStandIn(Certificate certificate = Certificate::Trusted);
    ~ViesStandIn() override;

    // Listens on 127.0.0.1 at any free port; false when it cannot.
    bool start();
    // https://127.0.0.1:<port> and the path of the public service.
    QUrl endpoint() const;

    void registerNumber(const QString& countryCode, const QString& vatNumber, const QString& name,
                        const QString& address);
    // The next request gets this reply, before the register is asked.
    void enqueue(ScriptedReply reply);
    const QList<RecordedRequest>& requests() const { return m_requests; }

    // The next request is recorded and answered only at releaseHeld(), as by
    // a service slower than the client's patience.
    void holdNext() { m_holdNext = true; }
    // Whether a request is held, and whether its connection is still open as
    // the stand-in sees it: a client that gave up on it has closed it.
    bool holding() const { return m_held.has_value(); }
    bool heldConnectionOpen() const;
    // Writes the held answer; false when it reached no open connection.
    bool releaseHeld();

    // The country code and number a request asks about, as sent.
    static Asked askedIn(const RecordedRequest& request);
    // A whole checkVat answer as VIES writes it; "---" stands for a missing name or address.
    static QString answer(const QString& countryCode, const QString& vatNumber, bool valid,
                          const QString& name = QStringLiteral("---"),
                          const QString& address = QStringLiteral("---"));

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

  private:
    struct Registered {
        QString name;
        QString address;
    };

    ScriptedReply replyFor(const RecordedRequest& request);

    struct Held {
        QPointer<QTcpSocket> socket;
        ScriptedReply reply;
    };

    quint16 m_port = 0;
    bool m_holdNext = false;
    std::optional<Held> m_held;
    QList<ScriptedReply> m_queue;
    QHash<QString, Registered> m_register;
    QList<RecordedRequest> m_requests;
};
