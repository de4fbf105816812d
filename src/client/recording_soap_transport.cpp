/*
 * Answers SOAP requests from scripted replies and keeps a record of them. soapPost stores the
 * request, derives its route from the SOAP action and the envelope, and looks that route up among
 * the scripts, so a script must be set before its request is sent.
 */
#include "client/recording_soap_transport.h"

#include "foundation/pos_exception.h"
#include "foundation/xml_tree.h"

namespace {

// The text of the envelope's first Action element; empty when it has none or is not XML.
QString actionOf(const QString& envelope) {
    QString action;
    try {
        const XmlDocument document = XmlDocument::parse(envelope);
        document.forEachElement([&action](const XmlElement& element) {
            // Text already found is not replaced by a later Action; a blank Action leaves room for
            // the next one.
            if (action.isEmpty() && element.localNameView() == "Action") {
                action = element.innerText().trimmed();
            }
        });
    } catch (const PosException&) {
        return {};
    }
    return action;
}

}  // namespace

QString RecordingSoapTransport::Request::route() const {
    // An action ending in "/Mob" gives "Mob"; an envelope whose Action is POS.Get makes it
    // "Mob:POS.Get".
    const QString operation = soapAction.section(u'/', -1);
    const QString action = actionOf(envelope);
    return action.isEmpty() ? operation : operation + u':' + action;
}

void RecordingSoapTransport::script(const QString& route, std::optional<QString> reply) {
    // A second script for the same route replaces the first.
    m_replies.insert(route, std::move(reply));
}

QList<RecordingSoapTransport::Request> RecordingSoapTransport::requestsOn(
    const QString& route) const {
    QList<Request> found;
    for (const Request& request : m_requests) {
        if (request.route() == route) {
            found.append(request);
        }
    }
    return found;
}

QCoro::Task<std::optional<QString>> RecordingSoapTransport::soapPost(
    QString soapAction, QString envelope, std::optional<QUrl> endpoint,
    SoapPostOptions options) const {
    // Recorded before the lookup, so a request that fails for want of a script still shows in
    // requests(). The arguments are moved from here on; the route is read from the stored request.
    m_requests.append({std::move(soapAction), std::move(envelope), std::move(endpoint), options});
    const QString route = m_requests.last().route();
    const auto reply = m_replies.constFind(route);
    if (reply == m_replies.cend()) {
        throw StateError(QStringLiteral("No reply scripted for %1").arg(route));
    }
    co_return *reply;
}
