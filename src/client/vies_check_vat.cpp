/*
 * Writes the question for one VAT number and turns the reply bytes into one of three results. The
 * reply passes through strict UTF-8 decoding, XML parsing, the envelope and body, then the echoed
 * country and number, and last the validity flag. A step that fails ends in "unavailable", so that
 * trouble with the service cannot be read as "not registered". Elements are matched by local name
 * and namespace, which leaves the service free to choose its prefixes.
 */
#include "client/vies_check_vat.h"

#include "foundation/xml_text.h"
#include "foundation/xml_tree.h"

#include <QStringDecoder>

#include <optional>

namespace {

const QString kXsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

bool isIn(const XmlElement& element, std::string_view localName, const QString& ns) {
    return element.localNameView() == localName && element.namespaceUri() == ns;
}

// The first child of that name in that namespace, whatever prefix it is written with.
XmlElement childIn(const XmlElement& parent, std::string_view localName, const QString& ns) {
    // Stays a null element when nothing matches, which callers test for. The walk visits the later
    // children too, so the check on found keeps the first match.
    XmlElement found;
    parent.forEachChild([&](XmlElement child) {
        if (!found && isIn(child, localName, ns)) {
            found = child;
        }
    });
    return found;
}

// Whether the element carries xsi:nil as true or 1, under whatever prefix is bound to the XSI
// namespace. For "i:nil" the colon is at 1, the local part is "nil" and the prefix "i" is looked
// up.
bool isNil(const XmlElement& element) {
    for (const XmlAttribute& attribute : element.attributes()) {
        const qsizetype colon = attribute.name.indexOf(u':');
        if (colon < 0 || QStringView(attribute.name).mid(colon + 1) != u"nil") {
            continue;
        }
        const QStringView prefix = QStringView(attribute.name).left(colon);
        // xmlns:nil declares a prefix called nil and is no nil mark, though its local part is the
        // same.
        if (prefix == u"xmlns" || element.lookupNamespace(prefix) != kXsiNamespace) {
            continue;
        }
        const QString value = attribute.value.trimmed();
        return value == u"true" || value == u"1";
    }
    return false;
}

// VIES fills a field it has no value for with dashes or a point.
bool isPlaceholder(const QString& text) {
    // An empty text passes the loop untouched and counts as a placeholder too; "---" does, "A-1"
    // does not.
    for (const QChar c : text) {
        if (c != u'-' && c != u'.' && !c.isSpace()) {
            return false;
        }
    }
    return true;
}

// The trimmed text of a response field. Absent, nil and placeholder fields all come back empty, so
// callers need one test.
QString fieldOf(const XmlElement& response, std::string_view name) {
    const XmlElement field = childIn(response, name, ViesCheckVat::typesNamespace());
    if (!field || isNil(field)) {
        return {};
    }
    const QString text = field.innerText().trimmed();
    return isPlaceholder(text) ? QString() : text;
}

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of being held
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// May throw while parsing; readResponse catches that.
EntityTaxIdResult readAnswer(const QString& text, const QString& countryCode,
                             const QString& vatNumber) {
    const EntityTaxIdResult unavailable{EntityTaxIdStatus::unavailable, {}, {}};
    const QString soap = ViesCheckVat::soapNamespace();
    const XmlDocument document = XmlDocument::parse(text);
    const XmlElement envelope = document.root();
    if (!isIn(envelope, "Envelope", soap)) {
        return unavailable;
    }
    const XmlElement body = childIn(envelope, "Body", soap);
    if (!body || childIn(body, "Fault", soap)) {
        return unavailable;
    }
    const XmlElement response = childIn(body, "checkVatResponse", ViesCheckVat::typesNamespace());
    if (!response) {
        return unavailable;
    }
    // An answer about another number says nothing about this one.
    if (fieldOf(response, "countryCode") != countryCode ||
        fieldOf(response, "vatNumber") != vatNumber) {
        return unavailable;
    }
    const QString valid = fieldOf(response, "valid");
    // Both spellings of an XML boolean are taken. Any other text, or no field, falls through to
    // unavailable.
    if (valid == u"false" || valid == u"0") {
        return {EntityTaxIdStatus::notRegistered, {}, {}};
    }
    if (valid == u"true" || valid == u"1") {
        return {EntityTaxIdStatus::checked, fieldOf(response, "name"),
                fieldOf(response, "address")};
    }
    return unavailable;
}

}  // namespace

QString ViesCheckVat::soapNamespace() {
    return QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
}

QString ViesCheckVat::typesNamespace() {
    return QStringLiteral("urn:ec.europa.eu:taxud:vies:services:checkVat:types");
}

// Both values are escaped, so a character such as & or < cannot break the envelope.
QByteArray ViesCheckVat::request(const QString& countryCode, const QString& vatNumber) {
    const QString envelope = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                             QStringLiteral("<soap:Envelope xmlns:soap=\"") + soapNamespace() +
                             QStringLiteral("\"><soap:Body><checkVat xmlns=\"") + typesNamespace() +
                             QStringLiteral("\"><countryCode>") + xmlCompactEscape(countryCode) +
                             QStringLiteral("</countryCode><vatNumber>") +
                             xmlCompactEscape(vatNumber) +
                             QStringLiteral("</vatNumber></checkVat></soap:Body></soap:Envelope>");
    return envelope.toUtf8();
}

EntityTaxIdResult ViesCheckVat::readResponse(const QByteArray& body, const QString& countryCode,
                                             const QString& vatNumber) {
    const std::optional<QString> text = decodeUtf8(body);
    if (!text) {
        return {EntityTaxIdStatus::unavailable, {}, {}};
    }
    try {
        return readAnswer(*text, countryCode, vatNumber);
    } catch (const std::exception&) {
        // Not XML, or nested past what the reader walks.
        return {EntityTaxIdStatus::unavailable, {}, {}};
    }
}
