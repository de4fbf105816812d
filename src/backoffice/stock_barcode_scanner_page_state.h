#pragma once

#include "backoffice/stock_barcode_scan_result.h"
#include "platform/scanned_barcode.h"
#include "ui/screen_state.h"

#include <QString>

#include <functional>
#include <optional>

// What the stock barcode page decides: which reads it accepts, with which
// quantity, and whether it hands them on (continuous reading) or closes with
// the first (single reading).
class StockBarcodeScannerPageState : public ScreenState {
    Q_OBJECT

  public:
    using ReadHandler = std::function<void(const StockBarcodeScanResult&)>;

    // A code read again sooner than this is the same read.
    static constexpr qint64 kRepeatMicros = 1'200'000;

    explicit StockBarcodeScannerPageState(ReadHandler onRead, QObject* parent = nullptr);

    static const BarcodeFormats& formats();

    const QString& quantityText() const { return m_quantity; }
    void editQuantity(const QString& text) { m_quantity = text; }
    bool continuous() const { return m_continuous; }
    void setContinuous(bool continuous);
    bool done() const { return m_done; }
    const std::optional<QString>& lastReadMessage() const { return m_lastReadMessage; }

    // Handles one detection: in continuous reading the read goes to the
    // handler; in single reading the page is to close with the result.
    void onDetect(const BarcodeCapture& capture);
    bool isRepeated(const QString& code) const;
    // The typed quantity for the server: a positive number, "1" otherwise,
    // written as an integer when whole.
    static QString quantityOf(const QString& text);

  signals:
    void closeWith(const StockBarcodeScanResult& result);

  private:
    ReadHandler m_onRead;
    QString m_quantity = QStringLiteral("1");
    bool m_done = false;
    bool m_continuous = true;
    std::optional<QString> m_lastCode;
    std::optional<qint64> m_lastReadMicros;
    std::optional<QString> m_lastReadMessage;
};
