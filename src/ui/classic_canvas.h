#pragma once

#include "ui/classic_sprite.h"
#include "ui/design_surface.h"

// The fixed 970 x 600 canvas of the classic sales views over the artwork
// "assets/classic/pos_base.png". Uniform fit centres it on a dark surround
// (sales and payment screens); stretch fills the window (delivery view).
// It takes keyboard focus when shown and handles no key itself.
class ClassicCanvas : public DesignSurface {
    Q_OBJECT

  public:
    static constexpr QSize kDesignSize{970, 600};

    explicit ClassicCanvas(Fit fit = Fit::Uniform, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    ClassicSprite m_base;
};
