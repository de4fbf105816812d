/*
 * Builds the partial-close request and checks the server's answer to it. Building validates the
 * lines first, then writes the envelope from top to bottom into one string, partly by direct
 * appends and partly through a small element writer sharing that string. Reading the answer turns
 * it into a field list and looks up the status, the request's id and both tickets in turn,
 * throwing at the first that fails. The same id must be passed to both calls.
 */
#include "client/pos_partial_close_contract.h"

#include "client/pos_field_lookup.h"
#include "client/pos_fiscal_parser.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_text.h"
#include "settings/build_settings.h"

#include <QStringList>

#include <cmath>
#include <initializer_list>

namespace {

// Ends just inside the body; the elements nested there are opened by buildSoapEnvelope.
const QLatin1StringView kEnvelopeOpen(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
    "               xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
    "               xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
    "  <soap:Body>\n");
// Closes the xml, job and Mob elements that buildSoapEnvelope opens, so the two must change
// together.
const QLatin1StringView kEnvelopeClose(
    "        </xml>\n      </job>\n    </Mob>\n  </soap:Body>\n</soap:Envelope>\n");

// Writes the indented elements of the envelope, escaping every value.
class EnvelopeWriter {
  public:
    // Keeps a reference, so the string must outlive the writer, and text appended to it directly
    // lands between the writer's elements in call order.
    explicit EnvelopeWriter(QString& out) : m_out(out) {}

    // Only the value is escaped; the name must already be valid XML. An empty value still yields
    // an opening and a closing tag.
    void element(int depth, QStringView name, const QString& value) {
        indent(depth);
        m_out += u'<';
        m_out += name;
        m_out += u'>';
        m_out += xmlPrettyEscape(value);
        m_out += u"</";
        m_out += name;
        m_out += u">\n";
    }
    void open(int depth, QStringView name) {
        indent(depth);
        m_out += u'<';
        m_out += name;
        m_out += u">\n";
    }
    void close(int depth, QStringView name) {
        indent(depth);
        m_out += u"</";
        m_out += name;
        m_out += u">\n";
    }

  private:
    // Two spaces per level: depth 5 gives ten, one level inside the hand-written xml element at
    // eight.
    void indent(int depth) { m_out += QString(depth * 2, u' '); }

    QString& m_out;
};

// Credit and debit notes carry the reference of the document they correct.
bool isCorrectionNote(const QString& docType) {
    // Case and surrounding blanks are ignored, so " nc " counts as a correction note.
    const QString code = docType.trimmed().toUpper();
    return code == u"DB" || code == u"NC";
}

// Quantities go with three decimals: one that rounds to 0.000 would close nothing.
bool isSendableQuantity(double quantity) {
    // Infinity would pass the comparison, hence the finite test. 0.0004 scales to 0.4, rounds to 0
    // and is refused; 0.001 is the smallest step that can be sent.
    return std::isfinite(quantity) && std::round(quantity * 1000.0) > 0;
}

// One bad line rejects the whole request. The article reference is not checked.
void checkLines(const QList<PosPartialCloseLine>& lines) {
    if (lines.isEmpty()) {
        throw ArgumentError(QStringLiteral("POS.PartialClose exige pelo menos uma linha."),
                            QStringLiteral("lines"));
    }
    for (const PosPartialCloseLine& line : lines) {
        if (line.numeroLinha.trimmed().isEmpty() || line.numeroLinhaDocumento.trimmed().isEmpty() ||
            !isSendableQuantity(line.quantidadeEscolhida)) {
            throw ArgumentError(QStringLiteral("Cada linha parcial exige Numero_Linha, "
                                               "Numero_Linha_Documento e quantidade positiva."),
                                QStringLiteral("Numero_Linha_Documento"));
        }
    }
}

// The first field, in reply order, under any of the names once both are
// reduced to lower-case letters and digits, whose value is not blank.
QString fieldValue(const PosFieldMap& fields, std::initializer_list<QStringView> names) {
    // Reply order decides, not the order of the names: an earlier field under the last name wins
    // over a later one under the first. A blank field does not end the search, and the empty
    // result covers both missing and blank.
    QStringList wanted;
    for (const QStringView name : names) {
        wanted.append(PosFieldLookup::normalizedName(name));
    }
    for (const PosFieldMap::Field& field : fields) {
        if (!wanted.contains(PosFieldLookup::normalizedName(field.name))) {
            continue;
        }
        const QString value = field.value.trimmed();
        if (!value.isEmpty()) {
            return value;
        }
    }
    return {};
}

}  // namespace

QString PosPartialCloseContract::buildSoapEnvelope(const GlobalData& session, const QString& comId,
                                                   const Document& document) {
    // Runs before any text is written, so a refused document produces no partial envelope.
    checkLines(document.lines);

    QString out;
    // Only a size estimate to limit reallocations; a longer envelope still fits.
    out.reserve(1400 + document.lines.size() * 220 + document.parts.size() * 120);
    out += kEnvelopeOpen;
    out += u"    <Mob xmlns=\"";
    out += xmlPrettyEscape(BuildSettings::instance().serviceNamespaceUri);
    out += u"\">\n";
    EnvelopeWriter xml(out);
    xml.element(3, u"Session", session.sessao());
    xml.open(3, u"job");
    out += u"        <xml ComId=\"";
    out += xmlPrettyEscape(comId);
    out += u"\">\n";

    xml.element(5, u"Action", QStringLiteral("POS.PartialClose"));
    xml.element(5, u"Version", QStringLiteral("1.0"));
    // The ticket goes out twice, here and as Talao.
    xml.element(5, u"Query", document.ticket);
    xml.element(5, u"Empresa", session.empresa());
    xml.element(5, u"User", session.utilizador());
    xml.element(5, u"Table", document.table);
    xml.element(5, u"Talao", document.ticket);
    xml.element(5, u"Doc_Type", document.docType);
    xml.element(5, u"Serie", document.series);
    xml.element(5, u"Payment_Type", document.paymentType);
    xml.element(5, u"Amount", document.amount);
    xml.element(5, u"Contribuinte", document.vatNumber);
    // An absent name is sent as an empty element, not left out; the e-mail below works the same
    // way.
    xml.element(5, u"Nome", document.name.value_or(QString()));
    xml.element(5, u"Telefone", QString());
    xml.element(5, u"Email", document.email.value_or(QString()));
    if (isCorrectionNote(document.docType)) {
        xml.element(5, u"Serial", QString());
        xml.element(5, u"Number", QString());
        xml.element(5, u"Raison", QString());
    }

    xml.open(5, u"Linhas");
    for (const PosPartialCloseLine& line : document.lines) {
        xml.open(6, u"Linha");
        xml.element(7, u"Numero_Linha", line.numeroLinha);
        xml.element(7, u"Numero_Linha_Documento", line.numeroLinhaDocumento);
        xml.element(7, u"Reference", line.referencia);
        // QString::number writes a decimal point whatever the locale, so 1.5 goes out as "1.500".
        xml.element(7, u"Quantity", QString::number(line.quantidadeEscolhida, 'f', 3));
        xml.close(6, u"Linha");
    }
    xml.close(5, u"Linhas");

    // Without a split, the document's own type and amount form the single payment, so the list
    // sent has at least one entry. The label stays empty because it is not sent.
    const QList<PosInvoicePaymentPart> parts =
        document.parts.isEmpty()
            ? QList<PosInvoicePaymentPart>{{document.paymentType, QString(), document.amount}}
            : document.parts;
    xml.open(5, u"Pagamentos");
    for (const PosInvoicePaymentPart& part : parts) {
        xml.open(6, u"Pagamento");
        xml.element(7, u"Payment_Type", part.typeCode);
        // The part is const and replace edits in place, so it works on a copy: "12,50" goes out as
        // "12.50".
        xml.element(7, u"Amount", QString(part.amount).replace(u',', u'.'));
        xml.close(6, u"Pagamento");
    }
    xml.close(5, u"Pagamentos");

    out += kEnvelopeClose;
    return out;
}

PosPartialCloseAck PosPartialCloseContract::parseAck(const QString& reply, const QString& comId) {
    const QString trimmed = reply.trimmed();
    if (trimmed.isEmpty()) {
        throw FormatException(QStringLiteral("POS.PartialClose sem resposta."));
    }
    PosFieldMap fields;
    // Parser errors derived from std::exception are turned into FormatException, the type the
    // other checks here throw.
    try {
        fields = PosFiscalParser::parseFields(trimmed);
    } catch (const std::exception&) {
        throw FormatException(QStringLiteral("Resposta POS.PartialClose inválida."));
    }

    // Upper-casing lets "ok" pass; any other status is quoted in the error in upper case.
    const QString status = fieldValue(fields, {u"Status"}).toUpper();
    if (status.isEmpty()) {
        throw FormatException(QStringLiteral("POS.PartialClose sem Status=OK."));
    }
    if (status != u"OK") {
        throw FormatException(QStringLiteral("POS.PartialClose retornou ") + status + u'.');
    }
    // Ties the answer to its request. The comparison is exact and the reply's value is trimmed, so
    // an id with surrounding blanks would not match.
    if (fieldValue(fields, {u"ComId", u"CommandId"}) != comId) {
        throw FormatException(
            QStringLiteral("ComId da resposta POS.PartialClose não corresponde ao pedido."));
    }
    // The spellings with and without an underscore normalise to the same name, so two distinct
    // names are accepted here.
    const QString issued =
        fieldValue(fields, {u"Talao_Emitido", u"TalaoEmitido", u"Novo_Talao", u"NovoTalao"});
    if (issued.isEmpty()) {
        throw FormatException(QStringLiteral("Resposta POS.PartialClose sem Talao_Emitido."));
    }
    // The remaining ticket must be present, but its value is not returned.
    if (fieldValue(fields, {u"Talao_Restante", u"TalaoRestante"}).isEmpty()) {
        throw FormatException(QStringLiteral("Resposta POS.PartialClose sem Talao_Restante."));
    }
    return {issued, reply};
}
