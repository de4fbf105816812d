/*
 * Judges the raw text of server replies by the markers found in it, and picks the message shown
 * for a failed close.
 */
#include "sales/classic_close_replies.h"

#include "client/pos_reply_check.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

bool ClassicCloseReplies::_soapOk(const QString& reply) {
    // A problem found here outweighs an "ok" elsewhere in the reply, so this test comes first.
    if (PosReplyCheck::check(reply, PosReplyCheck::confirmation)) {
        return false;
    }
    const QString text = reply.toLower();
    // The escaped forms match a response carried as text inside another XML document.
    for (QStringView good : {u">ok<", u"&gt;ok&lt;", u"<mobresponse", u"&lt;mobresponse"}) {
        if (text.contains(good)) {
            return true;
        }
    }
    // Word boundaries let "status ok" pass but not "token".
    static const QRegularExpression word(u"\\bok\\b"_s);
    return word.match(text).hasMatch();
}

bool ClassicCloseReplies::_temErroFecho(const QString& reply) {
    return PosReplyCheck::check(reply, PosReplyCheck::closeReply).has_value();
}

QString ClassicCloseReplies::_mensagemErroFecho(const QString& reply) {
    const QString text = reply.toLower();
    if (text.contains(u"erro_alterar_documento_erro_numeracao") ||
        text.contains(u"erro_talao_serie_nula")) {
        return u"Série/numeração deste documento não configurada no servidor."_s;
    }
    return u"Erro do servidor ao fechar o documento."_s;
}
