/*
 * Reads a recorded SOAP request into plain fields and looks things up in them. readEnvelope works
 * on the raw body and has to run before element, hasElement and route can tell anything; header
 * and headerNames need only the HTTP headers. The lookups scan their lists in the order received,
 * so the first of several equal names wins.
 */
#include "support/recorded_request.h"

#include "foundation/xml_tree.h"

namespace {

XmlElement soapBody(const XmlDocument& document) {
    XmlElement body;
    document.forEachElement([&body](XmlElement element) {
        // Once a Body is found, the rest of the walk only skips, so a later one cannot replace it.
        // The match is on the local name, whatever the prefix.
        if (body) {
            return WalkStep::SkipChildren;
        }
        if (element.localNameView() == "Body") {
            body = element;
            return WalkStep::SkipChildren;
        }
        return WalkStep::Descend;
    });
    return body;
}

XmlElement firstChildElement(XmlElement parent) {
    XmlElement first;
    parent.forEachChild([&first](XmlElement child) {
        if (!first) {
            first = child;
        }
    });
    return first;
}

}  // namespace

QByteArray RecordedRequest::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QList<QByteArray> RecordedRequest::headerNames() const {
    QList<QByteArray> names;
    for (const auto& entry : headers) {
        // Names are lowered so that they compare the same however the client wrote them; a
        // repeated header appears repeatedly.
        names.append(entry.first.toLower());
    }
    return names;
}

QString RecordedRequest::element(QStringView name) const {
    for (const auto& [key, value] : elements) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

bool RecordedRequest::hasElement(QStringView name) const {
    for (const auto& entry : elements) {
        if (entry.first == name) {
            return true;
        }
    }
    return false;
}

QString RecordedRequest::routeOf(const QString& operation, const QString& action) {
    return action.isEmpty() ? operation : operation + u':' + action;
}

QString RecordedRequest::route() const {
    return routeOf(operation, action);
}

void RecordedRequest::readEnvelope() {
    try {
        const XmlDocument document = XmlDocument::parseUtf8(body);
        const XmlElement operationElement = firstChildElement(soapBody(document));
        if (!operationElement) {
            parseError = QStringLiteral("no operation inside soap:Body");
            return;
        }
        operation = operationElement.localName();
        if (const XmlElement sessionElement = operationElement.firstChild("Session")) {
            session = sessionElement.innerText();
        }
        // The fields are the operation's own children unless it holds a job with an xml element,
        // whose children then take their place.
        XmlElement fields = operationElement;
        if (const XmlElement job = operationElement.firstChild("job")) {
            if (const XmlElement xml = job.firstChild("xml")) {
                fields = xml;
                comId = xml.attribute(u"ComId").value_or(QString());
            }
        }
        fields.forEachChild([this](XmlElement child) {
            // Session is already kept in its own field, so it stays out of elements. The others
            // are appended, so a second call on the same request would list them twice.
            if (child.localNameView() != "Session") {
                elements.append({child.localName(), child.innerText()});
            }
        });
        // These look in elements and so must follow the loop that fills it. Without an Action the
        // route is the operation alone.
        action = element(u"Action");
        version = element(u"Version");
        query = element(u"Query");
    } catch (const PosException& error) {
        parseError = error.userText();
    }
}
