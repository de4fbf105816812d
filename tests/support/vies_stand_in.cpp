/*
 * Answers VAT number checks over HTTPS on loopback, in the form of SOAP responses. handleRequest()
 * records each request and settles its reply, from the queue if a test put one there and otherwise
 * from the registered numbers, then delivers it or keeps it for releaseHeld(). start() must
 * succeed before endpoint() gives a URL that can be reached.
 */
#include "support/vies_stand_in.h"

#include "foundation/xml_text.h"
#include "foundation/xml_tree.h"
#include "support/test_certificates.h"

#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QTcpSocket>

#include <utility>

namespace {

const QString kPath = QStringLiteral("/taxation_customs/vies/services/checkVatService");

// The colon keeps different pairs apart: "A" with "BC" gives "A:BC", "AB" with "C" gives "AB:C".
// Nothing is normalised, so "pt" and "PT" make different keys.
QString registerKey(const QString& countryCode, const QString& vatNumber) {
    return countryCode + u':' + vatNumber;
}

}  // namespace

ViesStandIn::ViesStandIn(Certificate certificate) {
    // The first use in the process creates the certificates, so this constructor can throw when
    // openssl fails.
    const TestCertificates& certificates = TestCertificates::instance();
    const TestCertificates::Identity& identity =
        certificate == Certificate::Trusted ? certificates.trusted() : certificates.untrusted();
    sslSetup(identity.certificate, identity.key);
}

ViesStandIn::~ViesStandIn() = default;

bool ViesStandIn::start() {
    // Port 0 asks the system for any free port, and listen() returns 0 when it fails.
    m_port = listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QUrl ViesStandIn::endpoint() const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(kPath);
    return url;
}

void ViesStandIn::registerNumber(const QString& countryCode, const QString& vatNumber,
                                 const QString& name, const QString& address) {
    m_register.insert(registerKey(countryCode, vatNumber), {name, address});
}

void ViesStandIn::enqueue(ScriptedReply reply) {
    m_queue.append(std::move(reply));
}

// Elements are matched by local name, so the client may use any namespace prefix. If a name occurs
// twice, the last one wins.
ViesStandIn::Asked ViesStandIn::askedIn(const RecordedRequest& request) {
    Asked asked;
    try {
        const XmlDocument document = XmlDocument::parseUtf8(request.body);
        document.forEachElement([&asked](XmlElement element) {
            if (element.localNameView() == "countryCode") {
                asked.countryCode = element.innerText();
            } else if (element.localNameView() == "vatNumber") {
                asked.vatNumber = element.innerText();
            }
        });
    } catch (const XmlParseError&) {
        // An unreadable request asks about nothing, which is not registered.
    }
    return asked;
}

QString ViesStandIn::answer(const QString& countryCode, const QString& vatNumber, bool valid,
                            const QString& name, const QString& address) {
    // The five values are filled in by a single arg() call, so a name containing "%5" is kept as
    // it is and not replaced by the address. Escaping keeps characters such as & and < from
    // breaking the document.
    return QStringLiteral(
               "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<env:Header/><env:Body><ns2:checkVatResponse "
               "xmlns:ns2=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\">"
               "<ns2:countryCode>%1</ns2:countryCode><ns2:vatNumber>%2</ns2:vatNumber>"
               "<ns2:requestDate>2026-02-03+01:00</ns2:requestDate><ns2:valid>%3</ns2:valid>"
               "<ns2:name>%4</ns2:name><ns2:address>%5</ns2:address>"
               "</ns2:checkVatResponse></env:Body></env:Envelope>")
        .arg(xmlCompactEscape(countryCode), xmlCompactEscape(vatNumber),
             valid ? QStringLiteral("true") : QStringLiteral("false"), xmlCompactEscape(name),
             xmlCompactEscape(address));
}

bool ViesStandIn::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    RecordedRequest recorded;
    // The enum's key is spelled "Post"; upper case turns it into the "POST" of the request line.
    recorded.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
                                     int(request.method())))
                          .toUpper();
    // The path is kept percent-encoded and without the query. It is only recorded: the reply does
    // not depend on it.
    recorded.path = request.url().path(QUrl::FullyEncoded).toUtf8();
    recorded.headers = request.headers();
    recorded.body = request.body();
    // The reply is chosen before the record is moved into the list, and on arrival even for a held
    // request, so a number registered during the hold does not change that answer.
    const ScriptedReply reply = replyFor(recorded);
    m_requests.append(std::move(recorded));

    // Reading the flag also clears it, so one hold covers one request. Returning true without
    // writing leaves the client waiting on its connection.
    if (std::exchange(m_holdNext, false)) {
        m_held = Held{socket, reply};
        return true;
    }
    reply.deliver(socket, this);
    return true;
}

bool ViesStandIn::heldConnectionOpen() const {
    return m_held && m_held->socket && m_held->socket->state() == QAbstractSocket::ConnectedState;
}

bool ViesStandIn::releaseHeld() {
    // The slot is emptied before the reply is written, so a second release finds nothing and
    // returns false.
    const std::optional<Held> held = std::exchange(m_held, std::nullopt);
    return held && held->socket && held->reply.writeTo(held->socket);
}

void ViesStandIn::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    ScriptedReply::text(QString(), 404).writeTo(socket);
}

ScriptedReply ViesStandIn::replyFor(const RecordedRequest& request) {
    // Queued replies go out in order, one per request, whatever number the request asks about; its
    // body is not even parsed.
    if (!m_queue.isEmpty()) {
        return m_queue.takeFirst();
    }
    const Asked asked = askedIn(request);
    const auto found = m_register.constFind(registerKey(asked.countryCode, asked.vatNumber));
    // An unregistered number gets a normal response with valid set to false, not a SOAP fault, and
    // repeats the country and number asked about.
    if (found == m_register.constEnd()) {
        return ScriptedReply::text(answer(asked.countryCode, asked.vatNumber, false));
    }
    return ScriptedReply::text(
        answer(asked.countryCode, asked.vatNumber, true, found->name, found->address));
}
