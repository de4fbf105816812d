#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

// The picture area of a camera scanner: the camera's picture, filling the
// whole widget; without a camera, the notice its owner gave (an icon over a
// line of text) in the widget's middle. What draws the picture is the camera's
// own, so this area needs nothing of the camera's libraries.
class CameraPreview : public QWidget {
    Q_OBJECT

  public:
    explicit CameraPreview(QWidget* parent = nullptr);

    void setUnavailable(bool unavailable);
    bool unavailable() const { return m_unavailable; }
    void setNotice(const QPixmap& icon, const QString& text);
    const QString& noticeText() const { return m_noticeText; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the latest picture over the area's ground, while a camera is
    // available; an area without a camera draws none.
    virtual void paintPicture(QPainter& painter);

  private:
    QPixmap m_noticeIcon;
    QString m_noticeText;
    bool m_unavailable = false;
};
