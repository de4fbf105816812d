#pragma once

#include "platform/scanned_barcode.h"

#include <QObject>

#include <functional>
#include <memory>

class QPixmap;
class QWidget;

// A camera that reads barcodes of the formats it was made for. It reports
// each frame that showed at least one of them as a capture, and draws the
// live picture (or, without a usable camera, its own notice) in its view.
// The camera is released with the scanner.
class BarcodeScanner : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // The picture area: it covers whatever room it gets, cropping the
    // picture rather than stretching it. Made once, owned by whoever places it.
    virtual QWidget* view() = 0;
    // Whether a camera is delivering pictures.
    virtual bool available() const = 0;
    // Turns the torch on or off where the camera has one.
    virtual void toggleTorch() = 0;
    // Moves on to the next camera of the device.
    virtual void switchCamera() = 0;
    // What the view shows while no camera gives pictures, in the caller's words.
    virtual void setUnavailableNotice(const QPixmap& icon, const QString& text) = 0;

  signals:
    void captured(const BarcodeCapture& capture);
    void availabilityChanged(bool available);
};

// Makes the scanner a screen reads with, restricted to the given formats.
using BarcodeScannerFactory =
    std::function<std::unique_ptr<BarcodeScanner>(const BarcodeFormats& formats)>;
