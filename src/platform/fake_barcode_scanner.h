#pragma once

#include "platform/barcode_scanner.h"

#include <QPointer>

class CameraPreview;

// A scanner for tests: captures come when the test delivers them, the
// torch and camera switches are counted, and its view is the real picture
// area (showing the no-camera notice until told otherwise).
class FakeBarcodeScanner final : public BarcodeScanner {
    Q_OBJECT

  public:
    explicit FakeBarcodeScanner(BarcodeFormats formats, QObject* parent = nullptr);
    ~FakeBarcodeScanner() override;

    QWidget* view() override;
    bool available() const override { return m_available; }
    void toggleTorch() override { ++m_torchToggles; }
    void setUnavailableNotice(const QPixmap& icon, const QString& text) override;
    void switchCamera() override { ++m_cameraSwitches; }

    void deliver(const BarcodeCapture& capture) { emit captured(capture); }
    void setAvailable(bool available);

    const BarcodeFormats& formats() const { return m_formats; }
    int torchToggles() const { return m_torchToggles; }
    int cameraSwitches() const { return m_cameraSwitches; }

  private:
    BarcodeFormats m_formats;
    QPointer<CameraPreview> m_preview;
    bool m_available = false;
    int m_torchToggles = 0;
    int m_cameraSwitches = 0;
};
