/*
 * Fills the grid's tiles from the article list, the page held by the shared selection and the busy
 * flag. Each setter stores its value and calls refresh(), and the selection's change signal leads
 * there too. The tiles are reused, so refresh() sets label, sprite, picture and tap handler on
 * each of them, whichever role the tile had before.
 */
#include "sales/classic_article_grid.h"

#include "sales/cached_article_image.h"

namespace {

const QString kPageKeySprite = QStringLiteral("pos_botoes_linha_e.png");

bool isBlankName(const QString& name) {
    // The match is exact: "N/A" or a single space still counts as a name.
    return name.isEmpty() || name == u"?" || name == u"N/a";
}

// The tile's picture content, kept while the tile shows a picture so that
// the same address keeps its load.
void showPicture(ClassicButton* tile, const QString& imageNamespace,
                 const ClassicArticle* article) {
    auto* picture = qobject_cast<CachedArticleImage*>(tile->content());
    // Page keys and blank tiles pass a null article, which clears a picture left from the tile's
    // earlier use.
    if (!article || !article->image) {
        tile->setContent(nullptr);
        return;
    }
    if (!picture) {
        picture = new CachedArticleImage;
        tile->setContent(picture);
    }
    picture->setArticle(imageNamespace, *article);
}

}  // namespace

ClassicArticleGrid::ClassicArticleGrid(ClassicCatalogueSelection& selection, QWidget* parent)
    : ClassicTileGrid(5, kDesignSize, parent), m_selection(selection) {
    connect(&m_selection, &ClassicCatalogueSelection::changed, this, &ClassicArticleGrid::refresh);
    refresh();
}

void ClassicArticleGrid::setArticles(QList<ClassicArticle> articles) {
    m_articles = std::move(articles);
    refresh();
}

void ClassicArticleGrid::setImageNamespace(const QString& imageNamespace) {
    m_imageNamespace = imageNamespace;
    refresh();
}

void ClassicArticleGrid::setBusy(bool busy) {
    m_busy = busy;
    refresh();
}

void ClassicArticleGrid::setOnInsert(std::function<void(const ClassicArticle&)> onInsert) {
    m_onInsert = std::move(onInsert);
    refresh();
}

ClassicPagination ClassicArticleGrid::pagination() const {
    return ClassicPagination(int(m_articles.size()), kSlots, m_selection.articlePage());
}

bool ClassicArticleGrid::shows(const ClassicArticle& article) {
    return article.reference != u"0" && !isBlankName(article.description);
}

void ClassicArticleGrid::refresh() {
    const ClassicPagination pages = pagination();
    for (int slot = 0; slot < kSlots; ++slot) {
        ClassicButton* tile = tiles()[slot];
        // On a paged list the first two tiles turn the page, back on slot 0 and forward on slot 1,
        // which leaves 23 of the 25 for articles.
        if (pages.paged() && slot < 2) {
            const int page = slot == 1 ? pages.next() : pages.previous();
            tile->setLabel(pages.label(slot == 1));
            tile->setSprite(kPageKeySprite);
            showPicture(tile, m_imageNamespace, nullptr);
            tile->setOnTap(m_busy ? std::function<void()>()
                                  : [this, page] { m_selection.setArticlePage(page); });
            continue;
        }
        tile->setSprite(QStringLiteral("pos_botoes_linha_") + rowLetter(slot) +
                        QStringLiteral(".png"));
        const std::optional<int> index = pages.item(slot);
        // An article that shows() rejects still takes up its slot as a blank tile; those after it
        // do not move up.
        if (!index || !shows(m_articles[*index])) {
            tile->setLabel(QString());
            showPicture(tile, m_imageNamespace, nullptr);
            tile->setOnTap({});
            continue;
        }
        const ClassicArticle& article = m_articles[*index];
        tile->setLabel(article.description);
        showPicture(tile, m_imageNamespace, &article);
        // The handler captures its own copy of the article, so it does not depend on m_articles,
        // which setArticles() replaces. While busy the handler is empty, but label and picture
        // stay.
        tile->setOnTap(m_busy || !m_onInsert ? std::function<void()>()
                                             : [this, article] { m_onInsert(article); });
    }
}
