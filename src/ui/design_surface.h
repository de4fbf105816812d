#pragma once

#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <vector>

// A surface laid out in fixed design pixels: every child sits at its design
// rectangle and its font is given in design pixels; both scale with the
// surface. Children stay ordinary widgets at every scale (a text field types,
// selects and shows its caret as anywhere else).
class DesignSurface : public QWidget {
    Q_OBJECT

  public:
    enum class Fit {
        // The largest size that fits with the aspect ratio kept, centred.
        Uniform,
        // Fills the widget in both directions.
        Stretch,
    };

    DesignSurface(QSize designSize, Fit fit, QWidget* parent = nullptr);

    QSize designSize() const { return m_designSize; }
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);

    // Makes child a child of this surface at rect (design pixels) with the
    // font and style sheet given; the font's pixel size is in design pixels.
    // The surface owns the child's style sheet from then on: change it through
    // setDesignStyle. Placing a placed child again moves it.
    void place(QWidget* child, const QRectF& rect, const QFont& font,
               const QString& styleSheet = {});
    void place(QWidget* child, const QRectF& rect);
    // Places a child that draws its own texts at the surface's scale
    // (scaleFor) and in its own colours: only its geometry follows the
    // surface. It gets no font and no style sheet of the surface's, and the
    // application's style sheet does not polish it, so neither placing nor
    // showing it nor scaling the surface restyles it.
    void placeSelfDrawn(QWidget* child, const QRectF& rect);
    void setDesignStyle(QWidget* child, const QFont& font, const QString& styleSheet = {});
    QRectF designRect(const QWidget* child) const;

    // Where the design area lies in this widget, in widget pixels.
    QRectF area() const;
    qreal scaleX() const;
    qreal scaleY() const;
    // The factor for fonts, radii and other lengths that must not distort.
    qreal scale() const;
    // The widget rectangle of a design rectangle.
    QRect toWidget(const QRectF& design) const;

    // The scale of the nearest surface that holds widget; 1 outside any.
    static qreal scaleFor(const QWidget* widget);

    // Text style of the surface's children when none is given.
    virtual QFont defaultFont() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Placement {
        QPointer<QWidget> widget;
        QRectF rect;
        QFont font;
        QString styleSheet;
        int appliedPixels = 0;
        bool selfDrawn = false;
    };

    Placement* placementOf(const QWidget* child);
    void placeAs(Placement placement);
    void apply(Placement& placement);
    void relayout();

    QSize m_designSize;
    Fit m_fit;
    std::vector<Placement> m_placements;
    // Filters the polish out of the self-drawn children; made with the first.
    QObject* m_polishFilter = nullptr;
};
