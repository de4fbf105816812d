/*
 * Gives an uncertain partial close one fixed text, handed to the base class and returned to the
 * user alike.
 */
#include "client/pos_close_uncertain_exception.h"

const QString PosCloseUncertainException::kText = QStringLiteral(
    "Fecho pendente de confirmação. Consulte o histórico. Só é possível repetir o mesmo pedido, "
    "com o mesmo ComID.");

PosCloseUncertainException::PosCloseUncertainException() : PosException(kText) {}

QString PosCloseUncertainException::userText() const {
    return kText;
}
