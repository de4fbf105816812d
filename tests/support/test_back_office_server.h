#pragma once

#include "support/back_office_world.h"
#include "support/recorded_request.h"
#include "support/scripted_reply.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpSocket;

// The back-office SOAP service on loopback, over TLS. It records every request,
// answers from replies a test queued or from the handler of the request's
// route, and keeps a small world of tables, tickets and lines for handlers.
class TestBackOfficeServer : public QAbstractHttpServer {
    Q_OBJECT

  public:
    enum class Certificate {
        Trusted,    // signed by the authority that trustTestCa() adds
        Untrusted,  // signed by an authority nobody trusts
    };
    using ActionHandler = std::function<ScriptedReply(const RecordedRequest&, BackOfficeWorld&)>;

    explicit TestBackOfficeServer(Certificate certificate = Certificate::Trusted,
                                  QObject* parent = nullptr);
    ~TestBackOfficeServer() override;

    // Listens on 127.0.0.1 at the given port, any free one for 0; false when it cannot.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    // https://127.0.0.1:<port>/service.asmx
    QUrl endpoint() const;

    // The next request on that route (any route when empty) gets this reply.
    // Queued replies come before handlers, in the order they were queued.
    void enqueue(ScriptedReply reply, const QString& route = {});
    // The next request on that route is carried out by its handler, which
    // changes the world as it would, and then gets this reply in place of the
    // handler's answer: a reply lost after the server acted (a dropped
    // connection, a silence, a blank answer). Queued with the replies above.
    void enqueueAfterActing(ScriptedReply reply, const QString& route);
    // Once a request on trigger has been carried out, the next request on route
    // gets this reply ("the first read after POS.Close drops its connection");
    // armed twice, the next two do.
    void enqueueAfter(const QString& trigger, ScriptedReply reply, const QString& route);
    // Answers every request of a route ("Mob:POS.Get", "Access") not scripted.
    void setHandler(const QString& route, ActionHandler handler);
    // The handler of a route, to wrap it (delay one answer, count them); empty when none.
    ActionHandler handler(const QString& route) const { return m_handlers.value(route); }
    // Answers every GET of that path (the picture paths the catalogue names,
    // "/img/cafe.png") with the reply, from now on. A held picture waits,
    // unanswered, until releasePictures().
    void setPicture(const QString& path, ScriptedReply reply, bool held = false);
    // Answers every held picture request and holds none from then on.
    void releasePictures();
    // GET requests received for that path.
    int pictureRequests(const QString& path) const;

    // The next request on that route is carried out at once, but its answer
    // waits until the test releases it; holding twice holds the next two.
    void holdNext(const QString& route);
    // The next request on that route waits unanswered and is carried out only
    // when the test releases it: a change on its way while others are made.
    void holdNextBeforeActing(const QString& route);
    // Answers the oldest held request; false when none is held.
    bool releaseOne();
    // Answers every held request, oldest first.
    void releaseHeld();
    int heldCount() const { return int(m_held.size()); }

    BackOfficeWorld& world() { return m_world; }
    const QList<RecordedRequest>& requests() const { return m_requests; }
    // The requests received on that route ("Mob:POS.Insert"), in arrival order.
    QList<RecordedRequest> requestsOn(const QString& route) const;
    void clearRequests() { m_requests.clear(); }
    // Answers written to a connection still open: a request the client gave
    // up on is still answered, one it cancelled is not.
    int answersSent() const { return m_answersSent; }
    // Connections that have carried a request and are still open as the
    // server sees them: a request the client gave up on frees its own.
    int openConnections() const;

  signals:
    void requestRecorded(int index);

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

  private:
    struct Queued {
        QString route;
        ScriptedReply reply;
        bool afterActing = false;
    };
    struct Armed {
        QString trigger;
        Queued queued;
    };

    ScriptedReply replyFor(const RecordedRequest& request);
    ScriptedReply answerFor(const RecordedRequest& request);

    struct Picture {
        ScriptedReply reply;
        bool held = false;
    };
    struct HeldAnswer {
        QPointer<QTcpSocket> socket;
        ScriptedReply reply;
        // Carried out at its release, its reply then made.
        std::optional<RecordedRequest> toCarryOut{};
    };
    struct HeldPicture {
        QPointer<QTcpSocket> socket;
        QString path;
    };

    quint16 m_port = 0;
    QHash<QString, Picture> m_pictures;
    QList<HeldPicture> m_heldPictures;
    QStringList m_holdRoutes;
    QStringList m_holdBeforeActingRoutes;
    QList<HeldAnswer> m_held;
    QList<Queued> m_queue;
    QList<Armed> m_armed;
    QHash<QString, ActionHandler> m_handlers;
    BackOfficeWorld m_world;
    QList<RecordedRequest> m_requests;
    QList<QPointer<QTcpSocket>> m_connections;
    int m_answersSent = 0;
};
