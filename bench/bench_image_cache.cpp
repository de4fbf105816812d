// Serving a page of article pictures: 64 pictures answered from the cache's
// memory against the same 64 read back from their files and decoded (a fresh
// cache over a warm store, as after a restart).
#include "shell/file_image_store.h"
#include "shell/product_image_cache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroTask>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kPictures = 64;
const QString kScope = QStringLiteral("https://servidor.example/pos|01");

QString addressOf(int index) {
    return QStringLiteral("https://imagens.example/artigo-%1.jpg").arg(index);
}

// A product photo of typical size: 320 x 240 JPEG with some detail.
QByteArray photo(int index) {
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int wave = (x * x + y * (y + index)) / 64 + (x ^ y);
            line[x] = qRgb((wave + index * 40) & 0xff, (wave * 3) & 0xff, (x + y + index) & 0xff);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<FileImageStore> store = std::make_shared<FileImageStore>(dir.path());

    Fixture() {
        for (int i = 0; i < kPictures; ++i) {
            store->write(ProductImageCache::keyFor(kScope, addressOf(i)), photo(i));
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
        loads.push_back(cache.load(kScope, addressOf(i)));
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
