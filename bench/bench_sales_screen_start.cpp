// Session start to the sales screen painted on a single-till terminal, with a
// catalogue of 200 articles in 10 families and of 20 000 in 400, against the
// same requests posted bare. Budgets: at most 5 times bare at 200 articles and
// 3 times at 20 000. Each run also prints the event loop's longest stall
// (stall_ms), the heap the path leaves in use (heap_MiB) and the interface
// thread's CPU time (ui_cpu_ms).
#include "ratio_reporter.h"
#include "sales_screen_path.h"
#include "ui/pos_theme.h"

#include <QApplication>

namespace {

void BM_SalesScreenAt200(benchmark::State& state) {
    bench::salesScreenStart(state, 200, 10);
}
void BM_BareAt200(benchmark::State& state) {
    bench::bareStart(state, 200, 10);
}
void BM_SalesScreenAt20000(benchmark::State& state) {
    bench::salesScreenStart(state, 20000, 400);
}
void BM_BareAt20000(benchmark::State& state) {
    bench::bareStart(state, 20000, 400);
}

}  // namespace

BENCHMARK(BM_SalesScreenAt200)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAt200)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesScreenAt20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAt20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    PosTheme::apply(app);
    bench::SalesScreenBench screens;
    return bench::runWithRatios(argc, argv,
                                {{"BM_SalesScreenAt200", "BM_BareAt200", 5},
                                 {"BM_SalesScreenAt20000", "BM_BareAt20000", 3}});
}
