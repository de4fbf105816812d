/*
 * Takes video frames from a sink, shows them in the preview if there is one, and offers them to
 * the decoder, whose non-empty captures are emitted. The sink is fed either by a camera opened
 * here or by the caller. Camera errors and activity drive the availability that the preview and
 * listeners see.
 */
#include "platform/qt_barcode_scanner.h"

#include "platform/video_frame_preview.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

QtBarcodeScanner::QtBarcodeScanner(BarcodeFormats formats, QObject* parent)
    : BarcodeScanner(parent), m_decoder(std::move(formats)) {
    connect(&m_decoder, &BarcodeFrameDecoder::decoded, this, [this](const BarcodeCapture& capture) {
        if (!capture.isEmpty()) {
            emit captured(capture);
        }
    });
    m_ownSink = std::make_unique<QVideoSink>();
    listenTo(m_ownSink.get());
    openCamera(0);
}

QtBarcodeScanner::QtBarcodeScanner(BarcodeFormats formats, QVideoSink* frames, QObject* parent)
    : BarcodeScanner(parent), m_decoder(std::move(formats)) {
    connect(&m_decoder, &BarcodeFrameDecoder::decoded, this, [this](const BarcodeCapture& capture) {
        if (!capture.isEmpty()) {
            emit captured(capture);
        }
    });
    listenTo(frames);
    // Frames come from the caller and no camera is opened, so toggleTorch and switchCamera do
    // nothing.
    setAvailable(true);
}

QtBarcodeScanner::~QtBarcodeScanner() {
    if (m_camera) {
        // Stopped here, while the sink and decoder still exist.
        m_camera->stop();
    }
}

QWidget* QtBarcodeScanner::view() {
    if (!m_preview) {
        m_preview = new VideoFramePreview;
        // setAvailable skips a preview that does not exist yet, so a new one takes over the
        // current state.
        m_preview->setUnavailable(!m_available);
    }
    return m_preview;
}

void QtBarcodeScanner::setUnavailableNotice(const QPixmap& icon, const QString& text) {
    // Creates the preview if needed, so the notice can be set before the view is first asked for.
    view();
    m_preview->setNotice(icon, text);
}

void QtBarcodeScanner::listenTo(QVideoSink* sink) {
    connect(sink, &QVideoSink::videoFrameChanged, this, &QtBarcodeScanner::onFrame);
}

void QtBarcodeScanner::onFrame(const QVideoFrame& frame) {
    if (m_preview) {
        m_preview->showFrame(frame);
    }
    m_decoder.offer(frame);
}

void QtBarcodeScanner::openCamera(int index) {
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty()) {
        setAvailable(false);
        return;
    }
    // Wraps round: with two cameras, switching from 1 asks for 2 and gets 0.
    m_cameraIndex = index % int(cameras.size());
    if (m_camera) {
        m_camera->stop();
    }
    m_torchOn = false;
    m_camera = std::make_unique<QCamera>(cameras.at(m_cameraIndex));
    connect(m_camera.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error error) { setAvailable(error == QCamera::NoError); });
    // A camera that becomes active makes the scanner available again after an earlier error.
    connect(m_camera.get(), &QCamera::activeChanged, this, [this](bool active) {
        if (active) {
            setAvailable(true);
        }
    });
    // Session and sink are kept across camera changes, so the frame connection made in the
    // constructor goes on working.
    if (!m_session) {
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setVideoSink(m_ownSink.get());
    }
    m_session->setCamera(m_camera.get());
    m_camera->start();
}

void QtBarcodeScanner::setAvailable(bool available) {
    if (m_preview) {
        m_preview->setUnavailable(!available);
        if (!available) {
            m_preview->showFrame({});
        }
    }
    // Listeners hear of changes alone, while the preview above is updated on every call.
    if (m_available != available) {
        m_available = available;
        emit availabilityChanged(available);
    }
}

void QtBarcodeScanner::toggleTorch() {
    if (!m_camera) {
        return;
    }
    const QCamera::TorchMode wanted = m_torchOn ? QCamera::TorchOff : QCamera::TorchOn;
    // Without support for the wanted mode the flag stays as it is.
    if (m_camera->isTorchModeSupported(wanted)) {
        m_camera->setTorchMode(wanted);
        m_torchOn = !m_torchOn;
    }
}

void QtBarcodeScanner::switchCamera() {
    // With a single camera the index would wrap to the same one and merely restart it.
    if (m_camera && QMediaDevices::videoInputs().size() > 1) {
        openCamera(m_cameraIndex + 1);
    }
}
