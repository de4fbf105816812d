#include "client/pos_envelope.h"

#include "foundation/xml_text.h"
#include "settings/build_settings.h"

namespace {

const QLatin1StringView kDeclaration("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
const QLatin1StringView kXsi("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
const QLatin1StringView kXsd("xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"");
const QLatin1StringView kSoap("xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"");

QString serviceNamespace() {
    return xmlPrettyEscape(BuildSettings::instance().serviceNamespaceUri);
}

void appendElement(QString& out, QStringView indent, QStringView name, const QString& escaped) {
    out += indent;
    out += u'<';
    out += name;
    out += u'>';
    out += escaped;
    out += u"</";
    out += name;
    out += u">\n";
}

}  // namespace

QString PosEnvelope::soapAction(QStringView operation) {
    return BuildSettings::instance().serviceNamespaceUri + operation.toString();
}

QString PosEnvelope::prettyMob(const QString& sessionKey, const QString& comId,
                               const PosEnvelopeFields& fields) {
    QString out;
    out.reserve(640 + fields.size() * 48);
    out += kDeclaration;
    out += u"<soap:Envelope ";
    out += kXsi;
    out += u"\n               ";
    out += kXsd;
    out += u"\n               ";
    out += kSoap;
    out += u">\n  <soap:Body>\n    <Mob xmlns=\"";
    out += serviceNamespace();
    out += u"\">\n";
    appendElement(out, u"      ", u"Session", xmlPrettyEscape(sessionKey));
    out += u"      <job>\n        <xml ComId=\"";
    out += xmlPrettyEscape(comId);
    out += u"\">\n";
    for (const auto& [name, value] : fields) {
        appendElement(out, u"          ", name, xmlPrettyEscape(value));
    }
    out += u"        </xml>\n      </job>\n    </Mob>\n  </soap:Body>\n</soap:Envelope>\n";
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
    out += kDeclaration;
    out += u"<soap:Envelope ";
    out += kXsi;
    out += u"\n\t";
    out += kXsd;
    out += u"\n\t";
    out += kSoap;
    out += u">\n\t<soap:Body>\n\t\t<SX xmlns=\"";
    out += serviceNamespace();
    out += u"\">\n";
    appendElement(out, u"\t\t\t", u"Session", xmlPrettyEscape(sessionKey));
    out += u"\t\t\t<job>\n\t\t\t\t<xml xmlns=\"\" ComId=\"";
    out += xmlPrettyEscape(comId);
    out += u"\">\n";
    appendElement(out, u"\t\t\t\t\t", u"Action", xmlPrettyEscape(action));
    appendElement(out, u"\t\t\t\t\t", u"Version", QStringLiteral("1.0"));
    appendElement(out, u"\t\t\t\t\t", u"Empresa", xmlPrettyEscape(empresa));
    appendElement(out, u"\t\t\t\t\t", u"Query", xmlPrettyEscape(query.trimmed()));
    appendElement(out, u"\t\t\t\t\t", u"Page", QStringLiteral("0"));
    if (!fragment.isEmpty()) {
        out += u"\t\t\t\t\t";
        out += fragment;
        out += u'\n';
    }
    out += u"\t\t\t\t</xml>\n\t\t\t</job>\n\t\t</SX>\n\t</soap:Body>\n</soap:Envelope>\n";
    return out;
}
