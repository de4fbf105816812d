#include "client/pos_ticket_change_reply.h"

#include "client/pos_reply_check.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_tree.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringView>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

// Off by default: close replies are logged only when asked for.
Q_LOGGING_CATEGORY(lcClose, "pos.sales.close", QtInfoMsg)

const QString kNoCloseReply = u"ClosePOS sem resposta"_s;

using Outcome = PosTicketChangeOutcome;
using Status = PosTicketChangeOutcome::Status;

bool blank(const std::optional<QString>& reply) {
    return !reply || reply->trimmed().isEmpty();
}

template <typename Error>
Outcome failed(Status status, const QString& message, bool lost = false) {
    return Outcome{
        .status = status, .lost = lost, .failure = std::make_exception_ptr(Error(message))};
}

// The write went through: neither "nok", "fault", "error" nor "exception",
// and an "ok" status, a Mob response or "ok" as a word.
bool _soapOk(const QString& reply) {
    const QString text = reply.toLower();
    for (QStringView good : {u">ok<", u"&gt;ok&lt;", u"<mobresponse", u"&lt;mobresponse"}) {
        if (text.contains(good)) {
            return true;
        }
    }
    static const QRegularExpression word(u"\\bok\\b"_s);
    return word.match(text).hasMatch();
}

// What the user reads of a close reply with an error.
QString _mensagemErroFecho(const QString& reply) {
    const QString text = reply.toLower();
    if (text.contains(u"erro_alterar_documento_erro_numeracao") ||
        text.contains(u"erro_talao_serie_nula")) {
        return u"Série/numeração deste documento não configurada no servidor."_s;
    }
    return u"Erro do servidor ao fechar o documento."_s;
}

}  // namespace

PosTicketChangeOutcome PosTicketChangeReply::ticketChange(const std::optional<QString>& reply) {
    if (blank(reply)) {
        return failed<StateError>(
            Status::unknown, u"Sem confirmação do Soap_Mob. Atualize o talão antes de repetir."_s,
            true);
    }
    // The reply itself must parse; a carried text that does not is no
    // document and says nothing about the change.
    std::optional<PosReplyCheck::Finding> found;
    try {
        const XmlDocument document =
            XmlDocument::parse(*reply, XmlDocument::BlankText::KeepInLeaves);
        found = PosReplyCheck::check(document, PosReplyCheck::ticketChange);
    } catch (const XmlParseError&) {
        return Outcome{.status = Status::unknown, .failure = std::current_exception()};
    }
    if (!found) {
        return Outcome{.status = Status::done};
    }
    return failed<StateError>(Status::refused, found->kind == PosReplyCheck::Finding::Kind::fault
                                                   ? u"O Soap_Mob devolveu um erro."_s
                                                   : u"O Soap_Mob recusou a operação."_s);
}

PosTicketChangeOutcome PosTicketChangeReply::confirmation(const std::optional<QString>& reply,
                                                          const QString& what,
                                                          const QString& unanswered) {
    if (blank(reply)) {
        return failed<PlainException>(Status::unknown, what + reply.value_or(unanswered), true);
    }
    if (PosReplyCheck::check(*reply, PosReplyCheck::confirmation)) {
        return failed<PlainException>(Status::refused, what + *reply);
    }
    if (!_soapOk(*reply)) {
        return failed<PlainException>(Status::unknown, what + *reply);
    }
    return Outcome{.status = Status::done};
}

PosTicketChangeOutcome PosTicketChangeReply::close(const std::optional<QString>& reply) {
    if (blank(reply)) {
        return failed<PlainException>(Status::unknown, kNoCloseReply, true);
    }
    PosTicketChangeOutcome judged = acknowledgement(*reply);
    // After the words of failure, a reply not accepted as a write is no
    // envelope the back office wrote to its end.
    if (judged.done() && !PosReplyCheck::acceptsWrite(*reply, PosReplyCheck::closeReply)) {
        return failed<PlainException>(Status::unknown, kNoCloseReply);
    }
    return judged;
}

PosTicketChangeOutcome PosTicketChangeReply::acknowledgement(const QString& reply) {
    if (PosReplyCheck::check(reply, PosReplyCheck::closeReply)) {
        qCDebug(lcClose).noquote().nospace() << "Classic POS.Close erro: " << reply;
        return failed<PlainException>(Status::refused, _mensagemErroFecho(reply));
    }
    return Outcome{.status = Status::done};
}
