#pragma once

#include <QAbstractButton>

// An on/off switch big enough for a finger: a rounded track with a sliding
// knob, in place of a small check box.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

  public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
