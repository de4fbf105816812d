#include "client/pos_fiscal_parser.h"

#include "client/pos_field_lookup.h"
#include "client/pos_money.h"
#include "client/soap_payload.h"

#include <QSet>

#include <span>

namespace {

// Levels 0 to 2 are read.
constexpr int kDeepestLevel = 2;

constexpr QStringView kNumber[] = {
    u"Numero_Documento", u"NumeroDocumento", u"Num_Documento", u"NumDocumento",
    u"DocumentNumber",   u"InvoiceNo",       u"InvoiceNumber", u"No"};
constexpr QStringView kDocumentId[] = {u"Documento",  u"Documento_Id", u"DocumentoID",
                                       u"DocumentId", u"ID_Documento", u"IdDocumento"};
constexpr QStringView kDocumentType[] = {u"Tipo_Documento", u"TipoDocumento", u"Doc_Type",
                                         u"DocumentType"};
constexpr QStringView kSeries[] = {u"Serie", u"Series"};
constexpr QStringView kDate[] = {u"Data_Documento", u"DataDocumento", u"Data_Talao",
                                 u"Data",           u"Date",          u"IssueDate"};
constexpr QStringView kAtcud[] = {u"ATCUD",        u"Atcud",       u"CodigoATCUD",
                                  u"Codigo_ATCUD", u"ATCUDCodigo", u"ATCUD_Codigo"};
constexpr QStringView kQrData[] = {u"QRCode", u"QR_Code", u"QrCode", u"QR", u"CodigoQR", u"QrData"};
constexpr QStringView kHash[] = {u"Hash",      u"HASH",  u"Assinatura",
                                 u"Signature", u"Chave", u"ChaveDocumento"};
constexpr QStringView kUniqueId[] = {u"uNike", u"UNike", u"Unique", u"UniqueId"};
constexpr QStringView kCompanyName[] = {u"Empresa_Nome",  u"Nome_Empresa", u"Nome_Emitente",
                                        u"Emitente_Nome", u"Empresa",      u"CompanyName",
                                        u"NomeComercial"};
constexpr QStringView kCompanyAddress[] = {u"Morada", u"Empresa_Morada", u"Morada_Empresa",
                                           u"Endereco", u"Address"};
constexpr QStringView kCompanyVat[] = {u"NIF_Empresa",          u"Nif_Empresa", u"Empresa_NIF",
                                       u"Contribuinte_Empresa", u"NIF",         u"CompanyVat"};
constexpr QStringView kCompanyPhone[] = {u"Telefone", u"Empresa_Telefone", u"Telefone_Empresa",
                                         u"Phone"};
constexpr QStringView kCompanyHeader[] = {u"Cabecalho",
                                          u"Cabeçalho",
                                          u"UE_Empresa_Cabecalho",
                                          u"Ue_Empresa_Cabecalho",
                                          u"ue_empresa_cabecalho",
                                          u"UE.Empresa.Cabecalho",
                                          u"ue.empresa.cabecalho",
                                          u"Empresa.Cabecalho",
                                          u"Empresa_Cabecalho",
                                          u"Cabecalho_Empresa",
                                          u"Header"};
constexpr QStringView kCustomerName[] = {
    u"Nome",        u"xNome",        u"XNome",         u"X_Nome",       u"Nome_Cliente",
    u"NomeCliente", u"Cliente_Nome", u"Nome_Entidade", u"NomeEntidade", u"Entidade_Nome",
    u"Nome_Talao",  u"NomeTalao",    u"Cliente",       u"CustomerName"};
constexpr QStringView kCustomerVat[] = {
    u"Contribuinte", u"Contribuinte_Cliente", u"Cliente_Contribuinte",
    u"NIF_Cliente",  u"Nif_Cliente",          u"NIF",
    u"Nif",          u"CustomerVat"};
constexpr QStringView kObservations[] = {u"Obs", u"Observacao", u"Observacoes"};
constexpr QStringView kNetAmount[] = {u"Valor_Liquido", u"Valor_Incidencia", u"Subtotal",
                                      u"Valor_Subtotal"};
constexpr QStringView kTaxAmount[] = {u"Valor_Impostos", u"Valor_Imposto", u"Impostos", u"IVA"};
constexpr QStringView kDiscounts[] = {u"Valor_Descontos", u"Valor_Desconto", u"Descontos"};
constexpr QStringView kTotal[] = {u"Valor_Total", u"Total", u"TotalDocumento"};
constexpr QStringView kCertification[] = {u"Certificacao", u"Texto_Certificacao", u"Processado"};
constexpr QStringView kAtSubmission[] = {u"EnvioAT", u"EnviadoAT", u"DataEnvioAT",
                                         u"ComunicacaoAT"};

// Blank, 0, 0,00 or ATCUD:0: a placeholder the server writes where it has no value yet.
bool isZeroLike(QStringView text) {
    QString core = text.toString().toUpper();
    core.remove(QStringLiteral("ATCUD")).remove(QLatin1Char(':'));
    core = core.trimmed();
    if (core.isEmpty()) {
        return true;
    }
    core.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = core.toDouble(&ok);
    return ok && value == 0;
}

// The first real value of a name wins; a later real value replaces only a zero.
void storeField(PosFieldMap& fields, QStringView name, QStringView value) {
    const std::optional<QString> stored = fields.value(name);
    if (!stored || (isZeroLike(*stored) && !isZeroLike(value))) {
        fields.insert(name, value);
    }
}

class FieldCollector {
  public:
    // Raises the XML parser's error for the text itself; nested texts that do
    // not read are skipped.
    static void collect(QByteArray text, int level, PosFieldMap& fields) {
        if (level > kDeepestLevel || SoapPayload::trimmed(SoapPayload::view(text)).empty()) {
            return;
        }
        const XmlDocument document =
            XmlDocument::parseUtf8(std::move(text), XmlDocument::BlankText::KeepInLeaves);
        // The wrappers around a carried document all share its text: read it once.
        QSet<QByteArray> read;
        std::string scratch;
        SoapPayload::forEachElement(document, [&](XmlElement element) {
            QByteArray nested;
            const std::optional<std::string_view> leaf = SoapPayload::textIfLeaf(element, scratch);
            if (!leaf) {
                if (!SoapPayload::innerTextStartsWith(element, '<')) {
                    return;
                }
                nested = element.innerText().trimmed().toUtf8();
            } else {
                const std::string_view value = SoapPayload::trimmed(*leaf);
                const QString name = element.localName();
                if (!name.isEmpty() && !value.empty()) {
                    storeField(fields, name, utf8ToQString(value));
                }
                if (!value.starts_with('<')) {
                    return;
                }
                nested = QByteArray(value.data(), qsizetype(value.size()));
            }
            if (nested.startsWith('<') && nested.contains('>') && !read.contains(nested)) {
                read.insert(nested);
                collectNested(nested, level + 1, fields);
            }
        });
    }

  private:
    static void collectNested(const QByteArray& text, int level, PosFieldMap& fields) {
        PosFieldMap found;
        try {
            collect(text, level, found);
        } catch (const XmlParseError&) {
            return;
        }
        for (const PosFieldMap::Field& field : found) {
            storeField(fields, field.name, field.value);
        }
    }
};

std::optional<QString> firstFiscalValue(const PosFieldLookup& lookup,
                                        std::span<const QStringView> names) {
    for (const QString& value : lookup.valuesFor(names)) {
        if (!isZeroLike(value)) {
            return value.trimmed();
        }
    }
    return std::nullopt;
}

std::optional<QString> firstAmount(const PosFieldLookup& lookup,
                                   std::span<const QStringView> names) {
    const QStringList values = lookup.valuesFor(names);
    for (const QString& value : values) {
        if (PosMoney::parseMoney(value) > 0) {
            return value.trimmed();
        }
    }
    if (values.isEmpty()) {
        return std::nullopt;
    }
    return values.first().trimmed();
}

std::optional<QDateTime> parseDate(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const QString iso = text->trimmed().replace(QLatin1Char(' '), QLatin1Char('T'));
    QDateTime date = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

}  // namespace

PosFiscalData PosFiscalParser::parse(const QString& reply) {
    PosFieldMap fields = parseFields(reply);
    const PosFieldLookup lookup(fields);
    return PosFiscalData({
        .number = lookup.first(kNumber),
        .documentId = lookup.first(kDocumentId),
        .documentType = lookup.first(kDocumentType),
        .series = lookup.first(kSeries),
        .date = parseDate(lookup.first(kDate)),
        .atcud = lookup.first(kAtcud),
        .qrData = firstFiscalValue(lookup, kQrData),
        .hash = firstFiscalValue(lookup, kHash),
        .uniqueId = lookup.first(kUniqueId),
        .companyName = lookup.first(kCompanyName),
        .companyAddress = lookup.first(kCompanyAddress),
        .companyVat = lookup.first(kCompanyVat),
        .companyPhone = lookup.first(kCompanyPhone),
        .companyHeader = lookup.first(kCompanyHeader),
        .customerName = lookup.first(kCustomerName).value_or(QString()),
        .customerVat = lookup.first(kCustomerVat).value_or(QString()),
        .observations = lookup.first(kObservations),
        .netAmount = lookup.first(kNetAmount),
        .taxAmount = firstAmount(lookup, kTaxAmount),
        .discounts = lookup.first(kDiscounts),
        .total = firstAmount(lookup, kTotal),
        .certificationText = lookup.first(kCertification),
        .atSubmissionText = lookup.first(kAtSubmission),
        .fields = std::move(fields),
    });
}

PosFieldMap PosFiscalParser::parseFields(const QString& reply) {
    PosFieldMap fields;
    FieldCollector::collect(reply.toUtf8(), 0, fields);
    return fields;
}

QString PosFiscalParser::customerNameFromFields(const PosFieldMap& fields) {
    return PosFieldLookup(fields).first(kCustomerName).value_or(QString());
}

QString PosFiscalParser::customerVatFromFields(const PosFieldMap& fields) {
    return PosFieldLookup(fields).first(kCustomerVat).value_or(QString());
}
