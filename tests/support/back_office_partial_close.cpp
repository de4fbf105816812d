/*
 * Moves chosen quantities from an open ticket of the test world to a new closed ticket with its
 * own numbers. A request is first looked up by ComId among the recorded closes and, when found,
 * gets the stored reply. A new one is checked before the world is changed, so a refusal leaves
 * tickets and lines as they were. Refusals are not recorded, so their ComId may be tried again.
 */
#include "support/back_office_partial_close.h"

#include "foundation/xml_text.h"
#include "foundation/xml_tree.h"
#include "support/back_office_world.h"
#include "support/recorded_request.h"
#include "support/test_back_office_server.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

using World = BackOfficeWorld;

struct Chosen {
    int number = 0;
    double quantity = 0;
};

// Spaces are dropped and a comma counts as the decimal point, so "1 234,5" reads as 1234.5. Text
// that does not parse becomes 0, which the quantity check in execute refuses.
double number(const QString& text) {
    bool ok = false;
    const double value = QString(text).remove(u' ').replace(u',', u'.').toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Twelve significant digits hide binary rounding: 0.3 minus 0.1 is stored as "0.2", not as
// 0.19999999999999998.
QString quantityText(double value) {
    return QString::number(value, 'g', 12);
}

QString childText(const XmlElement& element, std::string_view name) {
    const XmlElement child = element.firstChild(name);
    return child ? child.innerText().trimmed() : QString();
}

// The children named `name` of every element named `group` in the envelope.
QList<XmlElement> entries(const XmlDocument& document, std::string_view group,
                          std::string_view name) {
    QList<XmlElement> found;
    for (const XmlElement& element : document.descendants()) {
        if (element.localNameView() == group) {
            element.forEachChild([&](const XmlElement& child) {
                if (child.localNameView() == name) {
                    found.append(child);
                }
            });
        }
    }
    return found;
}

// The multi-argument arg() fills the three places in one pass, so a value that itself contains
// "%2" is not substituted again. Talao_Restante carries the source ticket's number even when the
// close has emptied and removed that ticket.
ScriptedReply acknowledgement(const QString& comId, const QString& issued,
                              const QString& remaining) {
    return ScriptedReply::text(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                       "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                       "<MobResponse xmlns=\"http://tempuri.org/\"><MobResult><NewDataSet><Table>"
                       "<Status>OK</Status><ComId>%1</ComId><Talao_Emitido>%2</Talao_Emitido>"
                       "<Talao_Restante>%3</Talao_Restante></Table></NewDataSet></MobResult>"
                       "</MobResponse></soap:Body></soap:Envelope>")
            .arg(xmlPrettyEscape(comId), xmlPrettyEscape(issued), xmlPrettyEscape(remaining)));
}

qsizetype openTicketIndex(const World& world, const QString& number) {
    for (qsizetype i = 0; i < world.tickets.size(); ++i) {
        if (!world.tickets[i].closed && world.tickets[i].number == number) {
            return i;
        }
    }
    return -1;
}

// Issued tickets number their lines from 1 again, so the ticket and the number must both match.
qsizetype lineIndex(const World& world, const QString& ticket, int number) {
    for (qsizetype i = 0; i < world.lines.size(); ++i) {
        if (world.lines[i].ticket == ticket && world.lines[i].number == number) {
            return i;
        }
    }
    return -1;
}

// Works in two stages, checks and then changes. A new refusal belongs above the first change to
// the world, or it would leave a half-done close behind.
ScriptedReply execute(const RecordedRequest& request, World& world) {
    if (!request.parseError.isEmpty()) {
        return ScriptedReply::fault(QStringLiteral("Pedido ilegível."));
    }
    const QString ticketNumber = request.element(u"Talao").trimmed();
    const qsizetype ticketAt = openTicketIndex(world, ticketNumber);
    if (ticketAt < 0) {
        return ScriptedReply::fault(QStringLiteral("Talão inexistente ou já fechado."));
    }
    const QString docType = request.element(u"Doc_Type").trimmed().toUpper();
    const QString series = request.element(u"Serie").trimmed();
    if (docType.isEmpty() || series.isEmpty()) {
        return ScriptedReply::fault(QStringLiteral("erro_talao_serie_nula"));
    }

    // Malformed XML raises XmlParseError here, before anything is changed, and answer() turns it
    // into a fault.
    const XmlDocument document = XmlDocument::parseUtf8(request.body);
    QList<Chosen> chosen;
    for (const XmlElement& line : entries(document, "Linhas", "Linha")) {
        const Chosen choice{childText(line, "Numero_Linha").toInt(),
                            number(childText(line, "Quantity"))};
        const qsizetype at = lineIndex(world, ticketNumber, choice.number);
        // The margin of 1e-9 lets a quantity equal to the line's own pass despite rounding. With 2
        // on the line, 2 is accepted and 2.5 is refused.
        if (at < 0 || choice.quantity <= 0 ||
            choice.quantity > number(world.lines[at].quantity) + 1e-9) {
            return ScriptedReply::fault(
                QStringLiteral("Linha %1 inválida para o fecho parcial.").arg(choice.number));
        }
        chosen.append(choice);
    }
    if (chosen.isEmpty()) {
        return ScriptedReply::fault(QStringLiteral("O fecho parcial não tem linhas."));
    }

    World::Ticket issued;
    // Ticket numbers run on from the highest one present, open or closed, with 1000 as the floor,
    // so the first is 1001. The document number is counted apart, among closed tickets of the same
    // type and series: two of them give 3.
    int last = 1000;
    int documents = 0;
    for (const World::Ticket& other : world.tickets) {
        last = std::max(last, other.number.toInt());
        documents += other.closed && other.docType == docType && other.series == series ? 1 : 0;
    }
    issued.number = QString::number(last + 1);
    issued.table = world.tickets[ticketAt].table;
    issued.closed = true;
    issued.date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    issued.docType = docType;
    issued.series = series;
    issued.documentNumber = QString::number(documents + 1);
    issued.vatNumber = request.element(u"Contribuinte").trimmed();
    issued.customerName = request.element(u"Nome").trimmed();
    issued.email = request.element(u"Email").trimmed();
    issued.paymentType = request.element(u"Payment_Type").trimmed();
    issued.amount = request.element(u"Amount").trimmed();
    for (const XmlElement& part : entries(document, "Pagamentos", "Pagamento")) {
        issued.payments.append(
            {childText(part, "Payment_Type"), QString(), childText(part, "Amount")});
    }

    int issuedLine = 0;
    for (const Chosen& choice : chosen) {
        // The index is looked up again for each choice because removing a used-up line shifts
        // those after it.
        const qsizetype at = lineIndex(world, ticketNumber, choice.number);
        World::Line moved = world.lines[at];
        moved.ticket = issued.number;
        moved.number = ++issuedLine;
        moved.quantity = quantityText(choice.quantity);
        // Taking 1 from a line of 3 leaves 2 on the open ticket; taking 3 removes the line. A rest
        // of up to 1e-9 counts as nothing.
        const double left = number(world.lines[at].quantity) - choice.quantity;
        if (left > 1e-9) {
            world.lines[at].quantity = quantityText(left);
        } else {
            world.lines.removeAt(at);
        }
        world.lines.append(moved);
    }
    // A ticket whose every line was closed leaves the table.
    const bool emptied =
        std::none_of(world.lines.cbegin(), world.lines.cend(),
                     [&](const World::Line& l) { return l.ticket == ticketNumber; });
    // ticketAt is still valid because world.tickets has not changed since the lookup; the issued
    // ticket is appended after this.
    if (emptied) {
        world.tickets.removeAt(ticketAt);
    }
    world.tickets.append(issued);

    const ScriptedReply reply = acknowledgement(request.comId, issued.number, ticketNumber);
    world.partialCloses.append(
        {request.comId, ticketNumber, issued.number, QString::fromUtf8(reply.body)});
    return reply;
}

}  // namespace

void BackOfficePartialClose::install(TestBackOfficeServer& server) {
    server.setHandler(QStringLiteral("Mob:POS.PartialClose"), &BackOfficePartialClose::answer);
}

// The lookup comes before the request is carried out, so a repeat gets its acknowledgement even
// when the ticket has since lost those lines or is gone. An empty ComId skips the lookup, and the
// close is carried out anew.
ScriptedReply BackOfficePartialClose::answer(const RecordedRequest& request,
                                             BackOfficeWorld& world) {
    if (!request.comId.isEmpty()) {
        for (const World::PartialClose& done : world.partialCloses) {
            if (done.comId == request.comId) {
                return ScriptedReply::text(done.reply);
            }
        }
    }
    try {
        return execute(request, world);
    } catch (const XmlParseError&) {
        return ScriptedReply::fault(QStringLiteral("Pedido ilegível."));
    }
}
