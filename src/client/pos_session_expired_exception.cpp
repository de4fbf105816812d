/*
 * Gives an ended session one fixed text, used both as exception message and as user text.
 */
#include "client/pos_session_expired_exception.h"

const QString PosSessionExpiredException::kText =
    QStringLiteral("A sessão terminou. Volte a entrar.");

PosSessionExpiredException::PosSessionExpiredException() : PosException(kText) {}

QString PosSessionExpiredException::userText() const {
    return kText;
}
