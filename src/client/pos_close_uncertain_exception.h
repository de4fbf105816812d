#pragma once

#include "foundation/pos_exception.h"

// The outcome of a partial close is not known, or another request for the
// same ticket is still open: the document may already exist on the server, so
// only the very same request may go again. Its text is all the user sees.
class PosCloseUncertainException : public PosException {
  public:
    PosCloseUncertainException();
    QString userText() const override;

    static const QString kText;
};
