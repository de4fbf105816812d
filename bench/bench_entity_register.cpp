// The entity register's rows (the search screen's reading of a reply) of a
// reply of 5 000 entities carried two documents deep, against the bare parse
// of its three documents. Prints both and the ratio, which must stay at 2 or
// below.
#include "bench_replies.h"
#include "client/entity_register_rows.h"
#include "foundation/xml_tree.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string_view>

namespace {

constexpr int kRows = 5000;

const QString& reply() {
    static const QString text = bench::envelope(
        QStringLiteral("SX"), QStringLiteral("<Reply><Status>OK</Status><Data>") +
                                  bench::escaped(bench::dataSet(kRows, bench::entityRow)) +
                                  QStringLiteral("</Data></Reply>"));
    return text;
}

// The text of the first leaf whose local name ends so.
QByteArray leafText(const XmlDocument& document, std::string_view suffix) {
    QByteArray text;
    document.forEachElement([&](XmlElement element) {
        if (text.isEmpty() && element.localNameView().ends_with(suffix)) {
            const std::string_view leaf = element.innerTextInPlace().value_or(std::string_view());
            text = QByteArray(leaf.data(), qsizetype(leaf.size()));
            return WalkStep::SkipChildren;
        }
        return WalkStep::Descend;
    });
    return text;
}

void BM_ThreeDocumentsBareParse(benchmark::State& state) {
    for (auto _ : state) {
        const XmlDocument outer = XmlDocument::parse(reply());
        const XmlDocument middle = XmlDocument::parseUtf8(leafText(outer, "Result"));
        const XmlDocument inner = XmlDocument::parseUtf8(leafText(middle, "Data"));
        benchmark::DoNotOptimize(inner.root());
    }
}

void BM_EntityRegisterRows(benchmark::State& state) {
    for (auto _ : state) {
        const QList<PosFieldMap> rows = entityRegisterRows(reply(), true);
        if (rows.size() != kRows) {
            state.SkipWithError("wrong number of rows");
        }
        benchmark::DoNotOptimize(rows.constData());
    }
}

}  // namespace

BENCHMARK(BM_ThreeDocumentsBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntityRegisterRows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Keep freed memory in the process, so that the figures do not measure page faults.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    benchmark::DoNotOptimize(reply().size());
    return bench::runWithRatios(argc, argv,
                                {{"BM_EntityRegisterRows", "BM_ThreeDocumentsBareParse", 2.0}});
}
