/*
 * Keeps the latest frame and asks for a repaint; painting fills the widget with it in proportion,
 * and draws nothing while the frame is invalid.
 */
#include "platform/video_frame_preview.h"

#include <QPainter>

void VideoFramePreview::showFrame(const QVideoFrame& frame) {
    m_frame = frame;
    update();
}

void VideoFramePreview::paintPicture(QPainter& painter) {
    if (!m_frame.isValid()) {
        return;
    }
    QVideoFrame::PaintOptions options;
    options.aspectRatioMode = Qt::KeepAspectRatioByExpanding;
    painter.setClipRect(rect());
    m_frame.paint(&painter, rect(), options);
}
