#pragma once

#include <QProxyStyle>

class QPushButton;

// The application's style: Fusion, with two mends. A control's label (a
// button's, a tab's, a check box's) is drawn in its own direction (TextRun),
// where the toolkit lays it out in the application's: in a right-to-left
// interface "G. Transp." would read ".G. Transp". Under the application's
// style sheet, Qt 6.4 lays a push button's icon and text out right to left by
// moving the icon to the mirrored place and aligning the text "right" of a
// rectangle that ends at the icon, which a right-to-left painter reads as its
// far left end: the text sits apart at the button's left edge. The style
// sheet draws that label itself and never asks this style, so the mend paints
// such a button whole: its frame as the sheet draws it, then the pair as the
// mirror image of its left-to-right layout, the text before the icon.
class PosStyle : public QProxyStyle {
    Q_OBJECT

  public:
    PosStyle();

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static bool mended(const QPushButton& button);
    static void paintMirrored(QPushButton& button);
};
