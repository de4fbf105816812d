#pragma once

#include "client/pos_close_uncertain_exception.h"

// The partial close went out and no usable reply came back: unlike the other
// uncertain cases, the server may have issued the document, so the caller
// reads the ticket to tell. Its text is the uncertain close's.
class PosCloseUnansweredException : public PosCloseUncertainException {
  public:
    using PosCloseUncertainException::PosCloseUncertainException;
};
