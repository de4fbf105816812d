#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A small spinning ring that says "working" where a label would stand; it
// turns only while shown.
class ProgressRing : public QWidget {
    Q_OBJECT

  public:
    explicit ProgressRing(int diameter, QColor color, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    int m_diameter;
    QColor m_color;
    int m_angle = 0;
    QTimer m_timer;
};
