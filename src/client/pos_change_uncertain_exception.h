#pragma once

#include "foundation/pos_exception.h"

// A change went and no answer came back: the server may have made it. Its
// text is all the user sees, so that nobody takes it for a plain failure
// that is safe to repeat.
class PosChangeUncertainException : public PosException {
  public:
    // text: kText, or kText with what else the user must know of the change.
    explicit PosChangeUncertainException(const QString& text = kText);
    QString userText() const override;

    static const QString kText;
};
