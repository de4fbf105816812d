// Painting the sales canvas at 1280 x 800 with 25 article tiles that show
// pictures already in memory, against the same canvas with 25 plain tiles.
// Prints both and their ratio, which should stay at 1.5 or below.
#include "fastest_in_turns.h"
#include "product_photos.h"
#include "sales/cached_article_image.h"
#include "sales/classic_article_grid.h"
#include "sales/classic_category_grid.h"
#include "shell/file_image_store.h"
#include "shell/product_image_cache.h"
#include "ui/classic_canvas.h"
#include "ui/classic_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kTiles = 25;
const QSize kWindow(1280, 800);

QList<ClassicArticle> articles(bool pictures) {
    QList<ClassicArticle> out;
    for (int i = 0; i < kTiles; ++i) {
        ClassicArticle article{QString::number(i + 1),
                               QStringLiteral("Artigo de teste %1").arg(i + 1),
                               QStringLiteral("1")};
        if (pictures) {
            article.image = QUrl(bench::photoAddress(i));
        }
        out.append(article);
    }
    return out;
}

// A canvas as the sales screen has it: families and articles.
struct SalesCanvas {
    ClassicCanvas canvas;
    ClassicCatalogueSelection selection;
    ClassicArticleGrid* grid = new ClassicArticleGrid(selection);
    QImage target{kWindow, QImage::Format_ARGB32_Premultiplied};

    explicit SalesCanvas(bool pictures) {
        auto* families = new ClassicCategoryGrid(selection);
        families->setCategories({{"1", "Bebidas"}, {"2", "Cozinha"}, {"3", "Pastelaria"}});
        canvas.place(families, QRectF(284, 340, 175, 245));
        grid->setImageNamespace(bench::kPhotoScope);
        grid->setOnInsert([](const ClassicArticle&) {});
        grid->setArticles(articles(pictures));
        canvas.place(grid, QRectF(480, 90, 475, 495));
        canvas.resize(kWindow);
        canvas.show();
        paint();
        // Pictures come from the store on worker threads; wait until every one shows.
        QElapsedTimer waited;
        waited.start();
        while (pictures && !allShown() && waited.elapsed() < 10'000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        paint();
    }
    bool allShown() const {
        for (ClassicButton* tile : grid->tiles()) {
            auto* picture = qobject_cast<CachedArticleImage*>(tile->content());
            if (picture && picture->state() != CachedArticleImage::State::Shown) {
                return false;
            }
        }
        return true;
    }
    void paint() { canvas.render(&target); }
};

void paintLoop(benchmark::State& state, bool pictures) {
    SalesCanvas sales(pictures);
    if (pictures && !sales.allShown()) {
        state.SkipWithError("the pictures did not load");
        return;
    }
    for (auto _ : state) {
        sales.paint();
    }
}

void BM_CanvasWithPlainTiles(benchmark::State& state) {
    paintLoop(state, false);
}
void BM_CanvasWithPictureTiles(benchmark::State& state) {
    paintLoop(state, true);
}

// Both canvases painted in turn, so the machine's other load falls on both
// alike; the fastest paint of each is compared, as load only adds to a paint.
void printRatio() {
    SalesCanvas plain(false);
    SalesCanvas pictures(true);
    if (!pictures.allShown()) {
        std::printf("the pictures did not load\n");
        return;
    }
    const auto [fastestPlain, fastestPictures] = bench::fastestInTurns(
        200, [&plain] { plain.paint(); }, [&pictures] { pictures.paint(); });
    std::printf(
        "fastest paint at 1280 x 800: plain tiles %.0f us, picture tiles %.0f us, "
        "ratio %.2f (at most 1.50)\n",
        fastestPlain / 1000, fastestPictures / 1000, fastestPictures / fastestPlain);
}

}  // namespace

BENCHMARK(BM_CanvasWithPlainTiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasWithPictureTiles)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ClassicTheme::registerFonts();
    QStandardPaths::setTestModeEnabled(true);
    FileImageStore store(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    for (int i = 0; i < kTiles; ++i) {
        store.write(ProductImageCache::keyFor(bench::kPhotoScope, bench::photoAddress(i)),
                    bench::photo(i));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio();
    return 0;
}
