#pragma once

#include "platform/barcode_frame_decoder.h"
#include "platform/barcode_scanner.h"

#include <QPointer>

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;
class VideoFramePreview;

// The device's cameras through Qt Multimedia: a QCamera in a capture session
// feeding a video sink, whose frames are shown and handed to the decoder.
// Built over a sink given from outside, it opens no camera and reads what
// that sink receives, along the very same path.
class QtBarcodeScanner final : public BarcodeScanner {
    Q_OBJECT

  public:
    explicit QtBarcodeScanner(BarcodeFormats formats, QObject* parent = nullptr);
    QtBarcodeScanner(BarcodeFormats formats, QVideoSink* frames, QObject* parent = nullptr);
    ~QtBarcodeScanner() override;

    QWidget* view() override;
    bool available() const override { return m_available; }
    void toggleTorch() override;
    void setUnavailableNotice(const QPixmap& icon, const QString& text) override;
    void switchCamera() override;

  private:
    void listenTo(QVideoSink* sink);
    void openCamera(int index);
    void setAvailable(bool available);
    void onFrame(const QVideoFrame& frame);

    BarcodeFrameDecoder m_decoder;
    QPointer<VideoFramePreview> m_preview;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QVideoSink> m_ownSink;
    int m_cameraIndex = 0;
    bool m_available = false;
    bool m_torchOn = false;
};
