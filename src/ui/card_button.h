#pragma once

#include <QPushButton>

// A button drawn as a tappable card: its size is that of the labels it holds
// (in the layout set on it), never less than a touch target.
class CardButton : public QPushButton {
    Q_OBJECT

  public:
    enum class Look {
        // A white card with a thin outline.
        plain,
        // A tinted card with a dashed outline, for an offer aside from the form.
        accent,
    };

    // name is the card's object name, which its style is bound to.
    CardButton(const QString& name, Look look, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
};
