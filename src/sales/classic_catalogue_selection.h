#pragma once

#include <QObject>
#include <QString>

// What the sales screen remembers of its two grids: the selected category
// and the page each grid shows. Pages are stored as turned, not limited to
// the page range; the grids read them modulo their page count. changed()
// follows every change, so both grids redraw together.
class ClassicCatalogueSelection : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    QString categoryId() const { return m_categoryId; }
    int categoryPage() const { return m_categoryPage; }
    int articlePage() const { return m_articlePage; }

    // A category chosen on a category page: the article page starts again.
    void chooseCategory(const QString& id, int categoryPage);
    void setArticlePage(int page);

  signals:
    void changed();

  private:
    QString m_categoryId;
    int m_categoryPage = 0;
    int m_articlePage = 0;
};
