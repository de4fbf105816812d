#pragma once

#include "platform/scanned_barcode.h"
#include "ui/screen_state.h"

#include <optional>

// What the barcode scanner page decides: which code of a capture it returns,
// and that it returns one code only.
class PosBarcodeScannerState : public ScreenState {
    Q_OBJECT

  public:
    using ScreenState::ScreenState;

    // The product symbologies the page reads, in the order the camera is asked for them.
    static const BarcodeFormats& formats();

    // The code the page closes with: the first barcode of the capture whose
    // text is not blank, trimmed. None for a capture without one, and for
    // every capture once a code was taken.
    std::optional<QString> capture(const BarcodeCapture& capture);
    bool handled() const { return m_handled; }

  private:
    bool m_handled = false;
};
