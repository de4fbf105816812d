/*
 * A local HTTPS server that answers /maps with a small page showing the place asked for, and other
 * paths with 404. start() must succeed before address() is of use, since it fixes the port. Each
 * request that reaches handleRequest() is recorded before it is answered, refused paths included.
 */
#include "support/map_provider_stand_in.h"

#include <QHttpServerRequest>
#include <QTcpSocket>

namespace {

// One answer per connection: a browser that keeps a connection open for the
// next page then opens a new one, which this server reads afresh.
void answer(QTcpSocket* socket, const QByteArray& status, const QByteArray& page) {
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\n" +
                  "Content-Length: " + QByteArray::number(page.size()) +
                  "\r\nConnection: close\r\n\r\n" + page);
    socket->disconnectFromHost();
}

}  // namespace

MapProviderStandIn::MapProviderStandIn()
    : MapProviderStandIn(TestCertificates::instance().trusted()) {}

MapProviderStandIn::MapProviderStandIn(const TestCertificates::Identity& identity) {
    sslSetup(identity.certificate, identity.key);
}

MapProviderStandIn::~MapProviderStandIn() = default;

bool MapProviderStandIn::start() {
    // Port 0 lets the system choose a free one, and a result of 0 means that listening failed.
    m_port = listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QUrl MapProviderStandIn::address() const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    return url;
}

bool MapProviderStandIn::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QUrl url = request.url();
    const QByteArray asked = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    m_requests.append(asked);
    if (url.path() != u"/maps") {
        answer(socket, "404 Not Found", {});
        return true;
    }
    // Read as a form reads it: "+" is a blank, then the escapes.
    QString place;
    // Split while still encoded, so an escaped "&" stays in its value. Blanks come before the
    // escapes: "A%2BB+C" gives "A+B C". With several q parameters the last one wins.
    for (const QByteArray& pair : url.query(QUrl::FullyEncoded).toUtf8().split('&')) {
        if (pair.startsWith("q=")) {
            place =
                QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(2).replace('+', ' ')));
        }
    }
    // Both values go in through one arg() call, so a "%1" inside the place is not itself replaced.
    const QString page =
        QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
            "<body style=\"margin:0;background:%1;font:16px sans-serif\">"
            "<div style=\"padding:24px\"><h2 style=\"margin:0 0 8px\">Mapa de teste</h2>"
            "<p id=\"place\">%2</p></div></body></html>")
            .arg(ground().name(), place.toHtmlEscaped());
    answer(socket, "200 OK", page.toUtf8());
    return true;
}

void MapProviderStandIn::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    answer(socket, "404 Not Found", {});
}
