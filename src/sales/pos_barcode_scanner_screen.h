#pragma once

#include "platform/barcode_scanner.h"
#include "sales/pos_barcode_scanner_state.h"
#include "ui/title_bar_page.h"

#include <memory>

// The full-screen camera page that reads one product barcode: the live
// picture under a framing rectangle and a help line. It closes with the
// code as text, or with nothing on back; the camera goes with the page.
class PosBarcodeScannerScreen : public TitleBarPage {
    Q_OBJECT

  public:
    explicit PosBarcodeScannerScreen(const BarcodeScannerFactory& scanners,
                                     QWidget* parent = nullptr);
    ~PosBarcodeScannerScreen() override;

    PosBarcodeScannerState& state() { return m_state; }
    BarcodeScanner& scanner() { return *m_scanner; }

    void retranslate() override;

  private:
    PosBarcodeScannerState m_state;
    std::unique_ptr<BarcodeScanner> m_scanner;
    QToolButton* m_flash;
    QToolButton* m_switch;
    QLabel* m_help;
};
