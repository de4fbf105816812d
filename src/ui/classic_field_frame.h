#pragma once

#include <QWidget>

class QPainter;

// The white box of a classic screen's field with its outline: the frame
// picture of the artwork generator nine-sliced, so that corners and outline
// keep their size whatever the box's. The outline stands out of the white
// panels the boxes lie on.
void paintClassicFieldFrame(QPainter& painter, const QRectF& box, qreal scale);

// That box as a widget of its own, under a control whose background is clear.
// It takes no taps.
class ClassicFieldFrame : public QWidget {
  public:
    explicit ClassicFieldFrame(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};
