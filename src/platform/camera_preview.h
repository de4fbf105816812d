#pragma once

#include <QPixmap>
#include <QString>
#include <QVideoFrame>
#include <QWidget>

// The picture area of a camera scanner: the latest frame, filling the whole
// widget and cropped to keep its proportions; without a camera, the notice
// its owner gave (an icon over a line of text) in the widget's middle.
class CameraPreview : public QWidget {
    Q_OBJECT

  public:
    explicit CameraPreview(QWidget* parent = nullptr);

    void showFrame(const QVideoFrame& frame);
    void setUnavailable(bool unavailable);
    bool unavailable() const { return m_unavailable; }
    void setNotice(const QPixmap& icon, const QString& text);
    const QString& noticeText() const { return m_noticeText; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QVideoFrame m_frame;
    QPixmap m_noticeIcon;
    QString m_noticeText;
    bool m_unavailable = false;
};
