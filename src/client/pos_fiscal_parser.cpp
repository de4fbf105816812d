/*
 * Reads a reply's XML into the fiscal data of one document and into its article lines.
 * FieldCollector walks the reply and the documents carried as text inside it, gathering into
 * CollectedFields one value per element name; takeFields turns these into a PosFieldMap, and
 * PosFieldLookup picks each result from that by its list of names. The collected fields are views
 * into texts held by the collector, which it shares with the map so that they outlive it. The
 * lines take a separate path, through readPosSoapRows with one lookup per row.
 */
#include "client/pos_fiscal_parser.h"

#include "client/field_name_index.h"
#include "client/pos_field_lookup.h"
#include "client/pos_money.h"
#include "client/pos_row_table.h"
#include "client/pos_soap_rows.h"
#include "client/seen_texts.h"
#include "client/soap_payload.h"
#include "client/walk_depth.h"

#include <exception>
#include <forward_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// Levels 0 to 2 are read.
constexpr int kDeepestLevel = 2;

// The order within each list is a priority among exact names: a reply with both No and InvoiceNo
// gives InvoiceNo, wherever they stand. Only when no listed name is there exactly with a value
// does the position in the reply decide.
const PosFieldNames kNumber = {
    u"Numero_Documento", u"NumeroDocumento", u"Num_Documento", u"NumDocumento",
    u"DocumentNumber",   u"InvoiceNo",       u"InvoiceNumber", u"No"};
const PosFieldNames kDocumentId = {u"Documento",  u"Documento_Id", u"DocumentoID",
                                   u"DocumentId", u"ID_Documento", u"IdDocumento"};
const PosFieldNames kDocumentType = {u"Tipo_Documento", u"TipoDocumento", u"Doc_Type",
                                     u"DocumentType"};
const PosFieldNames kSeries = {u"Serie", u"Series"};
const PosFieldNames kDate = {u"Data_Documento", u"DataDocumento", u"Data_Talao",
                             u"Data",           u"Date",          u"IssueDate"};
const PosFieldNames kAtcud = {u"ATCUD",        u"Atcud",       u"CodigoATCUD",
                              u"Codigo_ATCUD", u"ATCUDCodigo", u"ATCUD_Codigo"};
const PosFieldNames kQrData = {u"QRCode", u"QR_Code", u"QrCode", u"QR", u"CodigoQR", u"QrData"};
const PosFieldNames kHash = {u"Hash",      u"HASH",  u"Assinatura",
                             u"Signature", u"Chave", u"ChaveDocumento"};
const PosFieldNames kUniqueId = {u"uNike", u"UNike", u"Unique", u"UniqueId"};
const PosFieldNames kCompanyName = {u"Empresa_Nome",  u"Nome_Empresa", u"Nome_Emitente",
                                    u"Emitente_Nome", u"Empresa",      u"CompanyName",
                                    u"NomeComercial"};
const PosFieldNames kCompanyAddress = {u"Morada", u"Empresa_Morada", u"Morada_Empresa", u"Endereco",
                                       u"Address"};
const PosFieldNames kCompanyVat = {u"NIF_Empresa",          u"Nif_Empresa", u"Empresa_NIF",
                                   u"Contribuinte_Empresa", u"NIF",         u"CompanyVat"};
const PosFieldNames kCompanyPhone = {u"Telefone", u"Empresa_Telefone", u"Telefone_Empresa",
                                     u"Phone"};
// The spelling with ç needs its own entry, as normalising drops that letter and gives cabealho.
// Spellings that differ only in case, dots or underscores share one normalised form and matter
// only for the exact search.
const PosFieldNames kCompanyHeader = {u"Cabecalho",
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
const PosFieldNames kCustomerName = {
    u"Nome",        u"xNome",        u"XNome",         u"X_Nome",       u"Nome_Cliente",
    u"NomeCliente", u"Cliente_Nome", u"Nome_Entidade", u"NomeEntidade", u"Entidade_Nome",
    u"Nome_Talao",  u"NomeTalao",    u"Cliente",       u"CustomerName"};
const PosFieldNames kCustomerVat = {
    u"Contribuinte", u"Contribuinte_Cliente", u"Cliente_Contribuinte",
    u"NIF_Cliente",  u"Nif_Cliente",          u"NIF",
    u"Nif",          u"CustomerVat"};
const PosFieldNames kObservations = {u"Obs", u"Observacao", u"Observacoes"};
const PosFieldNames kNetAmount = {u"Valor_Liquido", u"Valor_Incidencia", u"Subtotal",
                                  u"Valor_Subtotal"};
const PosFieldNames kTaxAmount = {u"Valor_Impostos", u"Valor_Imposto", u"Impostos", u"IVA"};
const PosFieldNames kDiscounts = {u"Valor_Descontos", u"Valor_Desconto", u"Descontos"};
const PosFieldNames kTotal = {u"Valor_Total", u"Total", u"TotalDocumento"};
const PosFieldNames kCertification = {u"Certificacao", u"Texto_Certificacao", u"Processado"};
const PosFieldNames kAtSubmission = {u"EnvioAT", u"EnviadoAT", u"DataEnvioAT", u"ComunicacaoAT"};

// A line row's fields, under the names the ticket reads use. The rate comes
// before Iva, which some rows use for the line's tax amount.
const PosFieldNames kLineNumber = {u"Numero_Linha", u"Numero_Linha_Talao", u"Linha"};
const PosFieldNames kDocumentLineNumber = {u"Numero_Linha_Documento"};
const PosFieldNames kReference = {u"Referencia"};
const PosFieldNames kDescription = {u"Descricao"};
const PosFieldNames kQuantity = {u"Quantidade"};
const PosFieldNames kUnitValue = {u"Valor"};
const PosFieldNames kLineTotal = {u"Valor_Linha_Total"};
const PosFieldNames kTaxRate = {u"Taxa_Imposto", u"Percentagem_Imposto", u"Iva"};
const PosFieldNames kFlavours = {u"Flavours", u"Flavour", u"Flavor"};
const PosFieldNames kLaw = {u"Lei"};

// Blank, 0, 0,00 or ATCUD:0: a placeholder the server writes where it has no value yet.
bool isZeroLikeText(QStringView text) {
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

// Most texts are settled by their characters alone: one with an ASCII
// character that no placeholder or number holds, or a number without an
// exponent that has a digit other than 0. None when the full test must tell.
template <typename Text>
std::optional<bool> zeroLikeByCharacters(const Text& text) {
    bool nonZeroDigit = false;
    bool exponent = false;
    bool beyondAscii = false;
    for (const auto c : text) {
        // char may be signed; without the cast, bytes from 0x80 up would be negative and miss the
        // test below.
        const auto code = static_cast<std::make_unsigned_t<decltype(c)>>(c);
        if (code >= 0x80) {
            // Such a character may be a space that QString trims, such as a no-break space, so
            // only the decoded text can tell.
            beyondAscii = true;
        } else if (code >= '1' && code <= '9') {
            nonZeroDigit = true;
        } else if (code == 'e' || code == 'E') {
            exponent = true;
        } else if (std::string_view("0.,+-:ATCUDatcud \t\n\v\f\r").find(char(code)) ==
                   std::string_view::npos) {
            return false;
        }
    }
    // The exponent matters because 0e5 has a 5 in it and is still zero, while 0,05 is settled here
    // as real.
    if (nonZeroDigit && !exponent && !beyondAscii) {
        return false;
    }
    return std::nullopt;
}

bool isZeroLike(std::string_view text) {
    if (const std::optional<bool> settled = zeroLikeByCharacters(text)) {
        return *settled;
    }
    return isZeroLikeText(utf8ToQString(text));
}

// Local names and trimmed texts of leaf elements, as UTF-8 that points into
// the documents read, in the order each name was first seen.
class CollectedFields {
  public:
    // Room for the fields of a typical document without regrowing.
    CollectedFields() {
        constexpr size_t kTypical = 64;
        m_fields.reserve(kTypical);
        m_hashes.reserve(kTypical);
        m_zeroLike.reserve(kTypical);
        m_index.reserve(kTypical);
    }

    // The first real value of a name wins; a later real value replaces only a zero.
    void store(std::string_view name, std::string_view value) {
        store(name, value, FieldNameIndex::hash(name));
    }

    // Every field of `other`, stored in its order.
    void storeAll(const CollectedFields& other) {
        for (size_t i = 0; i < other.m_fields.size(); ++i) {
            store(other.m_fields[i].name, other.m_fields[i].value, other.m_hashes[i]);
        }
    }

    bool isEmpty() const { return m_fields.empty(); }
    void clear() {
        m_fields.clear();
        m_hashes.clear();
        m_zeroLike.clear();
        m_index.clear();
    }

    const std::vector<PosRowTable::Field>& fields() const { return m_fields; }
    // FieldNameIndex::hash of each field's name.
    const std::vector<size_t>& hashes() const { return m_hashes; }

  private:
    // Names are compared exactly, so Total and TOTAL are separate fields here. With Total met as
    // 0,00, then 12,50, then 13,00, the first is stored untested, the second replaces it because
    // it is zero-like, and the third is ignored. The field keeps the place where its name was
    // first seen.
    void store(std::string_view name, std::string_view value, size_t hash) {
        const qsizetype at = m_index.find(
            hash, [&](qsizetype position) { return m_fields[size_t(position)].name == name; });
        if (at == FieldNameIndex::kNone) {
            m_index.insert(hash, qsizetype(m_fields.size()));
            m_fields.push_back({name, value});
            m_hashes.push_back(hash);
            m_zeroLike.push_back(-1);
            return;
        }
        // Whether the stored value is zero-like, worked out once.
        signed char& zeroLike = m_zeroLike[size_t(at)];
        if (zeroLike < 0) {
            zeroLike = isZeroLike(m_fields[size_t(at)].value) ? 1 : 0;
        }
        if (zeroLike == 1 && !isZeroLike(value)) {
            m_fields[size_t(at)].value = value;
            zeroLike = 0;
        }
    }

    std::vector<PosRowTable::Field> m_fields;
    std::vector<size_t> m_hashes;
    // By field: 1 for a zero-like value, 0 for another, -1 while not known.
    std::vector<signed char> m_zeroLike;
    FieldNameIndex m_index;
};

// The documents and texts the collected fields point into.
struct CollectedTexts {
    // Held by pointer so that a document stays where it is when nested reading adds others and the
    // vector grows; read keeps a reference to its own meanwhile.
    std::vector<std::unique_ptr<const XmlDocument>> documents;
    // List nodes do not move, so views into these strings stay valid as more are added, even for
    // short strings that hold their characters inside the object.
    std::forward_list<std::string> texts;
};

class FieldCollector {
  public:
    FieldCollector() : m_texts(std::make_shared<CollectedTexts>()) {}

    // Raises the XML parser's error for the text itself; nested texts that do
    // not read are skipped.
    void collect(QByteArray text, int level, CollectedFields& fields) {
        if (level > kDeepestLevel || SoapPayload::trimmed(SoapPayload::view(text)).empty()) {
            return;
        }
        read(XmlDocument::parseUtf8(std::move(text), XmlDocument::BlankText::KeepInLeaves), level,
             fields);
    }

    PosFieldMap takeFields(const CollectedFields& fields) {
        // The table is given m_texts as well, so the map's views stay valid after the collector is
        // gone. CollectedFields holds each name once, which the map relies on.
        PosRowTable table(m_texts, 0);
        table.addDistinctRow(fields.fields());
        return table.takeRows().constFirst();
    }

  private:
    void read(XmlDocument parsed, int level, CollectedFields& fields) {
        const XmlDocument& document =
            *m_texts->documents.emplace_back(std::make_unique<XmlDocument>(std::move(parsed)));
        // The wrappers around a carried document all share its text: read it once.
        SeenTexts seen;
        std::string scratch;
        // A leaf's text is read here: the walk need not step into it.
        WalkDepth depths;
        SoapPayload::forEachElement(document, [&](XmlElement element) {
            const std::optional<std::string_view> leaf = SoapPayload::textIfLeaf(element, scratch);
            const size_t depth = depths.enter(element, leaf.has_value());
            if (!leaf) {
                // An only child's text is its parent's, dealt with already.
                if (element.isSoleChild() || !SoapPayload::innerTextStartsWith(element, '<')) {
                    return WalkStep::Descend;
                }
                const std::optional<std::string_view> inPlace =
                    SoapPayload::innerTextInPlace(element);
                readIfDocument(
                    SoapPayload::trimmed(inPlace ? *inPlace : keep(element.innerTextUtf8())), level,
                    seen, fields);
                return WalkStep::Descend;
            }
            std::string_view value = SoapPayload::trimmed(*leaf);
            // A blank leaf stores nothing, so it cannot take the place of a later value of the
            // same name.
            if (value.empty()) {
                WalkDepth::checkLeaf(element, depth);
                return WalkStep::SkipChildren;
            }
            // A text built in scratch would be lost when a later leaf reuses it, so it is copied
            // to a lasting place; other values already point into the document.
            if (SoapPayload::isInScratch(value, scratch)) {
                value = keep(std::string(value));
            }
            const std::string_view name = element.localNameView();
            if (!name.empty()) {
                fields.store(name, value);
            }
            // The raw text has been stored under the element's name; here its content is read too.
            // Suppose R holds only Data, whose text is a document with Total 5: the visit to R
            // reads that document and stores Total, and Data, as a sole child, then only stores
            // its text.
            if (value.starts_with('<') && !element.isSoleChild()) {
                readIfDocument(value, level, seen, fields);
            }
            WalkDepth::checkLeaf(element, depth);
            return WalkStep::SkipChildren;
        });
    }

    void readIfDocument(std::string_view nested, int level, SeenTexts& seen,
                        CollectedFields& fields) {
        // The cheap tests come first, so only texts that may be documents are recorded as seen. A
        // text met before in the same document is not read again.
        if (nested.starts_with('<') && nested.find('>') != std::string_view::npos &&
            seen.insert(nested)) {
            collectNested(nested, level + 1, fields);
        }
    }

    void collectNested(std::string_view text, int level, CollectedFields& fields) {
        // The reply is level 0, so documents carried inside a level 2 document arrive here as
        // level 3 and are left unread; a leaf holding one is still stored as a plain field.
        if (level > kDeepestLevel) {
            return;
        }
        std::optional<XmlDocument> document =
            XmlDocument::tryParseUtf8(QByteArray(text.data(), qsizetype(text.size())));
        if (!document) {
            return;
        }
        // Stored into fields that hold nothing yet, they come out the same
        // as when stored one by one: read straight into them.
        if (fields.isEmpty()) {
            try {
                read(std::move(*document), level, fields);
            } catch (const XmlParseError&) {
                // read may have stored some fields before the error; there were none before it, so
                // clearing undoes exactly its work.
                fields.clear();
            }
            return;
        }
        // With fields present, a separate collection keeps a document that fails halfway from
        // leaving part of its fields among them.
        CollectedFields found;
        try {
            read(std::move(*document), level, found);
        } catch (const XmlParseError&) {
            return;
        }
        fields.storeAll(found);
    }

    std::string_view keep(std::string text) {
        return m_texts->texts.emplace_front(std::move(text));
    }

    std::shared_ptr<CollectedTexts> m_texts;
};

// A placeholder is passed over in favour of another name: with QRCode as 0 and QrData filled,
// QrData wins. If there are only placeholders the result is none, where lookup.first would have
// given the 0.
std::optional<QString> firstFiscalValue(const PosFieldLookup& lookup, const PosFieldNames& names) {
    const std::optional<std::string_view> value =
        lookup.firstAccepted(names, [](std::string_view text) { return !isZeroLike(text); });
    if (!value) {
        return std::nullopt;
    }
    return utf8ToQString(*value).trimmed();
}

// With Valor_Total at 0,00 and Total at 12,50, the first search gives 12,50. If no amount is above
// zero, the second takes the first value there is, so a reported 0,00 stays apart from a missing
// field, and a negative amount comes through when it is first.
std::optional<QString> firstAmount(const PosFieldLookup& lookup, const PosFieldNames& names) {
    std::optional<std::string_view> value = lookup.firstAccepted(
        names, [](std::string_view text) { return PosMoney::parseMoney(utf8ToQString(text)) > 0; });
    if (!value) {
        value = lookup.firstAccepted(names, [](std::string_view) { return true; });
    }
    if (!value) {
        return std::nullopt;
    }
    return utf8ToQString(*value).trimmed();
}

std::optional<QDateTime> parseDate(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    // The ISO format wants a T between date and time, so a space there is replaced. A text in
    // another layout gives none rather than an error.
    const QString iso = text->trimmed().replace(QLatin1Char(' '), QLatin1Char('T'));
    QDateTime date = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

}  // namespace

PosFiscalData PosFiscalParser::parse(const QString& reply) {
    FieldCollector collector;
    CollectedFields collected;
    collector.collect(reply.toUtf8(), 0, collected);
    PosFieldMap fields = collector.takeFields(collected);
    // The map was made from the collected fields in their order, so the hashes line up with it.
    // The lookup holds its own copy of the map, sharing the texts, which is why fields can be
    // moved out below while the lookup exists.
    const PosFieldLookup lookup(fields, collected.hashes());
    // qrData and hash skip placeholders, and the amounts read with firstAmount prefer a positive
    // value. The rest take the first non-blank text, so atcud may hold ATCUD:0, which
    // hasFiscalIdentity does not count.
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

// Each row gets a lookup of its own, whose copy of the map shares the row's texts. first gives
// trimmed, non-blank texts or none, so the emptiness tests below also cover blank fields. A row is
// kept when it has a quantity and either a reference or a description.
QList<LinhaPos> PosFiscalParser::lines(const QString& reply) {
    QList<LinhaPos> lines;
    for (const PosFieldMap& row : readPosSoapRows(reply)) {
        const PosFieldLookup fields(row);
        const auto text = [&fields](const PosFieldNames& names, const QString& none = {}) {
            return fields.first(names).value_or(none);
        };
        LinhaPos line{.numeroLinha = text(kLineNumber),
                      .numeroLinhaDocumento = text(kDocumentLineNumber),
                      .referencia = text(kReference),
                      .descricao = text(kDescription),
                      .quantidade = text(kQuantity),
                      .valor = text(kUnitValue, QStringLiteral("0")),
                      .valorLinhaTotal = text(kLineTotal, QStringLiteral("0")),
                      .percentagemImposto = text(kTaxRate),
                      .flavours = text(kFlavours),
                      .lei = text(kLaw)};
        // The document's own row names no article.
        if ((line.referencia.isEmpty() && line.descricao.isEmpty()) || line.quantidade.isEmpty()) {
            continue;
        }
        lines.append(std::move(line));
    }
    return lines;
}

PosIssuedDocument PosFiscalParser::issuedDocument(const QString& reply) {
    // The fiscal data is read outside the try block, so its errors reach the caller, while a
    // failure in the lines costs only the lines and leaves an empty list.
    PosIssuedDocument document{.fiscal = parse(reply), .lines = {}};
    try {
        document.lines = lines(reply);
    } catch (const std::exception&) {
        document.lines.clear();
    }
    return document;
}

// Gives the same fields that parse puts into its result, without looking any up;
// customerNameFromFields and customerVatFromFields can then read from them.
PosFieldMap PosFiscalParser::parseFields(const QString& reply) {
    FieldCollector collector;
    CollectedFields fields;
    collector.collect(reply.toUtf8(), 0, fields);
    return collector.takeFields(fields);
}

QString PosFiscalParser::customerNameFromFields(const PosFieldMap& fields) {
    return PosFieldLookup(fields).first(kCustomerName).value_or(QString());
}

QString PosFiscalParser::customerVatFromFields(const PosFieldMap& fields) {
    return PosFieldLookup(fields).first(kCustomerVat).value_or(QString());
}
