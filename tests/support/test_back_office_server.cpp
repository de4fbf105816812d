/*
 * Answers HTTPS requests on loopback from a script and records each one it handles.
 * handleRequest() serves a GET for a known picture path directly; other requests get their reply
 * from replyFor(), which tries the queue, then the route's handler, then a fault. A request is
 * recorded and announced by requestRecorded before its answer is delivered. Answers can be held
 * back in m_held or m_heldPictures, with their sockets, until the test releases them.
 */
#include "support/test_back_office_server.h"

#include "support/test_certificates.h"

#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QSslConfiguration>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

namespace {

// Turns the enum key into the HTTP spelling, Get into "GET", which pictureRequests() compares
// against.
QByteArray methodName(QHttpServerRequest::Method method) {
    return QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method)))
        .toUpper();
}

}  // namespace

TestBackOfficeServer::TestBackOfficeServer(Certificate certificate, QObject* parent)
    : QAbstractHttpServer(parent) {
    const TestCertificates& certificates = TestCertificates::instance();
    const TestCertificates::Identity& identity =
        certificate == Certificate::Trusted ? certificates.trusted() : certificates.untrusted();
    // TLS has to be set up before start() listens.
    sslSetup(identity.certificate, identity.key);
}

TestBackOfficeServer::~TestBackOfficeServer() = default;

// Port 0 takes any free port, and m_port then holds the real one. endpoint() is of use only after
// this has returned true.
bool TestBackOfficeServer::start(quint16 port) {
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QUrl TestBackOfficeServer::endpoint() const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(QStringLiteral("/service.asmx"));
    return url;
}

void TestBackOfficeServer::enqueue(ScriptedReply reply, const QString& route) {
    m_queue.append({route, std::move(reply)});
}

// The extra flag makes answerFor() run the route's handler for its effect on m_world and then send
// this reply in place of the handler's.
void TestBackOfficeServer::enqueueAfterActing(ScriptedReply reply, const QString& route) {
    m_queue.append({route, std::move(reply), true});
}

// Kept out of the queue until a request on the trigger route has been answered; replyFor() then
// moves it to the end of the queue.
void TestBackOfficeServer::enqueueAfter(const QString& trigger, ScriptedReply reply,
                                        const QString& route) {
    m_armed.append({trigger, {route, std::move(reply)}});
}

void TestBackOfficeServer::setHandler(const QString& route, ActionHandler handler) {
    m_handlers.insert(route, std::move(handler));
}

bool TestBackOfficeServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    m_connections.removeIf([](const QPointer<QTcpSocket>& gone) { return gone.isNull(); });
    // A connection kept alive brings several requests on the same socket and is listed once.
    if (!m_connections.contains(socket)) {
        m_connections.append(socket);
    }
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    recorded.path = request.url().path(QUrl::FullyEncoded).toUtf8();
    if (request.url().hasQuery()) {
        recorded.path += '?' + request.url().query(QUrl::FullyEncoded).toUtf8();
    }
    recorded.headers = request.headers();
    recorded.body = request.body();
    recorded.readEnvelope();

    // Decoded and without the query, unlike the recorded path; this is the form the pictures are
    // keyed by.
    const QString path = request.url().path();
    const auto picture = m_pictures.constFind(path);
    if (request.method() == QHttpServerRequest::Method::Get && picture != m_pictures.constEnd()) {
        m_requests.append(std::move(recorded));
        emit requestRecorded(int(m_requests.size()) - 1);
        if (picture->held) {
            m_heldPictures.append({socket, path});
        } else {
            picture->reply.deliver(socket, this, [this] { ++m_answersSent; });
        }
        return true;
    }

    // Checked before replyFor(), so while the request is held its handler has not run and no
    // queued reply is used up. Each hold serves one request. The request is copied into m_held
    // because the next line moves it away.
    if (m_holdBeforeActingRoutes.removeOne(recorded.route())) {
        m_held.append({socket, {}, recorded});
        m_requests.append(std::move(recorded));
        emit requestRecorded(int(m_requests.size()) - 1);
        return true;
    }
    // The reply is worked out before the hold is looked at: under holdNext() the handler has
    // already acted, and only the delivery waits.
    const ScriptedReply reply = replyFor(recorded);
    const bool held = m_holdRoutes.removeOne(recorded.route());
    m_requests.append(std::move(recorded));
    emit requestRecorded(int(m_requests.size()) - 1);

    if (held) {
        m_held.append({socket, reply});
        return true;
    }
    reply.deliver(socket, this, [this] { ++m_answersSent; });
    return true;
}

void TestBackOfficeServer::setPicture(const QString& path, ScriptedReply reply, bool held) {
    m_pictures.insert(path, {std::move(reply), held});
}

void TestBackOfficeServer::releasePictures() {
    for (Picture& picture : m_pictures) {
        picture.held = false;
    }
    // The list is swapped out first, so the loop runs over a copy that nothing else can change.
    // The reply is looked up now, so a setPicture() made while the request was held decides what
    // is sent.
    const QList<HeldPicture> held = std::exchange(m_heldPictures, {});
    for (const HeldPicture& waiting : held) {
        if (waiting.socket) {
            m_pictures.value(waiting.path).reply.deliver(waiting.socket, this, [this] {
                ++m_answersSent;
            });
        }
    }
}

void TestBackOfficeServer::holdNext(const QString& route) {
    m_holdRoutes.append(route);
}

void TestBackOfficeServer::holdNextBeforeActing(const QString& route) {
    m_holdBeforeActingRoutes.append(route);
}

// Releases the oldest held answer. True means that one was taken off the list, even if its socket
// has gone and nothing was sent.
bool TestBackOfficeServer::releaseOne() {
    if (m_held.isEmpty()) {
        return false;
    }
    const HeldAnswer answer = m_held.takeFirst();
    // A request held before acting is carried out here, whether or not its client is still
    // connected, so m_world may change either way.
    const ScriptedReply reply = answer.toCarryOut ? replyFor(*answer.toCarryOut) : answer.reply;
    if (answer.socket) {
        reply.deliver(answer.socket, this, [this] { ++m_answersSent; });
    }
    return true;
}

void TestBackOfficeServer::releaseHeld() {
    while (releaseOne()) {
    }
}

QList<RecordedRequest> TestBackOfficeServer::requestsOn(const QString& route) const {
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : m_requests) {
        if (request.route() == route) {
            found.append(request);
        }
    }
    return found;
}

int TestBackOfficeServer::openConnections() const {
    return int(std::count_if(m_connections.cbegin(), m_connections.cend(), [](const auto& socket) {
        return socket && socket->state() == QAbstractSocket::ConnectedState;
    }));
}

int TestBackOfficeServer::pictureRequests(const QString& path) const {
    int count = 0;
    for (const RecordedRequest& request : m_requests) {
        // The recorded path is encoded and may carry a query, so it is parsed back to the form
        // setPicture() uses: "/a%20b.png?v=2" counts for "/a b.png".
        if (request.method == "GET" && QUrl(QString::fromUtf8(request.path)).path() == path) {
            ++count;
        }
    }
    return count;
}

void TestBackOfficeServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    if (ScriptedReply::text(QString(), 404).writeTo(socket)) {
        ++m_answersSent;
    }
}

ScriptedReply TestBackOfficeServer::replyFor(const RecordedRequest& request) {
    const QString route = request.route();
    // The answer is chosen before the armed replies join the queue, so a trigger request never
    // receives the reply it sets off.
    ScriptedReply reply = answerFor(request);
    for (qsizetype i = 0; i < m_armed.size();) {
        if (m_armed[i].trigger == route) {
            // The index stays put after a removal, because the next entry slides into its place.
            m_queue.append(m_armed.takeAt(i).queued);
        } else {
            ++i;
        }
    }
    return reply;
}

// The first queued reply that fits wins, and an empty route fits any request. With replies queued
// for B and then for any route, a request on A takes the second and B's stays in place. Queued
// replies come before the handler, which is skipped for them unless they were queued with
// enqueueAfterActing().
ScriptedReply TestBackOfficeServer::answerFor(const RecordedRequest& request) {
    const QString route = request.route();
    const auto handler = m_handlers.constFind(route);
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        if (m_queue[i].route.isEmpty() || m_queue[i].route == route) {
            const Queued queued = m_queue.takeAt(i);
            if (queued.afterActing && handler != m_handlers.constEnd()) {
                (*handler)(request, m_world);
            }
            return queued.reply;
        }
    }
    if (handler != m_handlers.constEnd()) {
        return (*handler)(request, m_world);
    }
    // The fault names the route, so a request the test did not script shows up in the client's
    // error.
    return ScriptedReply::fault(QStringLiteral("The test back office has no answer for ") +
                                (route.isEmpty() ? QStringLiteral("this request") : route));
}
