/*
 * Gives the exception one fixed text, both as its PosException message and for the user.
 */
#include "client/pos_vat_number_held_exception.h"

const QString PosVatNumberHeldException::kText =
    QStringLiteral("Já existe um cliente com este NIF.");

PosVatNumberHeldException::PosVatNumberHeldException() : PosException(kText) {}

QString PosVatNumberHeldException::userText() const {
    return kText;
}
