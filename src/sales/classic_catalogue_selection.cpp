/*
 * Updates the stored fields before emitting changed(), so a listener that reads them back sees the
 * category and both pages in step.
 */
#include "sales/classic_catalogue_selection.h"

void ClassicCatalogueSelection::chooseCategory(const QString& id, int categoryPage) {
    m_categoryId = id;
    m_categoryPage = categoryPage;
    m_articlePage = 0;
    emit changed();
}

void ClassicCatalogueSelection::setArticlePage(int page) {
    m_articlePage = page;
    emit changed();
}
