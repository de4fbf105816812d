// One keystroke of the document history's filter over 5 000 documents
// against a bare substring test over the same normalised texts. Prints both
// and their ratio, which must stay within 1.5.
#include "backoffice/history_filter.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kDocuments = 5000;
// What the person has typed so far; one in ten documents is Joana's.
const QString kSearch = QStringLiteral("Joana Silva 5");

// The list is built on the first call and kept for the life of the process, so both benchmarks run
// over the same documents and the same normalised texts.
const HistoryFilter& filter() {
    static const HistoryFilter documents = [] {
        QList<PosHistoryDocument> list;
        list.reserve(kDocuments);
        for (int i = 0; i < kDocuments; ++i) {
            // Each field follows from i, so the list is the same in every run. For i = 30 the
            // document has ticket 10030, type FS, number 31, date 2024-05-03 12:30:00 and total
            // 30,30, and it is Joana Silva's. The day is 1 + i % 28 and so stays between 01 and
            // 28.
            list.append(
                {.ticket = QString::number(10000 + i),
                 .documentType = i % 7 == 0 ? QStringLiteral("FT") : QStringLiteral("FS"),
                 .series = QStringLiteral("A"),
                 .number = QString::number(i + 1),
                 .date = QStringLiteral("2024-05-%1 12:%2:00")
                             .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                             .arg(i % 60, 2, 10, QLatin1Char('0')),
                 .total = QStringLiteral("%1,%2").arg(i % 90).arg(i % 100, 2, 10, QLatin1Char('0')),
                 .customerName = i % 10 == 0 ? QStringLiteral("Joana Silva")
                                             : QStringLiteral("Cliente %1").arg(i),
                 .customerVat = QString::number(500000000 + i),
                 .table = QString::number(i % 30)});
        }
        return HistoryFilter(std::move(list));
    }();
    return documents;
}

void BM_BareSubstringTest(benchmark::State& state) {
    const QList<QString>& texts = filter().normalizedTexts();
    // Normalised once, ahead of the loop, so the baseline times the substring tests alone;
    // matching() is handed the raw text on each iteration.
    const QString needle = HistoryFilter::normalizeSearch(kSearch);
    for (auto _ : state) {
        int found = 0;
        for (const QString& text : texts) {
            found += text.contains(needle) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_FilterKeystroke(benchmark::State& state) {
    for (auto _ : state) {
        const QList<qsizetype> passing = filter().matching(kSearch);
        // An empty result marks the benchmark as failed, since a filter that finds nothing could
        // otherwise pass for a fast one.
        if (passing.isEmpty()) {
            state.SkipWithError("nothing passed");
        }
        benchmark::DoNotOptimize(passing.constData());
    }
}

}  // namespace

BENCHMARK(BM_BareSubstringTest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // The strings must equal the names of the functions registered above, so renaming a benchmark
    // means changing them here too.
    return bench::runWithRatios(argc, argv, {{"BM_FilterKeystroke", "BM_BareSubstringTest", 1.5}});
}
