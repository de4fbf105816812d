#pragma once

#include "sales/classic_brand.h"

#include <QWidget>

// The brand at the top left of the classic screens. Zarozi draws nothing:
// the canvas artwork already shows it. Decoration only, so it stays out of
// the accessibility tree.
class ClassicBrandHeader : public QWidget {
    Q_OBJECT

  public:
    explicit ClassicBrandHeader(ClassicBrand brand, QWidget* parent = nullptr);

    ClassicBrand brand() const { return m_brand; }
    void setBrand(ClassicBrand brand);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ClassicBrand m_brand;
};
