#include "sales/classic_close_payments.h"

#include "client/pos_service.h"
#include "foundation/pos_exception.h"
#include "sales/classic_close_replies.h"

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

bool blank(const std::optional<QString>& reply) {
    return !reply || reply->trimmed().isEmpty();
}

}  // namespace

QCoro::Task<> ClassicClosePayments::_prepareTicketPayments(GlobalData session,
                                                           QList<PosInvoicePaymentPart> parts,
                                                           QString ticket) {
    if (parts.isEmpty()) {
        co_return;
    }
    QCoro::Task<std::optional<QString>> clearing =
        PosService::clearTalaoPaymentsPOS(session, ticket);
    const std::optional<QString> cleared = co_await clearing;
    if (blank(cleared) || !ClassicCloseReplies::_soapOk(*cleared)) {
        throw PlainException(u"Não foi possível limpar os pagamentos do talão. "_s +
                             cleared.value_or(QString()));
    }
    for (const PosInvoicePaymentPart& part : parts) {
        QCoro::Task<std::optional<QString>> adding =
            PosService::addTalaoPaymentPOS(session, part, ticket);
        const std::optional<QString> added = co_await adding;
        if (blank(added) || !ClassicCloseReplies::_soapOk(*added)) {
            throw PlainException(u"Não foi possível adicionar o pagamento "_s + part.methodLabel +
                                 u". "_s + added.value_or(QString()));
        }
    }
}

QCoro::Task<> ClassicClosePayments::_prepareTicketPayment(GlobalData session, QString amount,
                                                          QString paymentCode, QString ticket) {
    QCoro::Task<> recording = _prepareTicketPayments(
        std::move(session),
        {PosInvoicePaymentPart{paymentCode, _paymentLabel(paymentCode), amount}},
        std::move(ticket));
    co_await recording;
}

QString ClassicClosePayments::_paymentLabel(const QString& code) {
    const QString key = code.trimmed().toUpper();
    if (key == u"N") {
        return u"Numerário"_s;
    }
    if (key == u"M") {
        return u"Multibanco"_s;
    }
    if (key == u"V") {
        return u"Visa"_s;
    }
    if (key == u"C") {
        return u"Cheque"_s;
    }
    return key.isEmpty() ? u"Pagamento"_s : key;
}
