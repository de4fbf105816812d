#pragma once

#include <QWidget>

class QResizeEvent;

// A camera picture filling the page, with a frame centred over it that shows
// where to hold the code and a panel (help text or controls) near its bottom.
class CameraAimView : public QWidget {
  public:
    CameraAimView(QWidget* picture, QWidget* panel, QWidget* parent = nullptr);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* m_picture;
    QWidget* m_frame;
    QWidget* m_panel;
};
