#pragma once

#include "platform/camera_preview.h"

#include <QVideoFrame>

// A camera's picture area showing its latest video frame, cropped to keep its
// proportions.
class VideoFramePreview final : public CameraPreview {
    Q_OBJECT

  public:
    using CameraPreview::CameraPreview;

    // An invalid frame drops the one shown, so that a camera coming back
    // does not first show what it saw before it went.
    void showFrame(const QVideoFrame& frame);

  protected:
    void paintPicture(QPainter& painter) override;

  private:
    QVideoFrame m_frame;
};
