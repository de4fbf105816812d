/*
 * Fills the tiles from the category list and the shared selection. refresh() rewrites every tile
 * from scratch and runs after new categories, a busy change or a change of the selection. A tap
 * goes through choose(), which updates the selection; its changed() signal leads back to
 * refresh(), and then the callback is told.
 */
#include "sales/classic_category_grid.h"

namespace {

const QString kPageKeySprite = QStringLiteral("pos_botoes_linha_e_peq.png");

bool isBlankName(const QString& name) {
    return name.isEmpty() || name == u"?" || name == u"N/a";
}

}  // namespace

// The selection is held by reference, so it must outlive the grid. The first refresh gives the
// tiles their sprites before any categories arrive.
ClassicCategoryGrid::ClassicCategoryGrid(ClassicCatalogueSelection& selection, QWidget* parent)
    : ClassicTileGrid(2, kDesignSize, parent), m_selection(selection) {
    connect(&m_selection, &ClassicCatalogueSelection::changed, this, &ClassicCategoryGrid::refresh);
    refresh();
}

void ClassicCategoryGrid::setCategories(QList<ClassicCategory> categories) {
    m_categories = std::move(categories);
    refresh();
}

void ClassicCategoryGrid::setBusy(bool busy) {
    m_busy = busy;
    refresh();
}

void ClassicCategoryGrid::setOnCategory(std::function<void(const QString&)> onCategory) {
    m_onCategory = std::move(onCategory);
}

ClassicPagination ClassicCategoryGrid::pagination() const {
    return ClassicPagination(int(m_categories.size()), kSlots, m_selection.categoryPage());
}

bool ClassicCategoryGrid::shows(const ClassicCategory& category) {
    return !isBlankName(category.name);
}

void ClassicCategoryGrid::refresh() {
    const ClassicPagination pages = pagination();
    for (int slot = 0; slot < kSlots; ++slot) {
        ClassicButton* tile = tiles()[slot];
        if (pages.paged() && slot < 2) {
            const bool forward = slot == 1;
            tile->setLabel(pages.label(forward));
            tile->setSprite(kPageKeySprite);
            tile->setSelected(false);
            const int page = forward ? pages.next() : pages.previous();
            // An empty function takes the tap away while busy. The target page is captured now,
            // and the next refresh replaces it.
            tile->setOnTap(m_busy ? std::function<void()>() : [this, page] { turnPage(page); });
            continue;
        }
        tile->setSprite(QStringLiteral("pos_botoes_linha_") + rowLetter(slot) +
                        QStringLiteral("_peq.png"));
        const std::optional<int> index = pages.item(slot);
        // A family without a usable name leaves its slot blank instead of moving the later ones
        // up, so positions match the page arithmetic.
        if (!index || !shows(m_categories[*index])) {
            tile->setLabel(QString());
            tile->setSelected(false);
            tile->setOnTap({});
            continue;
        }
        const ClassicCategory& category = m_categories[*index];
        tile->setLabel(category.name);
        tile->setSelected(category.id == m_selection.categoryId());
        // The lambda keeps its own copy of the category, since a reference into m_categories would
        // dangle once setCategories() replaces the list.
        tile->setOnTap(m_busy ? std::function<void()>()
                              : [this, category] { choose(category, m_selection.categoryPage()); });
    }
}

// With two slots taken by the page keys, a page holds 8 families: page 1 starts at index 8 and
// selects the ninth family. A start beyond the list does nothing.
void ClassicCategoryGrid::turnPage(int page) {
    const qsizetype first = qsizetype(page) * (kSlots - 2);
    if (first < m_categories.size()) {
        choose(m_categories[first], page);
    }
}

// The selection moves before the callback runs, so whoever loads the articles already finds the
// new category and article page 0.
void ClassicCategoryGrid::choose(const ClassicCategory& category, int page) {
    m_selection.chooseCategory(category.id, page);
    if (m_onCategory) {
        m_onCategory(category.id);
    }
}
