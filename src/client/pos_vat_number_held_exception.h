#pragma once

#include "foundation/pos_exception.h"

// A new customer's save went unanswered and the register holds another
// customer under its VAT number: that one is not opened or changed, and the
// user chooses between it and saving the new one again.
class PosVatNumberHeldException : public PosException {
  public:
    PosVatNumberHeldException();
    QString userText() const override;

    static const QString kText;
};
