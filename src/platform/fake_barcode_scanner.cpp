/*
 * Stands in for a camera scanner, keeping its availability flag and its preview in step.
 */
#include "platform/fake_barcode_scanner.h"

#include "platform/camera_preview.h"

FakeBarcodeScanner::FakeBarcodeScanner(BarcodeFormats formats, QObject* parent)
    : BarcodeScanner(parent), m_formats(std::move(formats)) {}

FakeBarcodeScanner::~FakeBarcodeScanner() = default;

QWidget* FakeBarcodeScanner::view() {
    // The QPointer turns null when a parent widget deletes the preview, so a later call makes a
    // new one with the current availability.
    if (!m_preview) {
        m_preview = new CameraPreview;
        m_preview->setUnavailable(!m_available);
    }
    return m_preview;
}

void FakeBarcodeScanner::setUnavailableNotice(const QPixmap& icon, const QString& text) {
    // Makes sure the preview exists before it is used.
    view();
    m_preview->setNotice(icon, text);
}

void FakeBarcodeScanner::setAvailable(bool available) {
    m_available = available;
    if (m_preview) {
        m_preview->setUnavailable(!available);
    }
    emit availabilityChanged(available);
}
