#pragma once

#include "platform/scanned_barcode.h"

#include <QImage>
#include <QObject>
#include <QThread>

#include <atomic>

class QVideoFrame;

// Reads barcodes out of camera frames on a worker thread, one frame at a
// time: a frame offered while another is being read is dropped, so a slow
// decode never builds a queue behind the camera.
class BarcodeFrameDecoder : public QObject {
    Q_OBJECT

  public:
    explicit BarcodeFrameDecoder(BarcodeFormats formats, QObject* parent = nullptr);
    ~BarcodeFrameDecoder() override;

    // Starts reading frame unless a frame is being read; false when dropped.
    bool offer(const QVideoFrame& frame);

    // The longest side a frame is read at; larger frames are scaled down.
    static constexpr int kMaximumSide = 1280;

    // The whole path of one frame: the picture in grey, bounded, then decoded.
    static BarcodeCapture decodeFrame(const QVideoFrame& frame, const BarcodeFormats& formats);
    // Decodes a greyscale (Format_Grayscale8) picture.
    static BarcodeCapture decodeGrey(const QImage& grey, const BarcodeFormats& formats);
    static QImage greyPicture(const QVideoFrame& frame);

  signals:
    // Emitted on the decoder's own thread for every frame read, also when it showed nothing.
    void decoded(const BarcodeCapture& capture);

  private:
    BarcodeFormats m_formats;
    QThread m_thread;
    QObject* m_worker;
    std::atomic_bool m_busy{false};
};
