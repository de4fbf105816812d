#include "support/back_office_actions.h"

#include "foundation/xml_text.h"
#include "foundation/xml_tree.h"
#include "support/back_office_partial_close.h"
#include "support/back_office_sales_contracts.h"
#include "support/back_office_world.h"
#include "support/test_back_office_server.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMap>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

using World = BackOfficeWorld;
using Fields = QList<std::pair<QString, QString>>;

const QString kAnonymousVat = QStringLiteral("999999990");

QString esc(const QString& value) {
    return xmlPrettyEscape(value);
}

QString now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Amounts as the client sends them (a point, sometimes a comma); 0 when unreadable.
double number(const QString& text) {
    bool ok = false;
    const double value = QString(text).remove(u' ').replace(u',', u'.').toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString money(double value) {
    return QString::number(value, 'f', 2);
}

QString element(const QString& name, const QString& escapedContent) {
    return QStringLiteral("<%1>%2</%1>").arg(name, escapedContent);
}

QString row(const Fields& fields) {
    QString content;
    for (const auto& [name, value] : fields) {
        content += element(name, esc(value));
    }
    return element(QStringLiteral("Table"), content);
}

QString dataSet(const QStringList& rows) {
    return QStringLiteral("<NewDataSet>") + rows.join(QString()) + QStringLiteral("</NewDataSet>");
}

// The operation's result holding the given elements, as the back office answers.
ScriptedReply answer(const RecordedRequest& request, const QString& result) {
    return ScriptedReply::text(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                       "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                       "<%1Response xmlns=\"http://tempuri.org/\"><%1Result>%2</%1Result>"
                       "</%1Response></soap:Body></soap:Envelope>")
            .arg(request.operation, result));
}

ScriptedReply rows(const RecordedRequest& request, const QStringList& rowList) {
    return answer(request, dataSet(rowList));
}

ScriptedReply accepted(const RecordedRequest& request, const Fields& extra = {}) {
    Fields fields = {{QStringLiteral("Status"), QStringLiteral("OK")}};
    fields.append(extra);
    return answer(request, row(fields));
}

// --- tickets and lines ---------------------------------------------------

World::Ticket* ticketByNumber(World& world, const QString& number) {
    for (World::Ticket& ticket : world.tickets) {
        if (ticket.number == number.trimmed()) {
            return &ticket;
        }
    }
    return nullptr;
}

World::Ticket* openTicketOf(World& world, const QString& table) {
    for (World::Ticket& ticket : world.tickets) {
        if (!ticket.closed && ticket.table == table) {
            return &ticket;
        }
    }
    return nullptr;
}

World::Ticket& openOrCreate(World& world, const QString& table) {
    if (World::Ticket* open = openTicketOf(world, table)) {
        return *open;
    }
    int last = 1000;
    for (const World::Ticket& ticket : world.tickets) {
        last = std::max(last, ticket.number.toInt());
    }
    world.tickets.append({QString::number(last + 1), table, false, now()});
    return world.tickets.last();
}

QList<World::Line*> linesOf(World& world, const QString& ticket) {
    QList<World::Line*> found;
    for (World::Line& line : world.lines) {
        if (line.ticket == ticket) {
            found.append(&line);
        }
    }
    return found;
}

const World::Product* productByReference(const World& world, const QString& reference) {
    for (const World::Product& product : world.products) {
        if (product.reference.compare(reference, Qt::CaseInsensitive) == 0) {
            return &product;
        }
    }
    return nullptr;
}

struct Amounts {
    double net = 0;
    double tax = 0;
    double total = 0;
};

// Prices include VAT, as on a Portuguese till.
Amounts amountsOf(const World::Line& line) {
    Amounts amounts;
    amounts.total = number(line.quantity) * number(line.unitPrice);
    amounts.net = amounts.total / (1.0 + number(line.taxRate) / 100.0);
    amounts.tax = amounts.total - amounts.net;
    return amounts;
}

Amounts amountsOf(World& world, const QString& ticket) {
    Amounts sum;
    for (const World::Line* line : linesOf(world, ticket)) {
        const Amounts amounts = amountsOf(*line);
        sum.net += amounts.net;
        sum.tax += amounts.tax;
        sum.total += amounts.total;
    }
    return sum;
}

QString lineRow(const World::Line& line) {
    const Amounts amounts = amountsOf(line);
    const QString number = QString::number(line.number);
    return row({{QStringLiteral("Talao"), line.ticket},
                {QStringLiteral("Numero_Linha"), number},
                {QStringLiteral("Numero_Linha_Documento"), number},
                {QStringLiteral("Referencia"), line.reference},
                {QStringLiteral("Descricao"), line.description},
                {QStringLiteral("Quantidade"), line.quantity},
                {QStringLiteral("Valor"), line.unitPrice},
                {QStringLiteral("Valor_Linha"), money(amounts.net)},
                {QStringLiteral("Valor_Imposto"), money(amounts.tax)},
                {QStringLiteral("Valor_Linha_Total"), money(amounts.total)},
                {QStringLiteral("Taxa_Imposto"), line.taxRate},
                {QStringLiteral("Flavours"), line.flavours}});
}

QStringList lineRows(World& world, const QString& ticket) {
    QStringList out;
    for (const World::Line* line : linesOf(world, ticket)) {
        out.append(lineRow(*line));
    }
    return out;
}

QString openTicketRow(World& world, const World::Ticket& ticket) {
    return row({{QStringLiteral("Talao"), ticket.number},
                {QStringLiteral("Mesa"), ticket.table},
                {QStringLiteral("Tipo_Documento"), world.documentType},
                {QStringLiteral("Data_Talao"), ticket.date},
                {QStringLiteral("Contribuinte"), ticket.vatNumber},
                {QStringLiteral("Total"), money(amountsOf(world, ticket.number).total)},
                {QStringLiteral("Anulado"), QStringLiteral("0")},
                {QStringLiteral("Fechado"), QStringLiteral("0")},
                {QStringLiteral("Estado"), QStringLiteral("A")}});
}

QString documentLabel(const World::Ticket& ticket) {
    return ticket.docType + u' ' + ticket.series + u'/' + ticket.documentNumber;
}

QString atcudOf(const World::Ticket& ticket) {
    return QStringLiteral("JJ%1T%2-%3").arg(ticket.docType, ticket.series, ticket.documentNumber);
}

QString hashOf(const World::Ticket& ticket) {
    return QString::fromLatin1(
        QCryptographicHash::hash((ticket.number + documentLabel(ticket)).toUtf8(),
                                 QCryptographicHash::Sha1)
            .toBase64()
            .left(4));
}

QString customerVat(const World::Ticket& ticket) {
    return ticket.vatNumber.isEmpty() ? kAnonymousVat : ticket.vatNumber;
}

// The fiscal QR text of a document, in the tax authority's field order.
QString qrOf(const World& world, const World::Ticket& ticket, const Amounts& amounts) {
    return QStringList{u"A:"_s + world.companyVat,
                       u"B:"_s + customerVat(ticket),
                       u"C:PT"_s,
                       u"D:"_s + ticket.docType,
                       u"E:N"_s,
                       u"F:"_s + QString(ticket.date).left(10).remove(u'-'),
                       u"G:"_s + documentLabel(ticket),
                       u"H:"_s + atcudOf(ticket),
                       u"I1:PT"_s,
                       u"I7:"_s + money(amounts.net),
                       u"I8:"_s + money(amounts.tax),
                       u"N:"_s + money(amounts.tax),
                       u"O:"_s + money(amounts.total),
                       u"Q:"_s + hashOf(ticket),
                       u"R:0000"_s}
        .join(u'*');
}

QString historyRow(World& world, const World::Ticket& ticket) {
    const Amounts amounts = amountsOf(world, ticket.number);
    return row({{QStringLiteral("Talao"), ticket.number},
                {QStringLiteral("Tipo_Documento"), ticket.docType},
                {QStringLiteral("Serie"), ticket.series},
                {QStringLiteral("Numero_Documento"), ticket.documentNumber},
                {QStringLiteral("Data_Talao"), ticket.date},
                {QStringLiteral("Valor_Liquido"), money(amounts.net)},
                {QStringLiteral("Valor_Impostos"), money(amounts.tax)},
                {QStringLiteral("Valor_Total"), money(amounts.total)},
                {QStringLiteral("Payment_Type"), ticket.paymentType},
                {QStringLiteral("Valor_Pago"), ticket.amount},
                {QStringLiteral("Nome"), ticket.customerName},
                {QStringLiteral("Contribuinte"), ticket.vatNumber},
                {QStringLiteral("Mesa"), ticket.table}});
}

// The issued document with its fiscal identity, then its lines; an open
// ticket has no fiscal identity yet.
QString fiscalRow(World& world, const World::Ticket& ticket) {
    const Amounts amounts = amountsOf(world, ticket.number);
    Fields fields = {
        {QStringLiteral("Talao"), ticket.number},
        {QStringLiteral("Documento"), ticket.number},
        {QStringLiteral("Tipo_Documento"), ticket.closed ? ticket.docType : world.documentType}};
    bool identified = ticket.closed;
    if (identified && world.fiscalReadsWithoutIdentity > 0) {
        --world.fiscalReadsWithoutIdentity;
        identified = false;
    }
    if (identified) {
        fields.append({{QStringLiteral("Serie"), ticket.series},
                       {QStringLiteral("Numero_Documento"), ticket.documentNumber},
                       {QStringLiteral("Data_Documento"), ticket.date},
                       {QStringLiteral("ATCUD"), atcudOf(ticket)},
                       {QStringLiteral("QRCode"), qrOf(world, ticket, amounts)},
                       {QStringLiteral("Hash"), hashOf(ticket)}});
    }
    fields.append({{QStringLiteral("Empresa_Nome"), world.companyName},
                   {QStringLiteral("NIF_Empresa"), world.companyVat},
                   {QStringLiteral("Morada"), QStringLiteral("Rua do Comércio, 1, Lisboa")},
                   {QStringLiteral("Nome"), ticket.customerName},
                   {QStringLiteral("Contribuinte"), ticket.vatNumber},
                   {QStringLiteral("Mesa"), ticket.table},
                   {QStringLiteral("Valor_Liquido"), money(amounts.net)},
                   {QStringLiteral("Valor_Impostos"), money(amounts.tax)}});
    if (!world.fiscalWithoutTotal) {
        fields.append({QStringLiteral("Valor_Total"), money(amounts.total)});
    }
    fields.append({{QStringLiteral("Payment_Type"), ticket.paymentType},
                   {QStringLiteral("Valor_Pago"), ticket.amount}});
    if (ticket.closed) {
        fields.append({{QStringLiteral("Cabecalho"), world.companyHeader},
                       {QStringLiteral("Certificacao"),
                        QStringLiteral("Processado por programa certificado n.º 0000/AT")},
                       {QStringLiteral("EnvioAT"),
                        QStringLiteral("Enviado para a AT às %1.").arg(ticket.date)}});
        if (world.uniqueIds) {
            fields.append({QStringLiteral("uNike"), documentLabel(ticket)});
        }
    }
    return row(fields);
}

// --- sales actions -------------------------------------------------------

QString tableOfQuery(const QString& query) {
    QString table = query.trimmed();
    if (table.startsWith(u'-')) {
        table.remove(0, 1);
    }
    return table;
}

ScriptedReply posGet(const RecordedRequest& request, World& world) {
    const QString version = request.version.trimmed();
    if (version == u"0.1" || version == u"0.3") {
        const bool all = request.query.trimmed() == u"%";
        const QString table = tableOfQuery(request.query);
        QStringList open;
        for (const World::Ticket& ticket : world.tickets) {
            if (!ticket.closed && (all || ticket.table == table)) {
                open.append(openTicketRow(world, ticket));
            }
        }
        return rows(request, open);
    }
    if (version == u"0.2") {
        QStringList documents;
        for (auto ticket = world.tickets.crbegin();
             ticket != world.tickets.crend() && documents.size() < 50; ++ticket) {
            if (ticket->closed) {
                documents.append(historyRow(world, *ticket));
            }
        }
        return rows(request, documents);
    }
    World::Ticket* ticket = ticketByNumber(world, request.query);
    if (version == u"1.0" || version == u"2.0") {
        if (!ticket) {
            return ScriptedReply::fault(
                QStringLiteral("Talão %1 inexistente.").arg(request.query.trimmed()));
        }
        QStringList out;
        if (version == u"1.0" || !world.fiscalWithoutLines) {
            out = lineRows(world, ticket->number);
        }
        if (version == u"2.0") {
            out.prepend(fiscalRow(world, *ticket));
        }
        return rows(request, out);
    }
    return ScriptedReply::fault(QStringLiteral("Versão %1 de POS.Get desconhecida.").arg(version));
}

ScriptedReply posTables(const RecordedRequest& request, World& world) {
    QStringList out;
    for (const World::Table& table : world.tables) {
        out.append(row(
            {{QStringLiteral("Mesa"), table.number}, {QStringLiteral("Descricao"), table.name}}));
    }
    return rows(request, out);
}

ScriptedReply posLines(const RecordedRequest& request, World& world) {
    const World::Ticket* open = openTicketOf(world, request.element(u"Table").trimmed());
    return rows(request, open ? lineRows(world, open->number) : QStringList());
}

ScriptedReply posConfig(const RecordedRequest& request, World& world) {
    return rows(request, {row({{QStringLiteral("Tipo_Documento"), world.documentType},
                               {QStringLiteral("Descricao"), world.companyName},
                               {QStringLiteral("Contribuinte"), world.companyVat}})});
}

ScriptedReply posInsert(const RecordedRequest& request, World& world) {
    const QString command = request.element(u"Command").trimmed().toUpper();
    const QString table = request.element(u"Table").trimmed();
    const QString reference = request.element(u"Reference").trimmed();
    const int quantity = request.element(u"Quantity").trimmed().toInt();
    if (command == u"R") {
        if (const World::Ticket* open = openTicketOf(world, table)) {
            world.lines.removeIf(
                [&](const World::Line& line) { return line.ticket == open->number; });
            return accepted(request, {{QStringLiteral("Talao"), open->number}});
        }
        return accepted(request);
    }
    if (reference.isEmpty() || quantity <= 0) {
        return ScriptedReply::fault(QStringLiteral("Linha sem artigo ou sem quantidade."));
    }
    if (command == u"I") {
        World::Ticket& ticket = openOrCreate(world, table);
        const World::Product* product = productByReference(world, reference);
        const double given = number(request.element(u"Price"));
        const double price = given > 0 ? given : (product ? number(product->price) : 0.0);
        const double discount = std::clamp(number(request.element(u"Discount")), 0.0, 100.0);
        int last = 0;
        for (const World::Line* line : linesOf(world, ticket.number)) {
            last = std::max(last, line->number);
        }
        world.lines.append({ticket.number, last + 1, reference,
                            product ? product->description : reference, QString::number(quantity),
                            money(price * (1.0 - discount / 100.0)),
                            product ? product->taxRate : QStringLiteral("23")});
        return accepted(request, {{QStringLiteral("Talao"), ticket.number}});
    }
    if (command == u"E") {
        const World::Ticket* open = openTicketOf(world, table);
        const QList<World::Line*> lines =
            open ? linesOf(world, open->number) : QList<World::Line*>();
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            if ((*line)->reference.compare(reference, Qt::CaseInsensitive) != 0) {
                continue;
            }
            const double left = number((*line)->quantity) - quantity;
            const QString ticket = open->number;
            if (left > 0) {
                (*line)->quantity = QString::number(left);
            } else {
                const int lineNumber = (*line)->number;
                world.lines.removeIf([&](const World::Line& candidate) {
                    return candidate.ticket == ticket && candidate.number == lineNumber;
                });
            }
            return accepted(request, {{QStringLiteral("Talao"), ticket}});
        }
        return ScriptedReply::fault(
            QStringLiteral("O artigo %1 não está no talão.").arg(reference));
    }
    return ScriptedReply::fault(QStringLiteral("Comando de linha %1 desconhecido.").arg(command));
}

ScriptedReply posVat(const RecordedRequest& request, World& world) {
    World::Ticket& ticket = openOrCreate(world, request.element(u"Table").trimmed());
    ticket.vatNumber = request.element(u"VatNumber").trimmed();
    return accepted(request, {{QStringLiteral("Talao"), ticket.number}});
}

World::Ticket* openTicketByNumber(World& world, const QString& number) {
    World::Ticket* ticket = ticketByNumber(world, number);
    return ticket && !ticket->closed ? ticket : nullptr;
}

ScriptedReply paymentClear(const RecordedRequest& request, World& world) {
    World::Ticket* ticket = openTicketByNumber(world, request.element(u"Talao"));
    if (!ticket) {
        return ScriptedReply::fault(QStringLiteral("Talão inexistente ou já fechado."));
    }
    ticket->payments.clear();
    return accepted(request, {{QStringLiteral("Talao"), ticket->number}});
}

ScriptedReply paymentAdd(const RecordedRequest& request, World& world) {
    World::Ticket* ticket = openTicketByNumber(world, request.element(u"Talao"));
    if (!ticket) {
        return ScriptedReply::fault(QStringLiteral("Talão inexistente ou já fechado."));
    }
    ticket->payments.append({request.element(u"Payment_Type").trimmed(),
                             request.element(u"Method").trimmed(),
                             request.element(u"Amount").trimmed()});
    return accepted(request, {{QStringLiteral("Talao"), ticket->number}});
}

ScriptedReply posClose(const RecordedRequest& request, World& world) {
    World::Ticket* ticket = openTicketByNumber(world, request.query);
    if (!ticket) {
        return ScriptedReply::fault(QStringLiteral("Talão inexistente ou já fechado."));
    }
    if (linesOf(world, ticket->number).isEmpty()) {
        return ScriptedReply::fault(QStringLiteral("O talão não tem linhas."));
    }
    const QString docType = request.element(u"Doc_Type").trimmed().toUpper();
    const QString series = request.element(u"Serie").trimmed();
    if (docType.isEmpty() || series.isEmpty()) {
        return ScriptedReply::fault(QStringLiteral("erro_talao_serie_nula"));
    }
    int issued = 0;
    for (const World::Ticket& other : world.tickets) {
        issued += other.closed && other.docType == docType && other.series == series ? 1 : 0;
    }
    ticket->closed = !world.closeKeepsTicketOpen;
    ticket->date = now();
    ticket->docType = docType;
    ticket->series = series;
    ticket->documentNumber = QString::number(issued + 1);
    if (const QString vat = request.element(u"Contribuinte").trimmed(); !vat.isEmpty()) {
        ticket->vatNumber = vat;
    }
    ticket->customerName = request.element(u"Nome").trimmed();
    ticket->email = request.element(u"Email").trimmed();
    ticket->paymentType = request.element(u"Payment_Type").trimmed();
    ticket->amount = request.element(u"Amount").trimmed();
    return accepted(request, {{QStringLiteral("Talao"), ticket->number},
                              {QStringLiteral("Documento"), ticket->number},
                              {QStringLiteral("Tipo_Documento"), ticket->docType},
                              {QStringLiteral("Serie"), ticket->series},
                              {QStringLiteral("Numero_Documento"), ticket->documentNumber}});
}

ScriptedReply posIva(const RecordedRequest& request, World& world) {
    const World::Ticket* ticket = ticketByNumber(world, request.query);
    if (!ticket) {
        return ScriptedReply::fault(
            QStringLiteral("Talão %1 inexistente.").arg(request.query.trimmed()));
    }
    QMap<double, Amounts> byRate;
    for (const World::Line* line : linesOf(world, ticket->number)) {
        const Amounts amounts = amountsOf(*line);
        Amounts& sum = byRate[number(line->taxRate)];
        sum.net += amounts.net;
        sum.tax += amounts.tax;
    }
    QStringList out;
    for (auto rate = byRate.cbegin(); rate != byRate.cend(); ++rate) {
        out.append(
            row({{QStringLiteral("Impostos"), QStringLiteral("IVA")},
                 {QStringLiteral("Incidencia"), money(rate->net)},
                 {QStringLiteral("Taxa"), QString::number(rate.key())},
                 {QStringLiteral("Lei"), rate.key() == 0 ? QStringLiteral("M07") : QString()},
                 {QStringLiteral("Valor"), money(rate->tax)}}));
    }
    return rows(request, out);
}

// The four sales reports, summed over the issued documents.
ScriptedReply posReport(const RecordedRequest& request, World& world) {
    const QString report = request.query.trimmed();
    QMap<QString, Fields> groups;
    QMap<QString, double> totals;
    QMap<QString, double> quantities;
    const auto add = [&](const QString& key, const Fields& fields, double total, double quantity) {
        if (!groups.contains(key)) {
            groups.insert(key, fields);
        }
        totals[key] += total;
        quantities[key] += quantity;
    };
    for (const World::Ticket& ticket : world.tickets) {
        if (!ticket.closed) {
            continue;
        }
        const Fields type = {{QStringLiteral("Descricao_Tipo_Documento"), ticket.docType}};
        if (report == u"2") {
            const QString payment =
                ticket.payments.isEmpty() ? ticket.paymentType : ticket.payments.first().type;
            add(ticket.docType + u'|' + payment,
                type + Fields{{QStringLiteral("Tipo_Pagamento"), payment}},
                amountsOf(world, ticket.number).total, 0);
            continue;
        }
        for (const World::Line* line : linesOf(world, ticket.number)) {
            const double total = amountsOf(*line).total;
            if (report == u"3") {
                const World::Product* product = productByReference(world, line->reference);
                const QString family = product ? product->family : QString();
                add(ticket.docType + u'|' + family,
                    type + Fields{{QStringLiteral("Categoria"), family}}, total, 0);
            } else if (report == u"4") {
                add(line->reference,
                    {{QStringLiteral("Descricao_Produto"), line->description},
                     {QStringLiteral("Referencia"), line->reference}},
                    total, number(line->quantity));
            } else {
                add(ticket.docType, type, total, 0);
            }
        }
    }
    QStringList out;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        Fields fields;
        if (report == u"4") {
            fields.append({QStringLiteral("Qtd"), QString::number(quantities[group.key()])});
        }
        fields.append(group.value());
        fields.append({QStringLiteral("Total"), money(totals[group.key()])});
        out.append(row(fields));
    }
    return rows(request, out);
}

QString priceFor(const World& world, const QString& entity, const World::Product& product) {
    for (const World::CustomerPrice& own : world.customerPrices) {
        if (own.entity == entity && own.reference == product.reference) {
            return own.price;
        }
    }
    return product.price;
}

bool keptBy(const World::Product& product, const QString& company) {
    return product.company.isEmpty() || product.company == company;
}

// The rows as the server's FOR XML result: one document whose text is cut
// into consecutive pieces, each the text of its own element.
QString inPieces(const QStringList& rowList, int pieceSize) {
    const QString document = dataSet(rowList);
    QString pieces;
    for (qsizetype at = 0; at < document.size(); at += pieceSize) {
        pieces += element(u"XML_F52E2B61-18A1-11d1-B105-00805F49916B"_s,
                          esc(document.mid(at, pieceSize)));
    }
    return pieces;
}

ScriptedReply readProduct(const RecordedRequest& request, World& world) {
    const QString text = request.query.trimmed();
    const QString entity = request.element(u"Entity").trimmed();
    const QString company = request.element(u"Empresa").trimmed();
    QStringList out;
    for (const World::Product& product : world.products) {
        if (!keptBy(product, company)) {
            continue;
        }
        if (!text.isEmpty() && !product.reference.contains(text, Qt::CaseInsensitive) &&
            !product.description.contains(text, Qt::CaseInsensitive) &&
            (product.barcode.isEmpty() || product.barcode != text)) {
            continue;
        }
        out.append(row(
            {{QStringLiteral("Referencia"), product.reference},
             {QStringLiteral("Descricao"), product.description},
             {QStringLiteral("Preco_Venda"), priceFor(world, entity, product)},
             {QStringLiteral("Unidade"), product.unit},
             {QStringLiteral("Stock"), product.stock ? QStringLiteral("1") : QStringLiteral("0")},
             {QStringLiteral("Servico"),
              product.service ? QStringLiteral("1") : QStringLiteral("0")},
             {QStringLiteral("Existencias"), product.quantity}}));
    }
    if (world.productPieceSize > 0) {
        return answer(request, inPieces(out, world.productPieceSize));
    }
    return rows(request, out);
}

// --- the register --------------------------------------------------------

void setField(World::Entity& entity, const QString& name, const QString& value) {
    for (auto& field : entity.fields) {
        if (field.first == name) {
            field.second = value;
            return;
        }
    }
    entity.fields.append({name, value});
}

QString entityRow(const World::Entity& entity) {
    Fields fields = {{QStringLiteral("Entidade"), entity.code},
                     {QStringLiteral("Nome"), entity.name},
                     {QStringLiteral("Contribuinte"), entity.vatNumber},
                     {QStringLiteral("Tipo_Entidade"), entity.kind}};
    fields.append(entity.fields);
    return row(fields);
}

bool matches(const World::Entity& entity, const QString& text) {
    return text.isEmpty() || entity.code == text ||
           entity.name.contains(text, Qt::CaseInsensitive) ||
           entity.vatNumber.contains(text, Qt::CaseInsensitive);
}

QStringList entitySearch(World& world, const QString& text, const QString& kind) {
    QStringList out;
    for (const World::Entity& entity : world.entities) {
        if ((kind.isEmpty() || entity.kind == kind) && matches(entity, text.trimmed()) &&
            out.size() < 50) {
            out.append(entityRow(entity));
        }
    }
    return out;
}

World::Entity* entityByCode(World& world, const QString& code) {
    for (World::Entity& entity : world.entities) {
        if (entity.code == code.trimmed()) {
            return &entity;
        }
    }
    return nullptr;
}

QString nextEntityCode(const World& world) {
    int last = 0;
    for (const World::Entity& entity : world.entities) {
        last = std::max(last, entity.code.toInt());
    }
    return QString::number(last + 1);
}

ScriptedReply readEntity(const RecordedRequest& request, World& world) {
    if (request.version.trimmed() == u"1.0") {
        const World::Entity* entity = entityByCode(world, request.query);
        return rows(request, entity ? QStringList{entityRow(*entity)} : QStringList());
    }
    return rows(request, entitySearch(world, request.query, QStringLiteral("C")));
}

ScriptedReply readSupplier(const RecordedRequest& request, World& world) {
    return rows(request, entitySearch(world, request.query, QStringLiteral("F")));
}

ScriptedReply readAddress(const RecordedRequest& request, World& world) {
    const QString entity = request.element(u"Entity").trimmed();
    QStringList out;
    for (const World::Address& address : world.addresses) {
        if (address.entity == entity) {
            out.append(row({{QStringLiteral("Codigo_Morada"), address.code},
                            {QStringLiteral("Morada"), address.text}}));
        }
    }
    return rows(request, out);
}

QStringList lookupRows(const QList<World::Lookup>& list, const QString& codeName,
                       const std::optional<QString>& parent = std::nullopt) {
    QStringList out;
    for (const World::Lookup& entry : list) {
        if (!parent || entry.parent.compare(*parent, Qt::CaseInsensitive) == 0) {
            out.append(row({{codeName, entry.code}, {QStringLiteral("Descricao"), entry.name}}));
        }
    }
    return out;
}

ScriptedReply readCountry(const RecordedRequest& request, World& world) {
    return rows(request, lookupRows(world.countries, QStringLiteral("Pais")));
}

ScriptedReply readActivity(const RecordedRequest& request, World& world) {
    return rows(request, lookupRows(world.activities, QStringLiteral("Actividade")));
}

ScriptedReply readState(const RecordedRequest& request, World& world) {
    return rows(request,
                lookupRows(world.states, QStringLiteral("Estado"), request.query.trimmed()));
}

ScriptedReply readCity(const RecordedRequest& request, World& world) {
    return rows(request, lookupRows(world.cities, QStringLiteral("Cidade"),
                                    request.element(u"State").trimmed()));
}

// The Mob customer form's elements under the register's own names.
const QList<std::pair<QString, QString>>& customerFormNames() {
    static const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("Alias"), QStringLiteral("Alias")},
        {QStringLiteral("Country"), QStringLiteral("Pais")},
        {QStringLiteral("Activity"), QStringLiteral("Actividade")},
        {QStringLiteral("Address"), QStringLiteral("Morada1")},
        {QStringLiteral("Number"), QStringLiteral("Numero")},
        {QStringLiteral("District"), QStringLiteral("Localidade")},
        {QStringLiteral("State"), QStringLiteral("Estado")},
        {QStringLiteral("City"), QStringLiteral("Municipio")},
        {QStringLiteral("ZipCode"), QStringLiteral("Codigo_Postal")},
        {QStringLiteral("Zip"), QStringLiteral("Descricao_Postal")},
        {QStringLiteral("Contact"), QStringLiteral("Nome_Contacto")},
        {QStringLiteral("Phone"), QStringLiteral("Telefone")},
        {QStringLiteral("Mobile"), QStringLiteral("Telemovel")},
        {QStringLiteral("Email"), QStringLiteral("E_Mail")},
        {QStringLiteral("Note"), QStringLiteral("Observacoes")},
        {QStringLiteral("Inscricao_Estadual"), QStringLiteral("Inscricao_Estadual")},
        {QStringLiteral("Inscricao_Municipal"), QStringLiteral("Inscricao_Municipal")},
        {QStringLiteral("Color"), QStringLiteral("Cor")},
    };
    return names;
}

ScriptedReply saveEntity(const RecordedRequest& request, World& world) {
    const QString name = request.element(u"Name").trimmed();
    if (name.isEmpty()) {
        return ScriptedReply::fault(QStringLiteral("O cliente precisa de um nome."));
    }
    const QString code = request.query.trimmed();
    World::Entity* entity = code == u"0" ? nullptr : entityByCode(world, code);
    if (!entity) {
        if (code != u"0") {
            return ScriptedReply::fault(QStringLiteral("Entidade %1 inexistente.").arg(code));
        }
        world.entities.append({nextEntityCode(world), name, QString()});
        ++world.executions.entitiesCreated;
        entity = &world.entities.last();
        // The shop's server keeps a new customer's own address as its first delivery address.
        const QStringList parts = {request.element(u"Address").trimmed(),
                                   request.element(u"Number").trimmed(),
                                   request.element(u"District").trimmed()};
        QStringList given;
        for (const QString& part : parts) {
            if (!part.isEmpty()) {
                given.append(part);
            }
        }
        world.addresses.append({entity->code, QStringLiteral("1"), given.join(u", ")});
    }
    entity->name = name;
    entity->vatNumber = request.element(u"VatNumber").trimmed();
    for (const auto& [element, field] : customerFormNames()) {
        setField(*entity, field, request.element(element).trimmed());
    }
    return answer(request, dataSet({row({{QStringLiteral("Entidade"), entity->code},
                                         {QStringLiteral("Status"), QStringLiteral("OK")}})}));
}

// --- stock, orders and mail ------------------------------------------------

ScriptedReply saveStock(const RecordedRequest& request, World& world) {
    const QString mode = request.query.trimmed();
    if (mode != u"Stock" && mode != u"Entrance") {
        return ScriptedReply::fault(
            QStringLiteral("Movimento de stock %1 desconhecido.").arg(mode));
    }
    const QString reference = request.element(u"Product").trimmed();
    const QString company = request.element(u"Empresa").trimmed();
    World::Product* product = nullptr;
    for (World::Product& candidate : world.products) {
        if (keptBy(candidate, company) &&
            candidate.reference.compare(reference, Qt::CaseInsensitive) == 0) {
            product = &candidate;
        }
    }
    if (!product) {
        return ScriptedReply::fault(QStringLiteral("Artigo %1 inexistente.").arg(reference));
    }
    const QString quantity = request.element(u"Qty").trimmed();
    ++world.executions.stockBookings;
    world.stockMoves.append({mode, request.element(u"Entity").trimmed(), product->reference,
                             quantity, request.element(u"GrossQty").trimmed(),
                             request.element(u"Type").trimmed(), company});
    const double counted = number(quantity);
    product->quantity =
        QString::number(mode == u"Stock" ? counted : number(product->quantity) + counted);
    return accepted(request, {{QStringLiteral("Referencia"), product->reference},
                              {QStringLiteral("Existencias"), product->quantity}});
}

ScriptedReply saveRequest(const RecordedRequest& request, World& world) {
    const QString entity = request.element(u"Entity").trimmed();
    const QString address = request.element(u"Address").trimmed();
    const QString product = request.element(u"Product").trimmed();
    if (!entityByCode(world, entity) || address.isEmpty() || product.isEmpty()) {
        return ScriptedReply::fault(
            QStringLiteral("Linha de encomenda sem cliente, morada ou artigo."));
    }
    ++world.executions.orderLines;
    world.orderLines.append({entity, address, product, request.element(u"Qty").trimmed(),
                             request.element(u"Price").trimmed(),
                             request.element(u"Type").trimmed(),
                             request.element(u"Discount").trimmed()});
    return accepted(request);
}

ScriptedReply closeRequest(const RecordedRequest& request, World& world) {
    const QString entity = request.element(u"Entity").trimmed();
    const QString address = request.element(u"Address").trimmed();
    int orders = 0;
    for (const World::OrderLine& line : world.orderLines) {
        orders = std::max(orders, line.order.toInt());
    }
    const QString order = QString::number(orders + 1);
    double total = 0;
    int closed = 0;
    for (World::OrderLine& line : world.orderLines) {
        if (line.order.isEmpty() && line.entity == entity && line.address == address) {
            line.order = order;
            total += number(line.quantity) * number(line.price) *
                     (1.0 - std::clamp(number(line.discount), 0.0, 100.0) / 100.0);
            ++closed;
        }
    }
    if (closed == 0) {
        return ScriptedReply::fault(QStringLiteral("A encomenda não tem linhas."));
    }
    ++world.executions.orders;
    return rows(request, {row({{QStringLiteral("Tipo_Documento"), QStringLiteral("ENC")},
                               {QStringLiteral("Documento"), order},
                               {QStringLiteral("Total"), money(total)}})});
}

ScriptedReply documentEmailPayload(const RecordedRequest& request, World& world) {
    const World::Ticket* ticket = ticketByNumber(world, request.element(u"Document"));
    if (!ticket || !ticket->closed) {
        return answer(request, QStringLiteral("<Erro>Documento inexistente.</Erro>"));
    }
    const QString label = documentLabel(*ticket);
    const QString document =
        QStringLiteral(
            "<Documento><Tipo>%1</Tipo><Serie>%2</Serie><Numero>%3</Numero>"
            "<Total>%4</Total></Documento>")
            .arg(esc(ticket->docType), esc(ticket->series), esc(ticket->documentNumber),
                 money(amountsOf(world, ticket->number).total));
    return rows(request, {row({{QStringLiteral("SmtpHost"), world.mail.host},
                               {QStringLiteral("SmtpPort"), world.mail.port},
                               {QStringLiteral("SmtpUser"), world.mail.user},
                               {QStringLiteral("SmtpPassword"), world.mail.password},
                               {QStringLiteral("FromEmail"), world.mail.fromEmail},
                               {QStringLiteral("SmtpSecure"), world.mail.secure},
                               {QStringLiteral("SmtpSecurity"), world.mail.security},
                               {QStringLiteral("DocumentXml"), document},
                               {QStringLiteral("DocumentType"), ticket->docType},
                               {QStringLiteral("DocumentSeries"), ticket->series},
                               {QStringLiteral("DocumentNumber"), ticket->documentNumber},
                               {QStringLiteral("DocumentLabel"), label},
                               {QStringLiteral("CompanyName"), world.companyName}})});
}

ScriptedReply emailCandidates(const RecordedRequest& request, World& world) {
    const QString vat = request.element(u"VatNumber").trimmed();
    QStringList emails;
    for (const World::Ticket& ticket : world.tickets) {
        if (!vat.isEmpty() && ticket.vatNumber == vat && !ticket.email.isEmpty() &&
            !emails.contains(ticket.email, Qt::CaseInsensitive)) {
            emails.append(ticket.email);
        }
    }
    QStringList out;
    for (const QString& email : emails) {
        out.append(row({{QStringLiteral("Contribuinte"), vat}, {QStringLiteral("Email"), email}}));
    }
    return rows(request, out);
}

// --- the register over SX ------------------------------------------------

ScriptedReply sxEntities(const RecordedRequest& request, World& world) {
    return rows(request, entitySearch(world, request.query, QString()));
}

ScriptedReply sxEntity(const RecordedRequest& request, World& world) {
    const World::Entity* entity = entityByCode(world, request.query);
    return rows(request, entity ? QStringList{entityRow(*entity)} : QStringList());
}

ScriptedReply sxCountries(const RecordedRequest& request, World& world) {
    return rows(request, lookupRows(world.countries, QStringLiteral("Pais")));
}

ScriptedReply sxActivities(const RecordedRequest& request, World& world) {
    return rows(request, lookupRows(world.activities, QStringLiteral("Actividade")));
}

ScriptedReply sxStates(const RecordedRequest& request, World& world) {
    return rows(request,
                lookupRows(world.states, QStringLiteral("Estado"), request.query.trimmed()));
}

ScriptedReply sxCities(const RecordedRequest& request, World& world) {
    const QString state = request.query.section(u'|', 1).trimmed();
    return rows(request, lookupRows(world.cities, QStringLiteral("Municipio"), state));
}

// The EntidadeFicha children of a save, in order; nothing when it has none.
Fields entityRecord(const RecordedRequest& request) {
    Fields record;
    try {
        const XmlDocument document = XmlDocument::parseUtf8(request.body);
        document.forEachElement([&record](XmlElement element) {
            if (element.localNameView() != "EntidadeFicha") {
                return WalkStep::Descend;
            }
            element.forEachChild([&record](XmlElement field) {
                record.append({field.localName(), field.innerText().trimmed()});
            });
            return WalkStep::SkipChildren;
        });
    } catch (const XmlParseError&) {
        return {};
    }
    return record;
}

QString recordValue(const Fields& record, std::initializer_list<QStringView> names) {
    for (const QStringView name : names) {
        for (const auto& [key, value] : record) {
            if (key == name && !value.isEmpty()) {
                return value;
            }
        }
    }
    return {};
}

void applyRecord(World::Entity& entity, const Fields& record) {
    if (const QString name = recordValue(record, {u"Nome", u"Name"}); !name.isEmpty()) {
        entity.name = name;
    }
    if (const QString vat = recordValue(record, {u"Contribuinte", u"VatNumber", u"NIF"});
        !vat.isEmpty()) {
        entity.vatNumber = vat;
    }
    if (const QString kind = recordValue(record, {u"Tipo_Entidade"}); !kind.isEmpty()) {
        entity.kind = kind;
    }
    static const QStringList kOwn = {
        QStringLiteral("Entidade"),  QStringLiteral("Codigo"), QStringLiteral("Entity"),
        QStringLiteral("Nome"),      QStringLiteral("Name"),   QStringLiteral("Contribuinte"),
        QStringLiteral("VatNumber"), QStringLiteral("NIF"),    QStringLiteral("Tipo_Entidade"),
        QStringLiteral("Type"),
    };
    for (const auto& [key, value] : record) {
        if (!kOwn.contains(key)) {
            setField(entity, key, value);
        }
    }
}

ScriptedReply sxCreate(const RecordedRequest& request, World& world) {
    const Fields record = entityRecord(request);
    if (recordValue(record, {u"Nome", u"Name"}).isEmpty()) {
        return ScriptedReply::fault(QStringLiteral("A entidade precisa de um nome."));
    }
    QString code = recordValue(record, {u"Entidade", u"Codigo", u"Entity"});
    if (code.isEmpty() || entityByCode(world, code)) {
        code = nextEntityCode(world);
    }
    world.entities.append({code, QString(), QString()});
    ++world.executions.entitiesCreated;
    applyRecord(world.entities.last(), record);
    return rows(request, {row({{QStringLiteral("Entidade"), code}})});
}

ScriptedReply sxChange(const RecordedRequest& request, World& world) {
    World::Entity* entity = entityByCode(world, request.query);
    if (!entity) {
        return ScriptedReply::fault(
            QStringLiteral("Entidade %1 inexistente.").arg(request.query.trimmed()));
    }
    applyRecord(*entity, entityRecord(request));
    return rows(request, {row({{QStringLiteral("Entidade"), entity->code}})});
}

// A change carried out once per request identifier, as a server that keeps
// them: the repeat of one it has answered gets that answer again, and the
// world is left as it is.
TestBackOfficeServer::ActionHandler oncePerComId(TestBackOfficeServer::ActionHandler handler) {
    return [handler](const RecordedRequest& request, World& world) {
        const QString comId = request.comId.trimmed();
        if (comId.isEmpty()) {
            return handler(request, world);
        }
        for (World::ChangeAnswer& answered : world.changeAnswers) {
            if (answered.comId == comId) {
                ++answered.received;
                return ScriptedReply::bytes(answered.reply, "text/xml; charset=utf-8",
                                            answered.status);
            }
        }
        ScriptedReply reply = handler(request, world);
        world.changeAnswers.append({comId, reply.body, reply.status});
        return reply;
    };
}

}  // namespace

void BackOfficeActions::install(TestBackOfficeServer& server) {
    const QList<std::pair<QString, TestBackOfficeServer::ActionHandler>> handlers = {
        {QStringLiteral("Mob:POS.Get"), posGet},
        {QStringLiteral("Mob:POS.Tables"), posTables},
        {QStringLiteral("Mob:POS.Lines"), posLines},
        {QStringLiteral("Mob:POS.Config"), posConfig},
        {QStringLiteral("Mob:POS.Insert"), posInsert},
        {QStringLiteral("Mob:Pos.Vat"), posVat},
        {QStringLiteral("Mob:POS.Payment.Clear"), paymentClear},
        {QStringLiteral("Mob:POS.Payment.Add"), paymentAdd},
        {QStringLiteral("Mob:POS.Close"), posClose},
        {QStringLiteral("Mob:Pos.IVA"), posIva},
        {QStringLiteral("Mob:Pos.Report"), posReport},
        {QStringLiteral("Mob:POS.ReadProduct"), readProduct},
        {QStringLiteral("Mob:ReadEntity"), readEntity},
        {QStringLiteral("Mob:ReadSupplier"), readSupplier},
        {QStringLiteral("Mob:ReadAddress"), readAddress},
        {QStringLiteral("Mob:ReadCountry"), readCountry},
        {QStringLiteral("Mob:ReadActivity"), readActivity},
        {QStringLiteral("Mob:ReadState"), readState},
        {QStringLiteral("Mob:ReadCity"), readCity},
        {QStringLiteral("Mob:SaveEntity"), oncePerComId(saveEntity)},
        {QStringLiteral("Mob:SaveStock"), oncePerComId(saveStock)},
        {QStringLiteral("Mob:SaveRequest"), oncePerComId(saveRequest)},
        {QStringLiteral("Mob:CloseRequest"), oncePerComId(closeRequest)},
        {QStringLiteral("Mob:ReadDocumentEmailPayload"), documentEmailPayload},
        {QStringLiteral("Mob:POS.Email.Candidates"), emailCandidates},
        {QStringLiteral("SX:Soap_Sx.Ver_Entidades"), sxEntities},
        {QStringLiteral("SX:Soap_Sx.Ver_Entidade_Completa_a_0"), sxEntity},
        {QStringLiteral("SX:Soap_Sx.Ver_Paises"), sxCountries},
        {QStringLiteral("SX:Soap_Sx.Ver_Actividades"), sxActivities},
        {QStringLiteral("SX:Soap_Sx.Ver_Estados"), sxStates},
        {QStringLiteral("SX:Soap_Sx.Ver_Municipios"), sxCities},
        {QStringLiteral("SX:Soap_Sx.Criar_Entidade"), oncePerComId(sxCreate)},
        {QStringLiteral("SX:Soap_Sx.Alterar_Entidade"), oncePerComId(sxChange)},
    };
    for (const auto& [route, handler] : handlers) {
        server.setHandler(route, handler);
    }
    BackOfficePartialClose::install(server);
    BackOfficeSalesContracts::install(server);
}

QString BackOfficeActions::sellAsAnotherTerminal(BackOfficeWorld& world, const QString& table,
                                                 BackOfficeWorld::Line line) {
    World::Ticket& ticket = openOrCreate(world, table);
    line.ticket = ticket.number;
    if (line.number == 0) {
        for (const World::Line* sold : linesOf(world, ticket.number)) {
            line.number = std::max(line.number, sold->number);
        }
        ++line.number;
    }
    world.lines.append(std::move(line));
    return ticket.number;
}

void BackOfficeActions::openSampleShop(TestBackOfficeServer& server) {
    install(server);
    seedSampleShop(server.world());
}

void BackOfficeActions::seedSampleShop(BackOfficeWorld& world) {
    world.tables = {{QStringLiteral("1"), QStringLiteral("Mesa 1")},
                    {QStringLiteral("2"), QStringLiteral("Mesa 2")},
                    {QStringLiteral("3"), QStringLiteral("Esplanada")}};
    world.products = {
        {QStringLiteral("CAFE"),
         QStringLiteral("Café"),
         QStringLiteral("0.80"),
         QStringLiteral("Un"),
         QStringLiteral("Bebidas"),
         true,
         false,
         QStringLiteral("0"),
         QStringLiteral("23"),
         {},
         QStringLiteral("5601234567890")},
        {QStringLiteral("AGUA"),
         QStringLiteral("Água 50cl"),
         QStringLiteral("1.00"),
         QStringLiteral("Un"),
         QStringLiteral("Bebidas"),
         true,
         false,
         QStringLiteral("48"),
         QStringLiteral("13"),
         {},
         QStringLiteral("5601111222334")},
        {QStringLiteral("TOSTA"), QStringLiteral("Tosta mista"), QStringLiteral("3.50"),
         QStringLiteral("Un"), QStringLiteral("Cozinha"), false},
        {QStringLiteral("ENTREGA"), QStringLiteral("Taxa de entrega"), QStringLiteral("2.00"),
         QStringLiteral("Un"), QStringLiteral("Serviços"), false, true},
    };
    world.entities = {
        {QStringLiteral("0"), QStringLiteral("Consumidor final"), kAnonymousVat},
        {QStringLiteral("1"),
         QStringLiteral("Silva & Filhos, Lda"),
         QStringLiteral("501234567"),
         QStringLiteral("C"),
         {{QStringLiteral("Pais"), QStringLiteral("PT")},
          {QStringLiteral("Morada1"), QStringLiteral("Rua Augusta, 10")},
          {QStringLiteral("Localidade"), QStringLiteral("Lisboa")},
          {QStringLiteral("Codigo_Postal"), QStringLiteral("1100-053")},
          {QStringLiteral("E_Mail"), QStringLiteral("compras@silva.example.com")}}},
        {QStringLiteral("2"),
         QStringLiteral("Distribuidora Norte"),
         QStringLiteral("502345678"),
         QStringLiteral("F"),
         {{QStringLiteral("Pais"), QStringLiteral("PT")}}},
    };
    world.addresses = {
        {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Rua Augusta, 10, Lisboa")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Avenida da Liberdade, 5")},
    };
    world.countries = {{QStringLiteral("PT"), QStringLiteral("Portugal")},
                       {QStringLiteral("ES"), QStringLiteral("Espanha")}};
    world.activities = {{QStringLiteral("00"), QStringLiteral("Geral")},
                        {QStringLiteral("56"), QStringLiteral("Restauração")}};
    world.states = {{QStringLiteral("11"), QStringLiteral("Lisboa"), QStringLiteral("PT")},
                    {QStringLiteral("13"), QStringLiteral("Porto"), QStringLiteral("PT")}};
    world.cities = {{QStringLiteral("1106"), QStringLiteral("Lisboa"), QStringLiteral("11")},
                    {QStringLiteral("1312"), QStringLiteral("Porto"), QStringLiteral("13")}};
}
