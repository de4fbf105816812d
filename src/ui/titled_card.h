#pragma once

#include "ui/pos_icon.h"

#include <QFrame>

#include <optional>

class ClampedLabel;
class QLabel;
class QVBoxLayout;

// A white rounded card whose first row is an optional icon and its title (at
// most two lines, cut with an ellipsis); what it holds goes in body() below.
// A card without a title shows no title row.
class TitledCard : public QFrame {
    Q_OBJECT

  public:
    enum class Heading {
        // Bold ink, for a card that is the section's content.
        bold,
        // Medium weight in the primary colour, for one section of a long form.
        section,
    };

    // name is the card's object name: what identifies it.
    explicit TitledCard(const QString& name, Heading heading = Heading::bold,
                        QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setIcon(std::optional<PosIcon::Kind> icon);
    QLabel* titleLabel() const;
    QVBoxLayout* body() const { return m_body; }

  private:
    QWidget* m_titleRow;
    QLabel* m_icon;
    ClampedLabel* m_title;
    QVBoxLayout* m_body;
};
