/*
 * Writes SOAP requests by appending text to one string, with no XML writer behind it, so
 * well-formed output depends on the order of the appends and on escaping each value. The two
 * indented forms share a pair of helpers that open and close the envelope, and put their own
 * elements between the two calls. The compact form is written out on its own, without the
 * declaration, line breaks or indentation.
 */
#include "client/pos_envelope.h"

#include "foundation/xml_text.h"
#include "settings/build_settings.h"

namespace {

const QLatin1StringView kDeclaration("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
const QLatin1StringView kXsi("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
const QLatin1StringView kXsd("xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"");
const QLatin1StringView kSoap("xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"");

// Escaped because it is written into an xmlns attribute. soapAction joins the same URI unescaped,
// as its result is not placed in the XML.
QString serviceNamespace() {
    return xmlPrettyEscape(BuildSettings::instance().serviceNamespaceUri);
}

// The layout of an indented form: one step of indent, and what stands
// between the namespace declarations of the Envelope.
struct IndentedForm {
    QStringView step;
    QStringView namespaceBreak;
};

void appendIndent(QString& out, const IndentedForm& form, int depth) {
    for (int i = 0; i < depth; ++i) {
        out += form.step;
    }
}

// The value must arrive already escaped, and the name is written as it is. At depth 5 the Mob form
// puts ten spaces before the element, the SX form five tabs.
void appendElement(QString& out, const IndentedForm& form, int depth, QStringView name,
                   const QString& escaped) {
    appendIndent(out, form, depth);
    out += u'<';
    out += name;
    out += u'>';
    out += escaped;
    out += u"</";
    out += name;
    out += u">\n";
}

// The indented envelope up to the xml element's first child: the operation
// element with the session key, and the xml element with its attributes
// (written by the caller, ending in an open ComId value) and the request id.
void openIndented(QString& out, const IndentedForm& form, QStringView operation,
                  const QString& sessionKey, QStringView xmlAttributes, const QString& comId) {
    out += kDeclaration;
    out += u"<soap:Envelope ";
    out += kXsi;
    out += form.namespaceBreak;
    out += kXsd;
    out += form.namespaceBreak;
    out += kSoap;
    out += u">\n";
    appendIndent(out, form, 1);
    out += u"<soap:Body>\n";
    appendIndent(out, form, 2);
    out += u'<';
    out += operation;
    out += u" xmlns=\"";
    out += serviceNamespace();
    out += u"\">\n";
    appendElement(out, form, 3, u"Session", xmlPrettyEscape(sessionKey));
    appendIndent(out, form, 3);
    out += u"<job>\n";
    appendIndent(out, form, 4);
    out += u"<xml ";
    // The attributes must end in an opened ComId value, since the identifier and then the closing
    // quote follow directly: ComId=" and 42 become ComId="42">.
    out += xmlAttributes;
    out += xmlPrettyEscape(comId);
    out += u"\">\n";
}

// Closes in reverse what openIndented left open, from xml at depth 4 out to the Envelope, so both
// calls need the same form and operation. What the caller adds in between belongs at depth 5.
void closeIndented(QString& out, const IndentedForm& form, QStringView operation) {
    appendIndent(out, form, 4);
    out += u"</xml>\n";
    appendIndent(out, form, 3);
    out += u"</job>\n";
    appendIndent(out, form, 2);
    out += u"</";
    out += operation;
    out += u">\n";
    appendIndent(out, form, 1);
    out += u"</soap:Body>\n</soap:Envelope>\n";
}

// The Mob form aligns the namespace declarations under the first one.
constexpr IndentedForm kPrettyMob{u"  ", u"\n               "};
constexpr IndentedForm kSx{u"\t", u"\n\t"};

}  // namespace

QString PosEnvelope::soapAction(QStringView operation) {
    return BuildSettings::instance().serviceNamespaceUri + operation.toString();
}

QString PosEnvelope::prettyMob(const QString& sessionKey, const QString& comId,
                               const PosEnvelopeFields& fields) {
    QString out;
    // Only an estimate to save reallocations; longer values simply make the string grow.
    out.reserve(640 + fields.size() * 48);
    openIndented(out, kPrettyMob, u"Mob", sessionKey, u"ComId=\"", comId);
    for (const auto& [name, value] : fields) {
        appendElement(out, kPrettyMob, 5, name, xmlPrettyEscape(value));
    }
    closeIndented(out, kPrettyMob, u"Mob");
    return out;
}

QString PosEnvelope::compactMob(const QString& sessionKey, const QString& comId,
                                const PosEnvelopeFields& fields) {
    QString out;
    out.reserve(320 + fields.size() * 40);
    out += u"<soap:Envelope ";
    out += kSoap;
    out += u"><soap:Body><Mob xmlns=\"";
    out += serviceNamespace();
    out += u"\"><Session>";
    out += xmlCompactEscape(sessionKey);
    out += u"</Session><job><xml ComId=\"";
    // A bare quote would end the attribute early, so any quote still there after the compact
    // escape is replaced here: a"b is sent as a&quot;b. Element text can hold quotes, so the other
    // values go without this step.
    out += xmlCompactEscape(comId).replace(u'"', QStringLiteral("&quot;"));
    out += u"\">";
    for (const auto& [name, value] : fields) {
        out += u'<';
        out += name;
        out += u'>';
        out += xmlCompactEscape(value);
        out += u"</";
        out += name;
        out += u'>';
    }
    out += u"</xml></job></Mob></soap:Body></soap:Envelope>";
    return out;
}

QString PosEnvelope::sx(const QString& sessionKey, const QString& comId, const QString& action,
                        const QString& empresa, const QString& query, const QString& fragment) {
    QString out;
    out.reserve(640 + fragment.size() + query.size());
    // The empty xmlns takes the xml element and its children out of the service namespace they
    // would otherwise inherit from SX. In the Mob forms they stay in it.
    openIndented(out, kSx, u"SX", sessionKey, u"xmlns=\"\" ComId=\"", comId);
    appendElement(out, kSx, 5, u"Action", xmlPrettyEscape(action));
    appendElement(out, kSx, 5, u"Version", QStringLiteral("1.0"));
    appendElement(out, kSx, 5, u"Empresa", xmlPrettyEscape(empresa));
    appendElement(out, kSx, 5, u"Query", xmlPrettyEscape(query.trimmed()));
    appendElement(out, kSx, 5, u"Page", QStringLiteral("0"));
    // The fragment is markup and is not escaped, so the caller must have escaped the values inside
    // it. Only its first line gets the indent, and an empty fragment leaves no blank line behind.
    if (!fragment.isEmpty()) {
        appendIndent(out, kSx, 5);
        out += fragment;
        out += u'\n';
    }
    closeIndented(out, kSx, u"SX");
    return out;
}
