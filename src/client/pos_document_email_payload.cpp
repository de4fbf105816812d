/*
 * Turns a server reply into the data for mailing one document, and derives the subject, the
 * attachment name and the TLS mode from it. The reply is parsed, checked for an error text of the
 * server, then searched for a row, which may lie in a data set carried as text. The row's children
 * are matched by name to fields, converted where a number or a flag is wanted, and the finished
 * payload is validated before it is returned.
 */
#include "client/pos_document_email_payload.h"

#include "client/soap_payload.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_tree.h"

#include <QRegularExpression>

#include <array>
#include <optional>
#include <string>

namespace {

// Data sets carried as text are followed this many levels below the reply.
constexpr int kDeepestLevel = 2;

// The values index RowTexts, so they must run from 0 without gaps, and FieldCount must stay last
// because it sizes that array.
enum Field {
    Host,
    Port,
    User,
    Password,
    FromEmail,
    Secure,
    Security,
    DocumentXml,
    DocumentType,
    DocumentSeries,
    DocumentNumber,
    DocumentLabel,
    CompanyName,
    FieldCount
};

struct FieldName {
    std::string_view name;
    Field field;
};

// Names are compared exactly, case included. No name appears twice, so the first match settles the
// field; a new alias needs only a line here.
constexpr std::array kFieldNames = {
    FieldName{"SmtpHost", Host},
    FieldName{"Host", Host},
    FieldName{"Site", Host},
    FieldName{"SmtpPort", Port},
    FieldName{"Port", Port},
    FieldName{"Accao", Port},
    FieldName{"SmtpUser", User},
    FieldName{"User", User},
    FieldName{"SmtpPassword", Password},
    FieldName{"Password", Password},
    FieldName{"FromEmail", FromEmail},
    FieldName{"E_Mail", FromEmail},
    FieldName{"Email", FromEmail},
    FieldName{"SmtpSecure", Secure},
    FieldName{"Secure", Secure},
    FieldName{"SmtpSecurity", Security},
    FieldName{"Caminho", Security},
    FieldName{"DocumentXml", DocumentXml},
    FieldName{"SAF", DocumentXml},
    FieldName{"Xml", DocumentXml},
    FieldName{"DocumentType", DocumentType},
    FieldName{"Tipo_Documento", DocumentType},
    FieldName{"DocumentSeries", DocumentSeries},
    FieldName{"Serie", DocumentSeries},
    FieldName{"DocumentNumber", DocumentNumber},
    FieldName{"Numero_Documento", DocumentNumber},
    FieldName{"DocumentLabel", DocumentLabel},
    FieldName{"Documento", DocumentLabel},
    FieldName{"CompanyName", CompanyName},
    FieldName{"Empresa_Nome", CompanyName},
    FieldName{"Descricao", CompanyName},
};

using RowTexts = std::array<std::optional<QString>, FieldCount>;

// Each field from the first child, in row order, that bears one of its names.
RowTexts rowTexts(XmlElement row) {
    RowTexts texts;
    row.forEachChild([&texts](XmlElement child) {
        const std::string_view name = child.localNameView();
        for (const FieldName& candidate : kFieldNames) {
            if (candidate.name == name) {
                std::optional<QString>& text = texts[candidate.field];
                // A child that is present but empty also claims its field: after an empty
                // SmtpHost, a later Host with text is ignored.
                if (!text) {
                    text = child.innerText().trimmed();
                }
                return;
            }
        }
    });
    return texts;
}

// A cheap look at the text that spares parsing ordinary leaves. The tags are left open on purpose
// of matching by prefix, so "<Table1>" and a tag with attributes pass too.
bool holdsDataSet(std::string_view text) {
    return text.find("<Table") != std::string_view::npos ||
           text.find("<NewDataSet") != std::string_view::npos;
}

// The first row in walk order; a carried data set stands where its element stands.
std::optional<RowTexts> firstRow(const XmlDocument& document, int level) {
    std::optional<RowTexts> found;
    std::string scratch;
    SoapPayload::forEachElement(document, [&](XmlElement element) {
        // Once a row is found, the remaining elements are passed over without going into them, so
        // a later row cannot replace it.
        if (found) {
            return WalkStep::SkipChildren;
        }
        // The presence of a direct SmtpHost child marks a row, even when it is empty. The aliases
        // Host and Site do not mark one; they only supply values within a row.
        if (element.firstChild("SmtpHost")) {
            found = rowTexts(element);
            return WalkStep::SkipChildren;
        }
        // Levels 0 and 1 open the data sets they carry; a document at level 2 is searched only for
        // rows of its own.
        if (level >= kDeepestLevel) {
            return WalkStep::Descend;
        }
        const std::optional<std::string_view> leaf = SoapPayload::textIfLeaf(element, scratch);
        if (!leaf) {
            return WalkStep::Descend;
        }
        const std::string_view text = SoapPayload::trimmed(*leaf);
        if (!holdsDataSet(text)) {
            return WalkStep::Descend;
        }
        // Text that looks like a data set but does not parse is passed over, and the search goes
        // on with the next element.
        try {
            const XmlDocument nested =
                XmlDocument::parseUtf8(QByteArray(text.data(), qsizetype(text.size())));
            // The row comes back as strings of its own rather than as elements, so it can outlive
            // the nested document, which ends with this block.
            found = firstRow(nested, level + 1);
        } catch (const XmlParseError&) {
        }
        return WalkStep::Descend;
    });
    return found;
}

// Takes the first Error or Erro at any depth of the reply itself; data sets carried as text are
// not opened for it. An empty text is returned as found, and fromSoapResponse treats it as no
// error.
std::optional<QString> serverError(const XmlDocument& document) {
    std::optional<QString> error;
    SoapPayload::forEachElement(document, [&error](XmlElement element) {
        if (error) {
            return WalkStep::SkipChildren;
        }
        const std::string_view name = element.localNameView();
        if (name == "Error" || name == "Erro") {
            error = element.innerText().trimmed();
            return WalkStep::SkipChildren;
        }
        return WalkStep::Descend;
    });
    return error;
}

// The whole text must be a number from 1 to 65535: "465" gives 465, while "", "0", "70000" and
// "abc" give the default 587.
int portOf(const QString& text) {
    bool whole = false;
    const int port = text.toInt(&whole);
    return whole && port >= 1 && port <= 65535 ? port : PosDocumentEmailPayload::kDefaultPort;
}

bool isYes(const QString& text) {
    const QString flag = text.toLower();
    return flag == u"1" || flag == u"true" || flag == u"sim";
}

}  // namespace

// With no label, type "FT", an empty series, number "12" and company "Loja" give "FT 12 - Loja".
// When nothing names the document, the company name stands alone, without the dash.
QString PosDocumentEmailPayload::subject() const {
    QString label = documentLabel;
    if (label.isEmpty()) {
        QStringList parts;
        for (const QString& part : {documentType, documentSeries, documentNumber}) {
            if (!part.trimmed().isEmpty()) {
                parts.append(part);
            }
        }
        label = parts.join(u' ');
    }
    if (label.isEmpty()) {
        return companyName;
    }
    return companyName.isEmpty() ? label : label + QStringLiteral(" - ") + companyName;
}

QString PosDocumentEmailPayload::xmlFileName() const {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]+"));
    static const QRegularExpression underscores(QStringLiteral("_+"));
    // Without a label the subject is used, so the company name can become part of the file name.
    QString name = documentLabel.isEmpty() ? subject() : documentLabel;
    // The first pass can put a new underscore next to one already there, and the second merges
    // them: "FT_/12" becomes "FT__12", then "FT_12". At most one underscore is then left at either
    // end, so removing a single character there is enough.
    name.replace(unsafe, QStringLiteral("_")).replace(underscores, QStringLiteral("_"));
    if (name.startsWith(u'_')) {
        name.remove(0, 1);
    }
    if (name.endsWith(u'_')) {
        name.chop(1);
    }
    // A label with no usable character, such as "///", shrinks to "_" and then to nothing, and
    // gives "documento.xml".
    return (name.isEmpty() ? QStringLiteral("documento") : name) + QStringLiteral(".xml");
}

// Both settings must agree: "ssl" in any case counts only with the secure flag on, and the flag
// with another text, such as "TLS", gives false.
bool PosDocumentEmailPayload::usesImplicitTls() const {
    return smtpSecure && smtpSecurity.toUpper() == u"SSL";
}

PosDocumentEmailPayload PosDocumentEmailPayload::fromSoapResponse(const QString& reply) {
    std::optional<XmlDocument> document;
    try {
        document.emplace(XmlDocument::parse(reply));
    } catch (const XmlParseError&) {
    }
    if (document) {
        // The server's error is looked for before the row, so a reply that holds both raises the
        // error.
        const std::optional<QString> error = serverError(*document);
        if (error && !error->isEmpty()) {
            throw PlainException(*error);
        }
    } else {
        // Parsing the same reply again, now outside the try, lets the parser's error reach the
        // caller.
        document.emplace(XmlDocument::parse(reply));
    }
    const std::optional<RowTexts> row = firstRow(*document, 0);
    if (!row) {
        throw PlainException(QStringLiteral("O servidor não devolveu os dados de envio."));
    }
    // A field the row lacks becomes "". _validate refuses that for the required values; the others
    // stay empty or take their default.
    const auto text = [&row](Field field) { return (*row)[field].value_or(QString()); };
    PosDocumentEmailPayload payload;
    payload.smtpHost = text(Host);
    payload.smtpPort = portOf(text(Port));
    payload.smtpUser = text(User);
    payload.smtpPassword = text(Password);
    payload.fromEmail = text(FromEmail);
    payload.smtpSecure = isYes(text(Secure));
    payload.smtpSecurity = text(Security);
    payload.documentXml = text(DocumentXml);
    payload.documentType = text(DocumentType);
    payload.documentSeries = text(DocumentSeries);
    payload.documentNumber = text(DocumentNumber);
    payload.documentLabel = text(DocumentLabel);
    payload.companyName = text(CompanyName);
    payload._validate();
    return payload;
}

void PosDocumentEmailPayload::_validate() const {
    const std::array<std::pair<const QString*, const char16_t*>, 5> required = {{
        {&smtpHost, u"Falta o servidor SMTP."},
        {&smtpUser, u"Falta o utilizador SMTP."},
        {&smtpPassword, u"Falta a senha SMTP."},
        {&fromEmail, u"Falta o email do remetente."},
        {&documentXml, u"Falta o XML do documento."},
    }};
    // Checked in the listed order, so with several values missing the message names the first. The
    // port is not listed because portOf always gives a usable number.
    for (const auto& [value, message] : required) {
        if (value->isEmpty()) {
            throw PlainException(QString::fromUtf16(message));
        }
    }
}
