/*
 * Shows the user the very text the exception was built with, so what a caller adds to kText is
 * seen too.
 */
#include "client/pos_change_uncertain_exception.h"

const QString PosChangeUncertainException::kText = QStringLiteral(
    "Sem resposta do servidor: a alteração pode ter sido feita. Verifique antes de repetir.");

PosChangeUncertainException::PosChangeUncertainException(const QString& text)
    : PosException(text) {}

QString PosChangeUncertainException::userText() const {
    return message();
}
