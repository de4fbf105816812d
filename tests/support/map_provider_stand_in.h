#pragma once

#include "support/test_certificates.h"

#include <QAbstractHttpServer>
#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

class QTcpSocket;

// The web map provider on loopback, over TLS with a test certificate (the
// trusted one unless told): its embed page ("/maps?q=...&output=embed") is a
// small page that names the place asked for. Every request's address is kept.
class MapProviderStandIn : public QAbstractHttpServer {
    Q_OBJECT

  public:
    // The colour that fills the embed page, to tell it on a screenshot.
    static QColor ground() { return QColor(0xd8, 0xe8, 0xd0); }

    MapProviderStandIn();
    explicit MapProviderStandIn(const TestCertificates::Identity& identity);
    ~MapProviderStandIn() override;

    // Listens on 127.0.0.1 at any free port; false when it cannot.
    bool start();
    // https://127.0.0.1:<port>
    QUrl address() const;
    // The requested addresses (path and query, as sent), oldest first.
    const QList<QByteArray>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

  private:
    quint16 m_port = 0;
    QList<QByteArray> m_requests;
};
