#pragma once

#include <QFont>
#include <QLabel>

#include <optional>

// A text of the classic canvas in its text style: lines 1.15 times the font
// size apart, in the label's font and colour, placed by its alignment.
// Rich text is never interpreted: server texts show as they are.
class ClassicLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ClassicLabel(const QString& text = {}, QWidget* parent = nullptr);

    // A one-line text wider than the label is drawn smaller until it fits.
    void setShrinkToFit(bool shrink);
    bool shrinksToFit() const { return m_shrinkToFit; }

    // Draws in this font, its size in design pixels scaled with the surface
    // the label sits on, in the canvas' text colour: placed with
    // DesignSurface::placeSelfDrawn, it needs no font or style sheet of its own.
    void setDesignFont(const QFont& font);
    const std::optional<QFont>& designFont() const { return m_designFont; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool m_shrinkToFit = false;
    std::optional<QFont> m_designFont;
};
