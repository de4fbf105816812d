#pragma once

#include "client/classic_category.h"
#include "sales/classic_catalogue_selection.h"
#include "sales/classic_pagination.h"
#include "sales/classic_tile_grid.h"

#include <QList>

#include <functional>

// The sales screen's family grid: 10 tiles in 5 rows of 2 on 175 x 245.
// A tap on a family selects it; when the list has more than 10, slots 0 and
// 1 turn the page and select that page's first family. Either way the
// article page starts again and onCategory asks for the family's articles.
class ClassicCategoryGrid : public ClassicTileGrid {
    Q_OBJECT

  public:
    static constexpr int kSlots = 10;
    static constexpr QSize kDesignSize{175, 245};

    explicit ClassicCategoryGrid(ClassicCatalogueSelection& selection, QWidget* parent = nullptr);

    void setCategories(QList<ClassicCategory> categories);
    void setBusy(bool busy);
    void setOnCategory(std::function<void(const QString& id)> onCategory);

    ClassicPagination pagination() const;
    // A family with a name worth a tile: not "", "?" or "N/a".
    static bool shows(const ClassicCategory& category);

  private:
    void refresh();
    void turnPage(int page);
    void choose(const ClassicCategory& category, int page);

    ClassicCatalogueSelection& m_selection;
    QList<ClassicCategory> m_categories;
    bool m_busy = false;
    std::function<void(const QString&)> m_onCategory;
};
