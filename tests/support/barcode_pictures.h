#pragma once

#include "platform/barcode_format.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QVideoFrame>

// Camera frames for the barcode tests: a symbol written by ZXing, drawn
// dark on a light, slightly uneven ground in the middle of the frame.
QImage barcodePicture(BarcodeFormat format, const QString& text, QSize frame = QSize(1280, 720));
// The picture as a camera frame brings it, in mapped memory: NV12 (luma, then
// half-size interleaved chroma) as webcams deliver, or 32-bit BGRX.
enum class FrameFormat { Nv12, Bgrx };
QVideoFrame videoFrameOf(const QImage& picture, FrameFormat format = FrameFormat::Nv12);
