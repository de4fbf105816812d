// Serving a page of article pictures: 64 pictures answered from the cache's
// memory against the same 64 read back from their files and decoded (a fresh
// cache over a warm store, as after a restart).
#include "product_photos.h"
#include "shell/file_image_store.h"
#include "shell/product_image_cache.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kPictures = 64;

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<FileImageStore> store = std::make_shared<FileImageStore>(dir.path());

    Fixture() {
        for (int i = 0; i < kPictures; ++i) {
            store->write(ProductImageCache::keyFor(bench::kPhotoScope, bench::photoAddress(i)),
                         bench::photo(i));
        }
    }
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

// Asks for every picture at once, as a page of tiles does, then waits for all.
QCoro::Task<qsizetype> servePage(ProductImageCache& cache) {
    std::vector<QCoro::Task<QImage>> loads;
    loads.reserve(kPictures);
    for (int i = 0; i < kPictures; ++i) {
        loads.push_back(cache.load(bench::kPhotoScope, bench::photoAddress(i)));
    }
    qsizetype pixels = 0;
    for (auto& load : loads) {
        const QImage image = co_await load;
        pixels += qsizetype(image.width()) * image.height();
    }
    co_return pixels;
}

qsizetype serveAll(ProductImageCache& cache) {
    return QCoro::waitFor(servePage(cache));
}

void BM_SixtyFourFromMemory(benchmark::State& state) {
    ProductImageCache cache(fixture().store);
    serveAll(cache);
    for (auto _ : state) {
        benchmark::DoNotOptimize(serveAll(cache));
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}

void BM_SixtyFourFromFiles(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto cache = std::make_unique<ProductImageCache>(fixture().store);
        state.ResumeTiming();
        benchmark::DoNotOptimize(serveAll(*cache));
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}

}  // namespace

BENCHMARK(BM_SixtyFourFromMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SixtyFourFromFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
