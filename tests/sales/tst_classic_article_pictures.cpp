// Article tiles against the test back office: the catalogue names the
// pictures, the same server answers their GETs, and the tiles show what a
// person would see while a picture loads, once it came and when it failed.
#include "client/classic_pos_repository.h"
#include "sales/cached_article_image.h"
#include "sales/classic_article_grid.h"
#include "sales/classic_brand_header.h"
#include "sales/classic_category_grid.h"
#include "settings/build_settings.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/page_snapshot.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"
#include "support/test_certificates.h"
#include "ui/classic_button.h"
#include "ui/classic_canvas.h"
#include "ui/classic_theme.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QStandardPaths>
#include <QTest>

namespace {

// Set on the grid as the front part of a picture's key; it is not the address the pictures come
// from.
const QString kNamespace = QStringLiteral("https://loja.example.com/|01");

// Draws a disc of the one colour with a smaller disc of the other in its middle, on white. Given
// the same colour twice, the middle is one flat area, so a single pixel can be compared exactly.
QByteArray png(const QColor& colour, const QColor& accent) {
    QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(20, 20, 120, 120));
    p.setBrush(accent);
    p.drawEllipse(QRectF(55, 55, 50, 50));
    // The painter is still in scope, so it has to be ended before the image is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Null for a tile without a picture, since qobject_cast gives null both for another type and for a
// null pointer.
CachedArticleImage* pictureOf(ClassicButton* tile) {
    return qobject_cast<CachedArticleImage*>(tile->content());
}

}  // namespace

// Each test gets its own server, but the picture cache is shared between them: a path used twice
// could be answered from there and leave the server's request count short. The tests therefore
// take their paths from freshPath() and count requests per path. Loading goes on in the event
// loop, which is why its results are waited for with the POS_TRY checks.
class TstClassicArticlePictures : public QObject {
    Q_OBJECT

  public:
    TstClassicArticlePictures() { trustTestCa(); }

  private:
    // Made in init() and dropped in cleanup(), so article() works only inside a test.
    std::unique_ptr<TestBackOfficeServer> m_server;
    // Counts on through the whole run; resetting it in init() would repeat paths.
    int m_paths = 0;

    // A path no earlier test asked for, so the shared cache has not seen it.
    QString freshPath(const QString& name) {
        // In a full run the paths end in cafe-1, broken-2, broken-3, agua-4 and so on.
        return QStringLiteral("/img/%1-%2.png").arg(name).arg(++m_paths);
    }
    // The endpoint lends scheme, host and port; its path is replaced by the picture's.
    ClassicArticle article(const QString& reference, const QString& path) const {
        QUrl url = m_server->endpoint();
        url.setPath(path);
        return {reference, QStringLiteral("Artigo ") + reference, QStringLiteral("1"), url};
    }
    // Sized before it is shown, so the first painting already has the final layout.
    static void show(QWidget& widget, QSize size) {
        widget.resize(size);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, kBackstopMs));
    }

  private slots:
    void initTestCase() {
        QVERIFY(ClassicTheme::registerFonts());
        // Test mode has to come first: it moves the standard locations away from the user's own,
        // and the next statement deletes a folder there.
        QStandardPaths::setTestModeEnabled(true);
        // The path numbers start again at 1 in each run, so pictures kept from an earlier run
        // could pass for loaded ones.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
             QStringLiteral("/pos_product_images_v1"))
            .removeRecursively();
    }
    void init() {
        BuildSettings::instance().serviceNamespaceUri = QStringLiteral("urn:pos/");
        m_server = std::make_unique<TestBackOfficeServer>();
        BackOfficeActions::openSampleShop(*m_server);
        QVERIFY(m_server->start());
    }
    void cleanup() {
        m_server.reset();
        // The settings are one shared object, so the defaults are put back for whatever runs next.
        BuildSettings::instance() = BuildSettings{};
    }

    // Follows one picture from the catalogue to the screen: Waiting until the grid is shown,
    // Loading while the server holds the reply, Shown after the release. One pixel is compared
    // before and after, so the states are checked against what is really drawn.
    void theCataloguesPictureShowsAfterItsPlaceholder() {
        const QString path = freshPath(QStringLiteral("cafe"));
        for (BackOfficeWorld::Product& product : m_server->world().products) {
            if (product.reference == u"CAFE") {
                // Drops the leading slash, so "/img/cafe-1.png" becomes "img/cafe-1.png"; the base
                // address set below ends in one.
                product.image = path.mid(1);
            }
        }
        // The last argument holds the reply back until releasePictures(), so that the Loading
        // state lasts long enough to be checked.
        m_server->setPicture(path, ScriptedReply::bytes(png(Qt::red, Qt::red), "image/png"), true);
        GlobalData::Fields fields;
        fields.sessao = QStringLiteral("KEY");
        fields.empresa = QStringLiteral("01");
        fields.caminho = QStringLiteral("https://127.0.0.1:%1/").arg(m_server->port());
        fields.apiOverride = m_server->endpoint().toString();
        ClassicPosRepository repository{GlobalData(fields)};
        auto loading = repository.loadLayout();
        POS_AWAIT(loading);
        const QList<ClassicArticle> drinks = repository.articles(QStringLiteral("1"));
        QCOMPARE(drinks.size(), 2);
        QVERIFY(drinks[0].image);

        ClassicCatalogueSelection selection;
        ClassicArticleGrid grid(selection);
        grid.setImageNamespace(kNamespace);
        grid.setArticles(drinks);
        CachedArticleImage* picture = pictureOf(grid.tiles()[0]);
        QVERIFY(picture);
        QVERIFY(!pictureOf(grid.tiles()[1]));  // no picture: the label shows
        QCOMPARE(picture->state(), CachedArticleImage::State::Waiting);
        show(grid, ClassicArticleGrid::kDesignSize);
        POS_TRY_COMPARE(m_server->pictureRequests(path), 1);
        QCOMPARE(picture->state(), CachedArticleImage::State::Loading);
        QCOMPARE(picture->pictureKey(), kNamespace + u'|' + drinks[0].image->toString());
        // At the design size this point lies on the first tile's picture, inside the disc.
        const QPoint middle(45, 35);
        // The point must not be red yet, or the same check after the release would prove nothing.
        QVERIFY(QColor(renderPage(&grid, grid.size()).pixel(middle)) != QColor(Qt::red));

        m_server->releasePictures();
        POS_TRY_COMPARE(picture->state(), CachedArticleImage::State::Shown);
        QCOMPARE(QColor(renderPage(&grid, grid.size()).pixel(middle)), QColor(Qt::red));
    }

    void aPictureThatCannotBeShown_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::newRow("not found") << ScriptedReply::bytes("sem imagem", "text/plain", 404);
        // The body starts with a GIF signature and is labelled as a GIF, so neither the type nor
        // the first bytes give it away.
        QTest::newRow("not a picture") << ScriptedReply::bytes("GIF89a garbage", "image/gif");
    }
    void aPictureThatCannotBeShown() {
        QFETCH(ScriptedReply, reply);
        const QString path = freshPath(QStringLiteral("broken"));
        m_server->setPicture(path, reply);
        ClassicCatalogueSelection selection;
        ClassicArticleGrid grid(selection);
        int inserted = 0;
        grid.setOnInsert([&](const ClassicArticle&) { ++inserted; });
        grid.setArticles({article(QStringLiteral("X"), path)});
        show(grid, ClassicArticleGrid::kDesignSize);
        CachedArticleImage* picture = pictureOf(grid.tiles()[0]);
        POS_TRY_COMPARE(picture->state(), CachedArticleImage::State::Failed);
        // The tile stays usable.
        grid.tiles()[0]->click();
        QCOMPARE(inserted, 1);
    }

    // Two tiles with the same address must share one load, and setting the same articles again
    // must neither load again nor replace the widget.
    void oneLoadPerPicture() {
        const QString path = freshPath(QStringLiteral("agua"));
        m_server->setPicture(path, ScriptedReply::bytes(png(Qt::blue, Qt::white), "image/png"));
        ClassicCatalogueSelection selection;
        ClassicArticleGrid grid(selection);
        const QList<ClassicArticle> both = {article(QStringLiteral("A"), path),
                                            article(QStringLiteral("B"), path)};
        grid.setArticles(both);
        show(grid, ClassicArticleGrid::kDesignSize);
        POS_TRY_COMPARE(pictureOf(grid.tiles()[1])->state(), CachedArticleImage::State::Shown);
        CachedArticleImage* first = pictureOf(grid.tiles()[0]);
        POS_TRY_COMPARE(first->state(), CachedArticleImage::State::Shown);
        // repaint() paints at once, so each round gives the tiles a chance to ask again.
        for (int i = 0; i < 3; ++i) {
            grid.setArticles(both);
            grid.repaint();
        }
        QCOMPARE(pictureOf(grid.tiles()[0]), first);
        QCOMPARE(first->state(), CachedArticleImage::State::Shown);
        // Read last, so the count covers both tiles and the three repeats.
        QCOMPARE(m_server->pictureRequests(path), 1);
    }

    // The tile keeps its widget when its article gets another address, so the same pointer is
    // followed from one picture to the next.
    void aTileShownAnotherPictureLoadsIt() {
        const QString before = freshPath(QStringLiteral("antes"));
        const QString after = freshPath(QStringLiteral("depois"));
        // The first picture has a white middle and the second a red one, so a stale picture would
        // fail the pixel check.
        m_server->setPicture(before, ScriptedReply::bytes(png(Qt::green, Qt::white), "image/png"));
        m_server->setPicture(after, ScriptedReply::bytes(png(Qt::red, Qt::red), "image/png"));
        ClassicCatalogueSelection selection;
        ClassicArticleGrid grid(selection);
        grid.setArticles({article(QStringLiteral("A"), before)});
        show(grid, ClassicArticleGrid::kDesignSize);
        CachedArticleImage* picture = pictureOf(grid.tiles()[0]);
        POS_TRY_COMPARE(picture->state(), CachedArticleImage::State::Shown);

        grid.setArticles({article(QStringLiteral("A"), after)});
        // No events have been processed since the change, so the old picture must have been given
        // up within setArticles() itself.
        QCOMPARE(picture->state(), CachedArticleImage::State::Waiting);
        POS_TRY_COMPARE(m_server->pictureRequests(after), 1);
        POS_TRY_COMPARE(picture->state(), CachedArticleImage::State::Shown);
        QCOMPARE(QColor(renderPage(&grid, grid.size()).pixel(45, 35)), QColor(Qt::red));
        QCOMPARE(m_server->pictureRequests(before), 1);
    }

    // Builds a whole selling page and saves it at two sizes, then the button sprites, then the
    // brands. Loading and saving are checked; the look is left to whoever opens the files.
    void screenshots() {
        const QColor fruit[] = {QColor(0x6d, 0x3b, 0x1f), QColor(0xd3, 0x2f, 0x2f),
                                QColor(0xf9, 0xa8, 0x25), QColor(0x38, 0x8e, 0x3c)};
        QList<ClassicArticle> items;
        const QStringList names = {
            "Café",           "Galão",       "Sumo de laranja natural",
            "Água 50cl",      "Tosta mista", "Croissant com fiambre e queijo",
            "Pastel de nata", "Bolo do dia", "Chá",
            "Cerveja",        "Vinho tinto", "Sandes de presunto"};
        for (int i = 0; i < names.size(); ++i) {
            // Every third article gets a picture: with twelve names i is 0, 3, 6 and 9, which
            // picks fruit[0] to fruit[3]. A thirteenth name would need a fifth colour.
            if (i % 3 == 0) {
                const QString path = freshPath(QStringLiteral("menu"));
                m_server->setPicture(
                    path, ScriptedReply::bytes(png(fruit[i / 3], Qt::white), "image/png"));
                ClassicArticle withPicture = article(QString::number(i + 1), path);
                withPicture.description = names[i];
                items.append(withPicture);
            } else {
                items.append({QString::number(i + 1), names[i], "1"});
            }
        }
        QList<ClassicCategory> families;
        for (const char* name :
             {"Bebidas", "Cafetaria", "Pastelaria", "Cozinha", "Vinhos", "Cervejas", "Sobremesas",
              "Gelados", "Snacks", "Menus", "Extras", "Take-away", "Promoções", "Diversos"}) {
            // The size before the append numbers the families from 1, so "2", chosen below, is
            // Cafetaria.
            families.append({QString::number(families.size() + 1), QString::fromUtf8(name)});
        }

        ClassicCanvas canvas;
        ClassicCatalogueSelection selection;
        selection.chooseCategory(QStringLiteral("2"), 0);
        // Kept in a variable because the last loop changes its brand.
        auto* brand = new ClassicBrandHeader(ClassicBrand::zarozi);
        canvas.place(brand, QRectF(10, 4, 255, 70));
        const QStringList actions = {"Inserir", "Eliminar", "Elim. tudo", "Entidades", "Artigos",
                                     "KeyPad",  "Copiar",   "Relatórios", "Histórico", "Outros"};
        for (int i = 0; i < actions.size(); ++i) {
            auto* button = new ClassicButton(actions[i], "pos_botoes_cinza_peq.png", 12);
            button->setSelected(i == 0);
            button->setOnTap([] {});
            // Five to a row: "Relatórios", index 7, lands in column 2 of row 1, at x 640 and y 44.
            canvas.place(button, QRectF(480 + 80 * (i % 5), 14 + 30 * (i / 5), 75, 25));
        }
        const QStringList keys = {"1", "2", "3", "4", "5", "6",      "7",    "8",
                                  "9", "C", "0", ",", "*", "Fechar", "Quick"};
        for (int i = 0; i < keys.size(); ++i) {
            const QString sprite = keys[i] == u"Fechar"  ? "pos_botoes_linha_c_peq.png"
                                   : keys[i] == u"Quick" ? "pos_botoes_linha_e_peq.png"
                                                         : "pos_botoes_azul_peq.png";
            auto* key = new ClassicButton(keys[i], sprite, keys[i] == u"Fechar" ? 15 : 14);
            key->setOnTap([] {});
            // Three to a row: "Fechar", index 13, lands in column 1 of row 4, at x 344 and y 290,
            // and ends at y 335, just above the categories at 340.
            canvas.place(key, QRectF(284 + 60 * (i % 3), 90 + 50 * (i / 3), 55, 45));
        }
        auto* categoryGrid = new ClassicCategoryGrid(selection);
        categoryGrid->setCategories(families);
        canvas.place(categoryGrid, QRectF(284, 340, 175, 245));
        // Takes the same selection object as the category grid, so both work on one chosen
        // category.
        auto* articleGrid = new ClassicArticleGrid(selection);
        articleGrid->setImageNamespace(kNamespace);
        articleGrid->setOnInsert([](const ClassicArticle&) {});
        articleGrid->setArticles(items);
        canvas.place(articleGrid, QRectF(480, 90, 475, 495));

        for (const QSize size : {QSize(970, 600), QSize(1280, 800)}) {
            show(canvas, size);
            // Each picture must be in before the snapshot, or the file could show a placeholder.
            for (ClassicButton* tile : articleGrid->tiles()) {
                if (CachedArticleImage* picture = pictureOf(tile)) {
                    POS_TRY_COMPARE(picture->state(), CachedArticleImage::State::Shown);
                }
            }
            QVERIFY(QFile::exists(saveSnapshot(
                &canvas, size,
                QStringLiteral("classic_canvas_%1x%2").arg(size.width()).arg(size.height()))));
        }
        ClassicCanvas buttons;
        const QStringList sprites = {"pos_botoes_cinza_peq.png", "pos_botoes_azul_peq.png",
                                     "pos_botoes_linha_a_peq.png", "pos_botoes_linha_c_peq.png",
                                     "pos_botoes_linha_e_peq.png"};
        // One column per sprite, 90 apart, with the selected state 80 lower: the third sprite,
        // selected, has its wide button at 680, 190 and its key at 690, 220.
        for (int i = 0; i < sprites.size(); ++i) {
            for (int selected = 0; selected < 2; ++selected) {
                auto* wide = new ClassicButton(selected ? "Inserir" : "Eliminar", sprites[i], 12);
                wide->setSelected(selected == 1);
                buttons.place(wide, QRectF(500 + 90 * i, 110 + 80 * selected, 75, 25));
                auto* key =
                    new ClassicButton(selected ? "Fechar" : "7", sprites[i], selected ? 15 : 14);
                key->setSelected(selected == 1);
                buttons.place(key, QRectF(510 + 90 * i, 140 + 80 * selected, 55, 45));
            }
        }
        for (const QSize size : {QSize(970, 600), QSize(1280, 800)}) {
            QVERIFY(QFile::exists(saveSnapshot(
                &buttons, size,
                QStringLiteral("classic_buttons_%1x%2").arg(size.width()).arg(size.height()))));
        }

        for (const ClassicBrand kind :
             {ClassicBrand::zarozi, ClassicBrand::zivizidi, ClassicBrand::vuzuzor}) {
            brand->setBrand(kind);
            // The header was placed to end at 265, 74, so a corner of 280 by 84 takes it in with a
            // margin.
            const QImage image = renderPage(&canvas, QSize(970, 600)).copy(0, 0, 280, 84);
            // save() makes no folder, so screenshots has to exist in the working directory by now.
            QVERIFY(image.save(QDir::current().absoluteFilePath(
                QStringLiteral("screenshots/classic_brand_%1.png").arg(int(kind)))));
        }
    }
};

QTEST_MAIN(TstClassicArticlePictures)
#include "tst_classic_article_pictures.moc"
