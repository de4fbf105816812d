#pragma once

#include "client/produto_pos.h"
#include "ui/card_button.h"
#include "ui/pos_icon.h"

#include <QColor>

#include <functional>

class QLocale;
class QToolButton;

// One product of the order's search: its name, reference, price and unit, and
// its stock when it keeps one. The whole row and its round add button run onAdd.
class ProdutoListTile : public CardButton {
    Q_OBJECT

  public:
    ProdutoListTile(ProdutoPos produto, std::function<void()> onAdd, QWidget* parent = nullptr);

    const ProdutoPos& produto() const { return m_produto; }

    // A round 28 x 28 button with a lightly tinted ground and a 20 px icon.
    static QToolButton* actionButton(const QColor& colour, PosIcon::Kind icon,
                                     std::function<void()> action, const QString& tooltip,
                                     QWidget* parent = nullptr);
    // The stock quantity grouped, with at most three decimals, in the number
    // conventions of locale (English ones when it has none).
    static QString stockNumber(double quantity, const QLocale& locale);

  private:
    ProdutoPos m_produto;
};
