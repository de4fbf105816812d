/*
 * Builds the sign-in envelope and turns its reply into the session record. The reply is walked
 * twice: once to gather the first text of each wanted name, from which the single fields and flags
 * are filled, and once to collect every element that describes a company. The login company is
 * added from the finished fields, so that step has to come after both. The two walks compare names
 * differently, with case for the fields and without it for the companies.
 */
#include "client/access_request.h"

#include "foundation/xml_text.h"
#include "foundation/xml_tree.h"
#include "settings/build_settings.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

using namespace Qt::StringLiterals;

// In order of preference for firstOf, which compares with case and so needs each spelling listed.
// childText also uses this list, but ignores case and the order of the names.
const QStringList kHeaderNames = {u"Cabecalho"_s,
                                  u"Cabeçalho"_s,
                                  u"Empresa_Cabecalho"_s,
                                  u"Cabecalho_Empresa"_s,
                                  u"UE_Empresa_Cabecalho"_s,
                                  u"Ue_Empresa_Cabecalho"_s,
                                  u"ue_empresa_cabecalho"_s,
                                  u"UE.Empresa.Cabecalho"_s,
                                  u"ue.empresa.cabecalho"_s,
                                  u"Empresa.Cabecalho"_s};
const QStringList kPosNames = {u"POS"_s, u"Pos"_s, u"TPV"_s, u"Tpv"_s};
const QStringList kVendedorNames = {u"Vendedor"_s, u"vendedor"_s, u"Vendeddor"_s, u"vendeddor"_s};
const QStringList kStockNames = {u"iStock"_s, u"IStock"_s, u"Stock"_s};
const QStringList kCompanyCodeNames = {u"Empresa"_s};
const QStringList kCompanyNameNames = {u"Descricao"_s, u"Nome"_s, u"Empresa_Nome"_s};

// The text of the first element of each local name, in document order, compared
// with case. Only the names the reader asks for are kept.
class FirstTexts {
  public:
    FirstTexts(const XmlDocument& document, const QStringList& wanted) {
        for (const QString& name : wanted) {
            m_wanted.insert(name.toUtf8());
        }
        // The root goes first so that its text wins over a descendant of the same name, as
        // document order asks.
        visit(document.root());
        document.root().forEachDescendant([this](const XmlElement& element) { visit(element); });
    }

    // A name that was not handed to the constructor reads as "", just like one the document lacks.
    // The text comes back untrimmed.
    QString of(const QString& name) const { return m_texts.value(name.toUtf8()); }

    // The first name of the list whose text, trimmed, is not empty.
    QString firstOf(const QStringList& names) const {
        // The order of the list decides, not that of the document: with a blank POS and a Tpv of
        // "1", the result is "1".
        for (const QString& name : names) {
            const QString text = of(name).trimmed();
            if (!text.isEmpty()) {
                return text;
            }
        }
        return {};
    }

  private:
    void visit(const XmlElement& element) {
        const std::string_view name = element.localNameView();
        const QByteArray key(name.data(), qsizetype(name.size()));
        // The first element settles the name even when it is empty: an empty Nivel followed by one
        // holding 3 still reads as "".
        if (m_wanted.contains(key) && !m_texts.contains(key)) {
            m_texts.insert(key, element.innerText());
        }
    }

    QSet<QByteArray> m_wanted;
    QHash<QByteArray, QString> m_texts;
};

// The trimmed text of the first direct child named (in any case) like one of
// the names whose text is not empty; "" when none.
QString childText(const XmlElement& element, const QStringList& names) {
    QString found;
    element.forEachChild([&](const XmlElement& child) {
        if (!found.isEmpty()) {
            return;
        }
        const QString name = child.localName();
        // Here the children's order decides: if Nome stands before Descricao and has text, Nome is
        // taken although Descricao is listed first.
        for (const QString& wanted : names) {
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
                found = child.innerText().trimmed();
                return;
            }
        }
    });
    return found;
}

// Gathers companies in order of arrival, one for each code. Codes are compared trimmed and in any
// case, and the first entry stays as it is: after "A1", a later "a1" is dropped together with its
// name and header.
class CompanyList {
  public:
    void add(const QString& code, const QString& name, const QString& header) {
        const QString trimmed = code.trimmed();
        if (trimmed.isEmpty()) {
            return;
        }
        for (const AccessibleCompany& company : m_companies) {
            if (company.empresa.compare(trimmed, Qt::CaseInsensitive) == 0) {
                return;
            }
        }
        m_companies.append({trimmed, name.trimmed(), header.trimmed()});
    }

    // An element counts as a company by having a direct Empresa child with text, whatever its own
    // name is.
    void addFrom(const XmlElement& element) {
        const QString code = childText(element, kCompanyCodeNames);
        if (!code.isEmpty()) {
            add(code, childText(element, kCompanyNameNames), childText(element, kHeaderNames));
        }
    }

    // Moves the list out, so it is called once, after the last add.
    QList<AccessibleCompany> take() { return std::move(m_companies); }

  private:
    QList<AccessibleCompany> m_companies;
};

// Only the value is escaped; the name goes out as given and must already be a valid element name.
void appendElement(QString& out, QStringView name, const QString& value) {
    out += u"      <";
    out += name;
    out += u'>';
    out += xmlPrettyEscape(value);
    out += u"</";
    out += name;
    out += u">\n";
}

}  // namespace

QString AccessRequest::soapAction() {
    return BuildSettings::instance().serviceNamespaceUri + u"Access"_s;
}

QString AccessRequest::envelope(const QString& username, const QString& password,
                                const QString& clientIp) {
    QString out;
    out.reserve(640);
    out +=
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        u"<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
        u"               xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
        u"               xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
        u"  <soap:Body>\n"
        u"    <Access xmlns=\""_s;
    // Escaped because it lands inside a quoted attribute. soapAction starts with the same URI, so
    // the action and the body name one namespace.
    out += xmlPrettyEscape(BuildSettings::instance().serviceNamespaceUri);
    out += u"\">\n"_s;
    appendElement(out, u"Username", username);
    appendElement(out, u"Password", password);
    appendElement(out, u"IP", clientIp);
    appendElement(out, u"Programa", u"POS"_s);
    out += u"    </Access>\n  </soap:Body>\n</soap:Envelope>\n"_s;
    return out;
}

GlobalData AccessRequest::readReply(const QString& reply,
                                    const std::optional<QString>& apiOverride) {
    const XmlDocument document = XmlDocument::parse(reply);

    // Every name read through texts below must be in this list; one left out would quietly read as
    // "". The company names are not needed for companies, which are read from the elements
    // themselves.
    QStringList wanted = {u"Empresa"_s, u"Sessao"_s,    u"Codigo_Lingua"_s, u"Lingua"_s,
                          u"UserID"_s,  u"Pais"_s,      u"Utilizador"_s,    u"Tela"_s,
                          u"Nivel"_s,   u"Descricao"_s, u"Caminho"_s,       u"Tela1"_s};
    wanted += kHeaderNames;
    wanted += kPosNames;
    wanted += kVendedorNames;
    wanted += kStockNames;
    const FirstTexts texts(document, wanted);

    GlobalData::Fields fields;
    fields.empresa = texts.of(u"Empresa"_s);
    fields.sessao = texts.of(u"Sessao"_s);
    fields.codigoLingua = texts.of(u"Codigo_Lingua"_s);
    fields.lingua = texts.of(u"Lingua"_s);
    fields.userId = texts.of(u"UserID"_s);
    fields.pais = texts.of(u"Pais"_s);
    fields.utilizador = texts.of(u"Utilizador"_s);
    fields.tela = texts.of(u"Tela"_s);
    fields.nivel = texts.of(u"Nivel"_s);
    fields.description = texts.of(u"Descricao"_s);
    fields.caminho = texts.of(u"Caminho"_s);
    fields.tela1 = texts.of(u"Tela1"_s);
    fields.header = texts.firstOf(kHeaderNames);
    fields.pos = texts.firstOf(kPosNames);
    fields.vendedor = texts.firstOf(kVendedorNames);
    fields.stock = texts.firstOf(kStockNames);
    fields.apiOverride = apiOverride;

    CompanyList companies;
    companies.addFrom(document.root());
    document.root().forEachDescendant(
        [&](const XmlElement& element) { companies.addFrom(element); });
    // Comes last so that a listed entry for the login company, with its own name and header, takes
    // precedence. Without an Empresa text nothing is added.
    companies.add(fields.empresa, fields.description, fields.header);
    fields.companies = companies.take();
    return GlobalData(std::move(fields));
}
