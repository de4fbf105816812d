/*
 * Runs a sale at the test back office as a chain of service calls, each awaited before the next.
 * The line replies carry the ticket number that payment and close need, so the order cannot
 * change.
 */
#include "closed_sales.h"

#include "client/pos_service.h"

#include "support/task_outcome.h"

namespace {

// A refused request (one the client will not send) reads as no reply.
QString replyOf(QCoro::Task<std::optional<QString>> action) {
    // The outer optional is empty when the task gave no value, the inner one when there was no
    // reply. Both become an empty string.
    return awaitOutcome(std::move(action)).value.value_or(std::nullopt).value_or(QString());
}

// Takes the text from the first opening tag of that name up to the next angle bracket. The tag
// must carry no attributes, and a missing one gives an empty string.
QString elementText(const QString& reply, const QString& name) {
    const QString open = u'<' + name + u'>';
    const qsizetype from = reply.indexOf(open);
    if (from < 0) {
        return {};
    }
    const qsizetype start = from + open.size();
    return reply.mid(start, reply.indexOf(u'<', start) - start);
}

}  // namespace

QString ClosedSale::close(const GlobalData& session) const {
    QString ticket;
    for (const auto& [reference, quantity] : lines) {
        const QString reply =
            replyOf(PosService::insertPOS(session, {.command = QStringLiteral("I"),
                                                    .table = table,
                                                    .quantity = quantity,
                                                    .reference = reference,
                                                    .version = QStringLiteral("1.0")}));
        // Each line's reply replaces the number, so the last line decides. With no lines it stays
        // empty and nothing is paid or closed.
        ticket = elementText(reply, QStringLiteral("Talao"));
    }
    if (ticket.isEmpty()) {
        return {};
    }
    replyOf(PosService::addTalaoPaymentPOS(session, {paymentType, paymentType, amount}, ticket));
    const QString closed = replyOf(PosService::closePOS(session, {.ticket = ticket,
                                                                  .docType = docType,
                                                                  .series = series,
                                                                  .paymentType = paymentType,
                                                                  .amount = amount,
                                                                  .vatNumber = vatNumber,
                                                                  .name = name}));
    // The brackets in the search ask for an element whose whole text is OK.
    return closed.contains(u">OK<") ? ticket : QString();
}
