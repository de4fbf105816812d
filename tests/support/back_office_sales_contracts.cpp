/*
 * Answers four sales routes from the test world: the family layout and the catalogue are built
 * afresh from the products, while the entry and command contracts may change the world and
 * remember their replies. A contract request passes the same gates in order: matching identifiers,
 * a search for an earlier reply, a usable table number, then the operation. Entry lines wait per
 * table until a commit moves them to that table's open ticket, which a command registration may
 * also have opened. Both contracts share one list of replies keyed by RequestId, so an identifier
 * used on one is recognised on the other.
 */
#include "support/back_office_sales_contracts.h"

#include "foundation/xml_text.h"
#include "support/back_office_world.h"

#include <QDateTime>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

using World = BackOfficeWorld;
using Handler = TestBackOfficeServer::ActionHandler;

QString esc(const QString& value) {
    return xmlPrettyEscape(value);
}

// The value is escaped, so nested markup must be joined by hand and not passed through here. Both
// places are filled in one pass, which keeps a "%1" inside a value as it is.
QString element(const QString& name, const QString& value) {
    return QStringLiteral("<%1>%2</%1>").arg(name, esc(value));
}

QString money(double value) {
    return QString::number(value, 'f', 2);
}

// Reads "2,50" and "2.50" alike as 2.5; text that does not parse gives 0.
double amount(const QString& text) {
    return QString(text).trimmed().replace(u',', u'.').toDouble();
}

// A table or command number as the server keeps it; empty when unusable.
QString canonicalTable(const QString& text) {
    // Leading zeros go, so "007" and "7" name the same table. Signs, letters and inner spaces give
    // an empty result, and the limit of six characters, zeros included, keeps toInt() within
    // range.
    const QString trimmed = text.trimmed();
    bool digits = !trimmed.isEmpty() && trimmed.size() <= 6;
    for (const QChar c : trimmed) {
        digits = digits && c >= u'0' && c <= u'9';
    }
    return digits ? QString::number(trimmed.toInt()) : QString();
}

// --- the catalogue -------------------------------------------------------

// The families in the order the products first name them, coded 1, 2, ...
QStringList familiesOf(const World& world) {
    QStringList families;
    for (const World::Product& product : world.products) {
        if (!product.family.isEmpty() && !families.contains(product.family)) {
            families.append(product.family);
        }
    }
    return families;
}

// A family that is not in the list has index -1 and so gets code "0"; this is what products
// without a family show in the catalogue.
QString familyCode(const QStringList& families, const QString& family) {
    return QString::number(families.indexOf(family) + 1);
}

// Families are the outer loop and products the inner one, so products keep the world's order
// within their family. A product without a family does not appear here, though the catalogue still
// lists it.
ScriptedReply layout(const RecordedRequest&, World& world) {
    const QStringList families = familiesOf(world);
    QString xml = QStringLiteral("<Familias>");
    for (const QString& family : families) {
        xml += QStringLiteral("<Codigo_Familia Codigo=\"%1\" Descricao=\"%2\">")
                   .arg(familyCode(families, family), esc(family));
        for (const World::Product& product : world.products) {
            if (product.family == family) {
                xml += QStringLiteral("<Produto Codigo_Produto=\"%1\" Descricao_Produto=\"%2\"/>")
                           .arg(esc(product.reference), esc(product.description));
            }
        }
        xml += QStringLiteral("</Codigo_Familia>");
    }
    xml += QStringLiteral("</Familias>");
    return ScriptedReply::result(QStringLiteral("Mob"), xml);
}

// Every product, or those of one family code.
ScriptedReply catalogue(const RecordedRequest& request, World& world) {
    const QStringList families = familiesOf(world);
    const QString category = request.element(u"Category").trimmed();
    QString rows;
    for (const World::Product& product : world.products) {
        const QString code = familyCode(families, product.family);
        // Category is compared as text with the computed code, so "2" selects the second family
        // and "02" selects nothing. An unknown code gives an empty data set, not a fault.
        if (!category.isEmpty() && category != code) {
            continue;
        }
        rows += QStringLiteral("<Table>") +
                element(QStringLiteral("Referencia"), product.reference) +
                element(QStringLiteral("Descricao"), product.description) +
                element(QStringLiteral("Preco"), product.price) +
                element(QStringLiteral("Familia"), code) +
                element(QStringLiteral("Imagem"), product.image) + QStringLiteral("</Table>");
    }
    return ScriptedReply::result(QStringLiteral("Mob"), QStringLiteral("<NewDataSet>") + rows +
                                                            QStringLiteral("</NewDataSet>"));
}

// --- what both contracts share -------------------------------------------

// The RequestId of a contract request, which must repeat its ComId.
QString requestIdOf(const RecordedRequest& request) {
    // Empty stands for both a missing identifier and one that differs from the ComId, so the
    // callers refuse the two cases with a single test.
    const QString requestId = request.element(u"RequestId").trimmed();
    return requestId == request.comId.trimmed() ? requestId : QString();
}

// Gives a pointer into the world's list so that again() can count the repeat on the stored answer.
// It must be used before another answer is appended, which may move the elements.
World::ContractAnswer* answeredBefore(World& world, const QString& requestId) {
    for (World::ContractAnswer& answer : world.contractAnswers) {
        if (answer.requestId == requestId) {
            return &answer;
        }
    }
    return nullptr;
}

// Sends the stored bytes again without building the reply anew, so a repeat matches the first
// answer even when the world has changed since.
ScriptedReply again(World::ContractAnswer& answer) {
    ++answer.received;
    return ScriptedReply::bytes(answer.reply, "text/xml; charset=utf-8");
}

// Successful answers pass through here and faults do not, so a refused request can be sent again
// with the same identifier and is then judged afresh.
ScriptedReply remembered(World& world, const QString& requestId, const QString& payload) {
    ScriptedReply reply = ScriptedReply::result(QStringLiteral("Mob"), payload);
    world.contractAnswers.append({requestId, reply.body});
    return reply;
}

// Finds the table's open ticket or appends one, numbered after the highest ticket, closed ones
// included; in a world without tickets that is 1001. The reference points into world.tickets and
// holds until that list changes, so the callers copy the number at once.
World::Ticket& openTicketFor(World& world, const QString& table) {
    for (World::Ticket& ticket : world.tickets) {
        if (!ticket.closed && ticket.table == table) {
            return ticket;
        }
    }
    int last = 1000;
    for (const World::Ticket& ticket : world.tickets) {
        last = std::max(last, ticket.number.toInt());
    }
    world.tickets.append({QString::number(last + 1), table, false,
                          QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss")});
    return world.tickets.last();
}

// --- the temporary entry -------------------------------------------------

QList<World::EntryLine> entryOf(const World& world, const QString& table) {
    // Returns copies, so a list taken before a commit still holds the lines after the world's own
    // have been removed.
    QList<World::EntryLine> lines;
    for (const World::EntryLine& line : world.entryLines) {
        if (line.table == table) {
            lines.append(line);
        }
    }
    return lines;
}

// The total is worked out from the stored unit price: 3 at "2.50" gives "7.50". The tax rate is a
// fixed 23 for any article, and the last two elements are sent empty.
QString entryLine(const World::EntryLine& line) {
    const QString number = QString::number(line.number);
    return QStringLiteral("<Line>") + element(QStringLiteral("Numero_Linha"), number) +
           element(QStringLiteral("Numero_Linha_Documento"), number) +
           element(QStringLiteral("Referencia"), line.reference) +
           element(QStringLiteral("Descricao"), line.description) +
           element(QStringLiteral("Quantidade"), QString::number(line.quantity)) +
           element(QStringLiteral("Valor"), line.unitPrice) +
           element(QStringLiteral("Valor_Linha_Total"),
                   money(line.quantity * amount(line.unitPrice))) +
           element(QStringLiteral("Percentagem_Imposto"), QStringLiteral("23")) +
           element(QStringLiteral("Flavours"), QString()) +
           element(QStringLiteral("Lei"), QString()) + QStringLiteral("</Line>");
}

// Applies one line change; the refusal's text when it cannot be applied.
QString changeEntry(const RecordedRequest& request, World& world, const QString& table) {
    const QString command = request.element(u"Command").trimmed();
    const QString reference = request.element(u"Reference").trimmed();
    // The fraction is cut off, so "2,9" counts as 2, and "0,5" becomes 0 and is refused below for
    // the commands that need a quantity.
    const int quantity = int(amount(request.element(u"Quantity")));
    // R empties the table's entry. It is handled before the article check because it needs neither
    // a reference nor a quantity.
    if (command == u"R") {
        world.entryLines.removeIf(
            [&](const World::EntryLine& line) { return line.table == table; });
        return {};
    }
    if (reference.isEmpty() || quantity < 1) {
        return QStringLiteral("Linha sem artigo ou sem quantidade.");
    }
    if (command == u"E") {
        // Searches from the end, so the latest line with the article is reduced first. One line is
        // touched per request: with lines of 3 and then 1, taking 2 removes the second and leaves
        // the first at 3.
        for (qsizetype i = world.entryLines.size() - 1; i >= 0; --i) {
            World::EntryLine& line = world.entryLines[i];
            if (line.table == table &&
                line.reference.compare(reference, Qt::CaseInsensitive) == 0) {
                line.quantity -= quantity;
                if (line.quantity <= 0) {
                    world.entryLines.removeAt(i);
                }
                return {};
            }
        }
        return QStringLiteral("O artigo %1 não está na entrada.").arg(reference);
    }
    if (command != u"I") {
        return QStringLiteral("Alteração de linha desconhecida: %1.").arg(command);
    }
    // An article that is not among the products is still accepted, with its reference as the
    // description and the price from the request.
    QString description = reference;
    double price = amount(request.element(u"Price"));
    for (const World::Product& product : world.products) {
        if (product.reference.compare(reference, Qt::CaseInsensitive) == 0) {
            description = product.description;
            // A price above 0 in the request wins over the product's own. With 0 or none sent, a
            // product priced "1,20" is stored as "1.20".
            price = price > 0 ? price : amount(product.price);
        }
    }
    int last = 0;
    for (const World::EntryLine& line : entryOf(world, table)) {
        last = std::max(last, line.number);
    }
    world.entryLines.append({table, last + 1, reference, description, quantity, money(price),
                             request.element(u"Position")});
    return {};
}

// The entry's lines go to the table's open ticket; the entry is then empty.
void commitEntry(World& world, const QString& table, const QList<World::EntryLine>& lines) {
    // Returning here keeps the commit of an empty entry from opening a ticket with no lines.
    if (lines.isEmpty()) {
        return;
    }
    const QString ticket = openTicketFor(world, table).number;
    // Numbering goes on from the ticket's highest line, so two entry lines added to a ticket that
    // ends at 4 become 5 and 6 and do not clash with lines already sold.
    int last = 0;
    for (const World::Line& line : world.lines) {
        if (line.ticket == ticket) {
            last = std::max(last, line.number);
        }
    }
    for (const World::EntryLine& line : lines) {
        world.lines.append({ticket, ++last, line.reference, line.description,
                            QString::number(line.quantity), line.unitPrice});
    }
    world.entryLines.removeIf([&](const World::EntryLine& line) { return line.table == table; });
}

ScriptedReply entry(const RecordedRequest& request, World& world) {
    const QString requestId = requestIdOf(request);
    if (requestId.isEmpty()) {
        return ScriptedReply::fault(QStringLiteral("O RequestId tem de repetir o ComId."));
    }
    // The search comes before the table and operation are looked at. Without it, a repeated Insert
    // would add its line twice. A repeated Read also gets the old listing, so a fresh view needs a
    // new RequestId.
    if (World::ContractAnswer* earlier = answeredBefore(world, requestId)) {
        return again(*earlier);
    }
    const QString table = canonicalTable(request.element(u"Table"));
    if (table.isEmpty()) {
        return ScriptedReply::fault(QStringLiteral("Mesa ou comanda inválida."));
    }
    const QString operation = request.query.trimmed();
    QList<World::EntryLine> listed;
    // Insert covers the three line commands, removal and clearing included, and answers with the
    // entry as it stands after the change.
    if (operation == u"Insert") {
        if (const QString refusal = changeEntry(request, world, table); !refusal.isEmpty()) {
            return ScriptedReply::fault(refusal);
        }
        listed = entryOf(world, table);
    } else if (operation == u"Read") {
        listed = entryOf(world, table);
    } else if (operation == u"Commit") {
        // The lines are read before commitEntry clears them, so the reply can still list what went
        // to the ticket.
        listed = entryOf(world, table);
        commitEntry(world, table, listed);
    } else {
        return ScriptedReply::fault(QStringLiteral("Operação POS.Entry desconhecida."));
    }
    QString lines;
    for (const World::EntryLine& line : listed) {
        lines += entryLine(line);
    }
    return remembered(world, requestId,
                      QStringLiteral("<PosEntry>") +
                          element(QStringLiteral("Entry_Contract"), QStringLiteral("1")) +
                          element(QStringLiteral("Status"), QStringLiteral("OK")) +
                          element(QStringLiteral("ComId"), request.comId) +
                          element(QStringLiteral("Entry_Operation"), operation) +
                          element(QStringLiteral("Table"), table) + QStringLiteral("<Lines>") +
                          lines + QStringLiteral("</Lines></PosEntry>"));
}

// --- the command registration --------------------------------------------

World::CommandCard* cardOf(World& world, const QString& number) {
    // Numbers are compared as text, which works because command() stores and looks them up in the
    // form canonicalTable gives.
    for (World::CommandCard& card : world.commandCards) {
        if (card.number == number) {
            return &card;
        }
    }
    return nullptr;
}

ScriptedReply command(const RecordedRequest& request, World& world) {
    const QString requestId = requestIdOf(request);
    if (requestId.isEmpty()) {
        return ScriptedReply::fault(QStringLiteral("O RequestId tem de repetir o ComId."));
    }
    if (World::ContractAnswer* earlier = answeredBefore(world, requestId)) {
        return again(*earlier);
    }
    const QString number = canonicalTable(request.element(u"Table"));
    if (number.isEmpty()) {
        return ScriptedReply::fault(QStringLiteral("Comanda inválida."));
    }
    const QString operation = request.query.trimmed();
    // Registering a known number again overwrites its name and phone. The ticket is looked up
    // anew, so a card whose earlier ticket was closed is tied to a newly opened one.
    if (operation == u"Register") {
        World::CommandCard* card = cardOf(world, number);
        if (!card) {
            world.commandCards.append({number, QString(), QString(), QString()});
            card = &world.commandCards.last();
        }
        card->name = request.element(u"Name").trimmed();
        card->phone = request.element(u"Phone").trimmed();
        // The card's number serves as the table number, so entry lines committed for the same
        // number land on this ticket. Opening a ticket does not touch commandCards, so the card
        // pointer stays valid.
        card->ticket = openTicketFor(world, number).number;
    } else if (operation != u"Read") {
        return ScriptedReply::fault(QStringLiteral("Operação POS.Command desconhecida."));
    }
    // Reading an unregistered number is not refused and creates no card; it answers OK with the
    // fields of this blank one. It is a named local because shown may refer to it until the reply
    // is built.
    const World::CommandCard none;
    const World::CommandCard* card = cardOf(world, number);
    const World::CommandCard& shown = card ? *card : none;
    return remembered(
        world, requestId,
        QStringLiteral("<PosCommand>") +
            element(QStringLiteral("Command_Contract"), QStringLiteral("1")) +
            element(QStringLiteral("Status"), QStringLiteral("OK")) +
            element(QStringLiteral("ComId"), request.comId) +
            element(QStringLiteral("Operation"), operation) +
            element(QStringLiteral("Table"), number) + element(QStringLiteral("Name"), shown.name) +
            element(QStringLiteral("Phone"), shown.phone) +
            element(QStringLiteral("Talao"), shown.ticket) + QStringLiteral("</PosCommand>"));
}

Handler handlerFor(const QString& route) {
    if (route == u"Mob:POS.XML") {
        return layout;
    }
    if (route == u"Mob:POS.Catalog") {
        return catalogue;
    }
    if (route == u"Mob:POS.Entry") {
        return entry;
    }
    if (route == u"Mob:POS.Command") {
        return command;
    }
    // A route added to the list in install() without a branch here throws while the server is
    // being set up, not at the first request.
    throw std::invalid_argument("no sales contract answers " + route.toStdString());
}

}  // namespace

void BackOfficeSalesContracts::install(TestBackOfficeServer& server) {
    for (const QString& route :
         {QStringLiteral("Mob:POS.XML"), QStringLiteral("Mob:POS.Catalog"),
          QStringLiteral("Mob:POS.Entry"), QStringLiteral("Mob:POS.Command")}) {
        server.setHandler(route, handlerFor(route));
    }
}
