#pragma once

#include "backoffice/stock_barcode_scanner_page_state.h"
#include "platform/barcode_scanner.h"
#include "ui/title_bar_page.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The stock screen's camera page: the live picture under a framing
// rectangle, and a panel with the quantity, the continuous-reading chip and
// the last read. In continuous reading every read goes to the handler and the
// page stays; otherwise it closes with the first read. The camera goes with
// the page.
class StockBarcodeScannerPage : public TitleBarPage {
    Q_OBJECT

  public:
    StockBarcodeScannerPage(const BarcodeScannerFactory& scanners,
                            StockBarcodeScannerPageState::ReadHandler onRead,
                            QWidget* parent = nullptr);
    ~StockBarcodeScannerPage() override;

    StockBarcodeScannerPageState& state() { return m_state; }
    BarcodeScanner& scanner() { return *m_scanner; }

    void retranslate() override;

  private:
    void redraw();

    StockBarcodeScannerPageState m_state;
    std::unique_ptr<BarcodeScanner> m_scanner;
    QPushButton* m_exit = nullptr;
    QToolButton* m_flash = nullptr;
    QToolButton* m_switch = nullptr;
    QLabel* m_help = nullptr;
    QLabel* m_quantityCaption = nullptr;
    QLineEdit* m_quantity = nullptr;
    QPushButton* m_continuous = nullptr;
    QLabel* m_lastRead = nullptr;
};
