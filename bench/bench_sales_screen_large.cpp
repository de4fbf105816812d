// The sales screen with a catalogue of 100 000 articles in 1 000 families,
// from the session start to the screen painted, against the same requests
// posted bare: the event loop must never stall for more than 100 ms. Prints
// the ratio, the longest stall (stall_ms) and the heap the path leaves in use
// while its screen or replies are held (heap_MiB) and the interface thread's
// CPU time (ui_cpu_ms), on both sides.
#include "ratio_reporter.h"
#include "sales_screen_path.h"
#include "ui/pos_theme.h"

#include <QApplication>

#include <limits>

namespace {

void BM_SalesScreenAt100000(benchmark::State& state) {
    bench::salesScreenStart(state, 100000, 1000);
}
void BM_BareAt100000(benchmark::State& state) {
    bench::bareStart(state, 100000, 1000);
}

}  // namespace

BENCHMARK(BM_SalesScreenAt100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAt100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    PosTheme::apply(app);
    bench::SalesScreenBench screens;
    return bench::runWithRatios(
        argc, argv,
        {{"BM_SalesScreenAt100000", "BM_BareAt100000", std::numeric_limits<double>::infinity()}},
        {{"BM_SalesScreenAt100000", "stall_ms", 100}}, 9);
}
