#pragma once

#include "client/classic_article.h"
#include "sales/classic_catalogue_selection.h"
#include "sales/classic_pagination.h"
#include "sales/classic_tile_grid.h"

#include <QList>
#include <QString>

#include <functional>

// The sales screen's article grid: 25 tiles in 5 rows of 5 on 475 x 495. A
// tap on an article hands it to onInsert; when the list has more than 25,
// slots 0 and 1 turn the page and ask nothing more. Articles with a picture
// show it above their description.
class ClassicArticleGrid : public ClassicTileGrid {
    Q_OBJECT

  public:
    static constexpr int kSlots = 25;
    static constexpr QSize kDesignSize{475, 495};

    explicit ClassicArticleGrid(ClassicCatalogueSelection& selection, QWidget* parent = nullptr);

    void setArticles(QList<ClassicArticle> articles);
    // The scope under which the pictures are cached: server path "|" company.
    void setImageNamespace(const QString& imageNamespace);
    void setBusy(bool busy);
    void setOnInsert(std::function<void(const ClassicArticle&)> onInsert);

    ClassicPagination pagination() const;
    // An article worth a tile: reference not "0", description not "", "?" or "N/a".
    static bool shows(const ClassicArticle& article);

  private:
    void refresh();

    ClassicCatalogueSelection& m_selection;
    QList<ClassicArticle> m_articles;
    QString m_imageNamespace;
    bool m_busy = false;
    std::function<void(const ClassicArticle&)> m_onInsert;
};
