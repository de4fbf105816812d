#pragma once

#include "client/soap_transport.h"

#include <QHash>
#include <QList>

// A transport for tests: it keeps every request and answers from the replies
// scripted for its route ("Mob:POS.Get", "Access": the operation of the SOAP
// action, then the Mob request's Action). A request on a route with no script
// fails with a StateError that names the route, so a test never mistakes a
// missing script for a server that gave no reply.
class RecordingSoapTransport final : public SoapTransport {
  public:
    struct Request {
        QString soapAction;
        QString envelope;
        std::optional<QUrl> endpoint;
        SoapPostOptions options;

        QString route() const;
    };

    // Every request on route gets reply; nothing stands for no usable reply.
    void script(const QString& route, std::optional<QString> reply);

    const QList<Request>& requests() const { return m_requests; }
    // The requests on one route, in the order sent.
    QList<Request> requestsOn(const QString& route) const;

    QCoro::Task<std::optional<QString>> soapPost(QString soapAction, QString envelope,
                                                 std::optional<QUrl> endpoint,
                                                 SoapPostOptions options) const override;

  private:
    QHash<QString, std::optional<QString>> m_replies;
    mutable QList<Request> m_requests;
};
