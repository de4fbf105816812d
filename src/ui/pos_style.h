#pragma once

#include <QProxyStyle>

// The application's style: Fusion, with one mend. Qt 6.4 lays a push
// button's icon and text out right to left by moving the icon to the mirrored
// place but leaving the text at the far left end; here the pair is drawn as
// the mirror image of its left-to-right layout, the text before the icon.
class PosStyle : public QProxyStyle {
    Q_OBJECT

  public:
    PosStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};
