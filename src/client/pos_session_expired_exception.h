#pragma once

#include "foundation/pos_exception.h"

// The server ended the session. Raised by the transport once the user has been
// warned and sent back to sign in; its text is all the user sees.
class PosSessionExpiredException : public PosException {
  public:
    PosSessionExpiredException();
    QString userText() const override;

    static const QString kText;
};
