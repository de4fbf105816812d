// The category and article grids through their widgets: the fixed slots,
// blank tiles, page keys and the three kinds of tap.
#include "sales/classic_article_grid.h"
#include "sales/classic_brand_header.h"
#include "sales/classic_category_grid.h"
#include "ui/classic_theme.h"

#include <QAccessible>
#include <QTest>

namespace {

// Numbered from 1, so the tile at index i of a page without page keys shows "Família i+1".
QList<ClassicCategory> categories(int count) {
    QList<ClassicCategory> out;
    for (int i = 1; i <= count; ++i) {
        out.append({QStringLiteral("F%1").arg(i), QStringLiteral("Família %1").arg(i)});
    }
    return out;
}

// Each article belongs to "F1", whatever category a test selects: the article grid shows the list
// it is given and does not filter it.
QList<ClassicArticle> articles(int count) {
    QList<ClassicArticle> out;
    for (int i = 1; i <= count; ++i) {
        out.append({QStringLiteral("R%1").arg(i), QStringLiteral("Artigo %1").arg(i), "F1"});
    }
    return out;
}

// What each tile shows: its label, "" for a blank; "*" marks a selected tile
// and "!" one without an action that has a label.
QStringList shown(const ClassicTileGrid& grid) {
    QStringList out;
    for (const ClassicButton* tile : grid.tiles()) {
        QString text = tile->label();
        if (tile->selected()) {
            text += u'*';
        }
        if (!tile->hasAction() && !text.isEmpty()) {
            text += u'!';
        }
        out.append(text);
    }
    return out;
}

QStringList sprites(const ClassicTileGrid& grid) {
    QStringList out;
    for (const ClassicButton* tile : grid.tiles()) {
        out.append(tile->sprite());
    }
    return out;
}

}  // namespace

// Both grids work on one ClassicCatalogueSelection, which holds the category and the two page
// numbers, so a tap in one can change what the other shows. They take it by reference, so each
// test declares it before the grids and it outlives them.
class TstClassicGrids : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(ClassicTheme::registerFonts()); }

    void gridsAlwaysHoldTheirSlots_data() {
        QTest::addColumn<int>("count");
        // Chosen around the limits: nothing at all, exactly the ten category slots, one more than
        // those, and one more than the 25 article slots.
        for (int count : {0, 10, 11, 26}) {
            QTest::addRow("%d items", count) << count;
        }
    }
    void gridsAlwaysHoldTheirSlots() {
        QFETCH(int, count);
        ClassicCatalogueSelection selection;
        ClassicCategoryGrid families(selection);
        ClassicArticleGrid items(selection);
        families.setCategories(categories(count));
        items.setArticles(articles(count));
        // Counting the child widgets as well as tiles() shows that no spare or left-over button
        // stays in the grid after the list is set.
        QCOMPARE(families.findChildren<ClassicButton*>().size(), 10);
        QCOMPARE(items.findChildren<ClassicButton*>().size(), 25);
        QCOMPARE(families.tiles().size(), 10);
        QCOMPARE(items.tiles().size(), 25);
    }

    void tilesSitInTheirDesignPlaces() {
        ClassicCatalogueSelection selection;
        ClassicCategoryGrid families(selection);
        ClassicArticleGrid items(selection);
        // The slots run row by row. Categories have two columns with a step of 90 by 50, so tile 9
        // is column 1, row 4: x = 90, y = 4 * 50 = 200. Articles have five columns with a step of
        // 96 by 100, so tile 24 is at 4 * 96 = 384 and 4 * 100 = 400.
        QCOMPARE(families.designRect(families.tiles()[0]), QRectF(0, 0, 85, 45));
        QCOMPARE(families.designRect(families.tiles()[9]), QRectF(90, 200, 85, 45));
        QCOMPARE(items.designRect(items.tiles()[0]), QRectF(0, 0, 91, 95));
        QCOMPARE(items.designRect(items.tiles()[24]), QRectF(384, 400, 91, 95));
        // This is the design size (90 + 85 by 200 + 45), so the scale is 1 and the geometry equals
        // the design rectangle.
        families.resize(175, 245);
        families.show();
        QCOMPARE(families.tiles()[9]->geometry(), QRect(90, 200, 85, 45));
    }

    void categoryPagesAndSprites() {
        ClassicCatalogueSelection selection;
        ClassicCategoryGrid grid(selection);
        // Ten categories just fit, so no slot is given up for page keys.
        grid.setCategories(categories(10));
        QCOMPARE(shown(grid).first(), QStringLiteral("Família 1"));
        QCOMPARE(shown(grid).last(), QStringLiteral("Família 10"));
        QCOMPARE(sprites(grid),
                 QStringList({"pos_botoes_linha_a_peq.png", "pos_botoes_linha_a_peq.png",
                              "pos_botoes_linha_b_peq.png", "pos_botoes_linha_b_peq.png",
                              "pos_botoes_linha_c_peq.png", "pos_botoes_linha_c_peq.png",
                              "pos_botoes_linha_d_peq.png", "pos_botoes_linha_d_peq.png",
                              "pos_botoes_linha_e_peq.png", "pos_botoes_linha_e_peq.png"}));

        // With one more, the first two slots become page keys and eight are left for categories: 1
        // to 8 on the first page, 9 to 11 on the second. With two pages the one before and the one
        // after are the same, so both keys name page 2.
        grid.setCategories(categories(11));
        QCOMPARE(shown(grid),
                 QStringList({"< Pag 2", "Pag 2 >", "Família 1", "Família 2", "Família 3",
                              "Família 4", "Família 5", "Família 6", "Família 7", "Família 8"}));
        QCOMPARE(grid.tiles()[0]->sprite(), QStringLiteral("pos_botoes_linha_e_peq.png"));
        QCOMPARE(grid.tiles()[1]->sprite(), QStringLiteral("pos_botoes_linha_e_peq.png"));
        // The sprite follows the slot's row and not the category: "Família 1" now sits in the
        // second row and takes that row's sprite. The page keys have a fixed one.
        QCOMPARE(grid.tiles()[2]->sprite(), QStringLiteral("pos_botoes_linha_b_peq.png"));
    }

    void turningTheCategoryPageSelectsItsFirstCategory() {
        ClassicCatalogueSelection selection;
        // A page other than 0, so that the reset after the turn can be seen.
        selection.setArticlePage(3);
        ClassicCategoryGrid grid(selection);
        QStringList asked;
        grid.setOnCategory([&](const QString& id) { asked.append(id); });
        grid.setCategories(categories(11));

        // Pages count from 0 in the selection and from 1 on the keys. Page 1 starts at index 8,
        // which is "F9", and the callback runs as if that category had been tapped.
        grid.tiles()[1]->click();
        QCOMPARE(asked, QStringList{"F9"});
        QCOMPARE(selection.categoryId(), QStringLiteral("F9"));
        QCOMPARE(selection.categoryPage(), 1);
        QCOMPARE(selection.articlePage(), 0);
        QCOMPARE(shown(grid), QStringList({"< Pag 1", "Pag 1 >", "Família 9*", "Família 10",
                                           "Família 11", "", "", "", "", ""}));

        // Forward from the last page leads to the first, and selects it.
        grid.tiles()[1]->click();
        QCOMPARE(asked, QStringList({"F9", "F1"}));
        QCOMPARE(selection.categoryPage(), 0);
        QCOMPARE(shown(grid)[2], QStringLiteral("Família 1*"));
        // Backward from the first leads to the last.
        grid.tiles()[0]->click();
        QCOMPARE(asked, QStringList({"F9", "F1", "F9"}));
        QCOMPARE(selection.categoryPage(), 1);
    }

    void aCategoryTapSelectsItAndStartsTheArticlesAgain() {
        ClassicCatalogueSelection selection;
        ClassicCategoryGrid families(selection);
        ClassicArticleGrid items(selection);
        QStringList asked;
        families.setOnCategory([&](const QString& id) { asked.append(id); });
        families.setCategories(categories(4));
        items.setOnInsert([](const ClassicArticle&) {});
        items.setArticles(articles(30));
        // Two of the 25 slots are page keys, so a page holds 23 articles and the second one starts
        // with number 24.
        items.tiles()[1]->click();
        QCOMPARE(shown(items)[2], QStringLiteral("Artigo 24"));
        // No family is drawn selected before the first tap.
        QVERIFY(!shown(families).join(QString()).contains(u'*'));

        families.tiles()[2]->click();
        QCOMPARE(asked, QStringList{"F3"});
        QCOMPARE(selection.categoryId(), QStringLiteral("F3"));
        QCOMPARE(selection.articlePage(), 0);
        QCOMPARE(shown(families).mid(0, 4),
                 QStringList({"Família 1", "Família 2", "Família 3*", "Família 4"}));
        // The article grid was not touched or given a new list; it follows the page number in the
        // shared selection.
        QCOMPARE(shown(items)[2], QStringLiteral("Artigo 1"));
    }

    void theArticlePageKeyOnlyTurns() {
        ClassicCatalogueSelection selection;
        ClassicArticleGrid grid(selection);
        int inserted = 0;
        grid.setOnInsert([&](const ClassicArticle&) { ++inserted; });
        // 26 articles make two pages: 23 on the first and 3 on the second.
        grid.setArticles(articles(26));
        QCOMPARE(shown(grid).mid(0, 3), QStringList({"< Pag 2", "Pag 2 >", "Artigo 1"}));
        QCOMPARE(shown(grid)[24], QStringLiteral("Artigo 23"));
        QCOMPARE(grid.tiles()[1]->sprite(), QStringLiteral("pos_botoes_linha_e.png"));
        QCOMPARE(grid.tiles()[24]->sprite(), QStringLiteral("pos_botoes_linha_e.png"));
        QCOMPARE(grid.tiles()[5]->sprite(), QStringLiteral("pos_botoes_linha_b.png"));

        grid.tiles()[1]->click();
        QCOMPARE(selection.articlePage(), 1);
        // Unlike the category page key, this one selects no category and hands over no article.
        QCOMPARE(selection.categoryId(), QString());
        QCOMPARE(inserted, 0);
        QCOMPARE(shown(grid).mid(0, 6),
                 QStringList({"< Pag 1", "Pag 1 >", "Artigo 24", "Artigo 25", "Artigo 26", ""}));

        // A new, shorter list keeps the stored page, read modulo its pages.
        selection.setArticlePage(5);
        grid.setArticles(articles(26));
        QCOMPARE(shown(grid)[2], QStringLiteral("Artigo 24"));
        grid.setArticles(articles(3));
        QCOMPARE(shown(grid).mid(0, 4), QStringList({"Artigo 1", "Artigo 2", "Artigo 3", ""}));
    }

    void anArticleTapHandsTheArticleOver() {
        ClassicCatalogueSelection selection;
        ClassicArticleGrid grid(selection);
        QList<ClassicArticle> inserted;
        grid.setOnInsert([&](const ClassicArticle& article) { inserted.append(article); });
        grid.setArticles(articles(3));
        grid.tiles()[1]->click();
        // Three articles need no page keys, so the tile's index is also the index in the list. The
        // whole article is compared, not only its code.
        QCOMPARE(inserted, QList<ClassicArticle>{articles(3)[1]});
    }

    void blankTiles() {
        ClassicCatalogueSelection selection;
        ClassicCategoryGrid families(selection);
        ClassicArticleGrid items(selection);
        items.setOnInsert([](const ClassicArticle&) {});
        // The names "?", "N/a" and "" give a blank tile, and so does the article code "0" whatever
        // its name is. Blanks keep their slot: "Bebidas" stays in the fourth place and does not
        // move up.
        families.setCategories({{"1", "?"}, {"2", "N/a"}, {"3", ""}, {"4", "Bebidas"}});
        items.setArticles({{"0", "Nada"}, {"A", "?"}, {"B", "N/a"}, {"C", ""}, {"D", "Água"}});
        QCOMPARE(shown(families).mid(0, 5), QStringList({"", "", "", "Bebidas", ""}));
        QCOMPARE(shown(items).mid(0, 6), QStringList({"", "", "", "", "Água", ""}));
        for (int slot : {0, 1, 2, 4}) {
            QVERIFY(!families.tiles()[slot]->hasAction());
            QVERIFY(!families.tiles()[slot]->isEnabled());
        }
        // Slot 4 holds the only real article. Slots 5 and 24 lie beyond the end of the list and
        // must be as inactive as the blank entries.
        for (int slot : {0, 1, 2, 3, 5, 24}) {
            QVERIFY(!items.tiles()[slot]->hasAction());
        }
        // Blank tiles keep the sprite of their row.
        QCOMPARE(items.tiles()[24]->sprite(), QStringLiteral("pos_botoes_linha_e.png"));

        items.setArticles({});
        QCOMPARE(shown(items), QStringList(25, QString()));
    }

    void brandHeaders() {
        ClassicBrandHeader header(ClassicBrand::zarozi);
        header.resize(255, 70);
        QImage image(header.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the widget's own window background, so a pixel the header
        // does not paint keeps the transparency of the fill.
        header.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The canvas artwork carries this brand: the header leaves it showing.
        QCOMPARE(qAlpha(image.pixel(30, 35)), 0);

        header.setBrand(ClassicBrand::zivizidi);
        // The image is cleared again, so that the pixels checked next come from the second brand
        // only.
        image.fill(Qt::transparent);
        header.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(QColor(image.pixel(12, 35)), ClassicTheme::zivizidiBadge());
        QCOMPARE(qAlpha(image.pixel(200, 10)), 255);

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&header);
        QVERIFY(accessible);
        // The header is decoration for assistive technology: marked invisible, with no role and no
        // name.
        QVERIFY(accessible->state().invisible);
        QCOMPARE(accessible->role(), QAccessible::NoRole);
        QCOMPARE(accessible->text(QAccessible::Name), QString());
    }

    void nothingReactsWhileBusy() {
        ClassicCatalogueSelection selection;
        ClassicCategoryGrid families(selection);
        ClassicArticleGrid items(selection);
        int calls = 0;
        families.setOnCategory([&](const QString&) { ++calls; });
        items.setOnInsert([&](const ClassicArticle&) { ++calls; });
        families.setCategories(categories(11));
        items.setArticles(articles(26));
        families.setBusy(true);
        items.setBusy(true);
        // The casts give both entries the base type; the braces could not deduce one type from two
        // different pointers.
        for (ClassicTileGrid* grid :
             {static_cast<ClassicTileGrid*>(&families), static_cast<ClassicTileGrid*>(&items)}) {
            for (ClassicButton* tile : grid->tiles()) {
                QVERIFY(!tile->isEnabled());
                // The click is tried on each tile, page keys included, so the zero counts below
                // also prove that no page was turned.
                tile->click();
            }
        }
        QCOMPARE(calls, 0);
        QCOMPARE(selection.categoryPage(), 0);
        QCOMPARE(selection.articlePage(), 0);
        // A busy page key keeps its label and loses its action, hence the "!".
        QCOMPARE(shown(families)[0], QStringLiteral("< Pag 2!"));

        families.setBusy(false);
        // Slot 3 is the second category, after the two page keys. The count reaches 1 because the
        // clicks made while busy were dropped and not saved up.
        families.tiles()[3]->click();
        QCOMPARE(calls, 1);
    }
};

QTEST_MAIN(TstClassicGrids)
#include "tst_classic_grids.moc"
