// The stock screen's product search with a long reply, against the loopback
// test back office on a thread of its own. Each run opens the screen, types a
// reference, presses Return and waits for the products painted (the first 80
// of the reply), then scrolls the page with the wheel; the bare path posts the
// same request and parses its reply with pugixml. Printed per size, as
// medians of the runs: the time from Return to the list painted and its ratio
// to bare, the longest stall of the event loop while searching and while
// scrolling, the longest scroll step, the heap each side still holds at its
// end and the peak each side reached. Budgets (bench::Budgets) at 1 000
// products in the reply and at 10 000.
#include "backoffice/pos_stock_screen.h"
#include "client/pos_product_reader.h"
#include "client/pos_service.h"
#include "loopback_back_office.h"
#include "platform/fake_speech_recognizer.h"
#include "screen_bench.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int kShopProducts = 1000;
constexpr int kWheelNotches = 20;
const QString kQuery = u"cafe"_s;

GlobalData stockSession(bench::LoopbackBackOffice& office) {
    GlobalData::Fields fields = SignedInBackOffice::signedInFields();
    fields.nivel = u"1"_s;
    return office.session(fields);
}

using Run = bench::ScrolledSearchRun;

bool bare(bench::LoopbackBackOffice& office, QNetworkAccessManager& manager, int count, Run& run) {
    const std::function<PosRequest()> search = bench::sessionRequest(
        stockSession(office), &PosService::searchProdutosRequest, u"0"_s, kQuery);
    return bench::timeBareSide(run, manager, office.endpoint(), {search}).rows.at(0) == count;
}

bool screen(bench::LoopbackBackOffice& office, int count, Run& run) {
    // Made before the run, so that the screen goes before it.
    FakeSpeechRecognizer recognizer(false);
    PosStockScreenState::Dependencies dependencies;
    dependencies.recognizer = &recognizer;
    bench::ScreenRun shown;
    Navigator& navigator = shown.navigator();
    auto* page = new PosStockScreen(stockSession(office), std::move(dependencies));
    navigator.pushAndRemoveAll(page);
    bench::paintNow(&navigator);
    auto* search = page->findChild<QLineEdit*>(u"stockProductSearch"_s);
    search->setText(kQuery);
    PosStockScreenState& state = page->state();

    shown.search(
        run, state, [search] { QTest::keyClick(search, Qt::Key_Return); },
        [&state] { return !state.loading() && !state.products().isEmpty(); });
    const bool listed = state.products().size() ==
                            std::min<qsizetype>(count, PosProductReader::kMaxStockProducts) &&
                        !state.statusMessage();

    const bool between = shown.scroll(page, kWheelNotches, run);
    navigator.pushAndRemoveAll(new NavigatorPage);
    bench::settle();
    run.heap = shown.heap();
    return listed && between;
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = bench::screenApplication(argc, argv);
    bench::Budgets budgets(kShopProducts);
    const bench::Options chosen =
        bench::options(argc, argv, 15, {100, budgets.shop(), 5000, budgets.tenTimes()});
    bench::LoopbackBackOffice office;
    QNetworkAccessManager manager;
    std::printf("%9s %9s %9s %8s %9s %9s %9s %9s %9s %9s %9s %7s\n", "products", "bare", "search",
                "ratio", "stall se", "stall sc", "step", "heap bare", "heap scr", "peak bare",
                "peak scr", "ratio");
    const auto serve = [&office](int count) {
        bench::answer(office, u"Mob:POS.ReadProduct"_s, bench::productSearchReply(count));
    };
    const auto row = [&budgets](int count, const bench::Median<Run>& med) {
        const double ratio = med(&Run::search) / med(&Run::bare);
        const double peakRatio = med(&Run::peak) / med(&Run::barePeak);
        std::printf("%9d %9.1f %9.1f %8.2f %9.1f %9.1f %9.1f %9.2f %9.2f %9.2f %9.2f %7.2f\n",
                    count, med(&Run::bare), med(&Run::search), ratio, med(&Run::searchStall),
                    med(&Run::scrollStall), med(&Run::scrollStep), med(&Run::bareHeap),
                    med(&Run::heap), med(&Run::barePeak), med(&Run::peak), peakRatio);
        budgets.check(count, ratio, std::max(med(&Run::searchStall), med(&Run::scrollStall)),
                      peakRatio);
    };
    if (!bench::eachSize<Run>(chosen, office, manager, "products: a side did not read or list them",
                              bare, screen, serve, row)) {
        return 1;
    }
    std::printf("times and stalls in ms, heap and peaks in MiB\n");
    return budgets.conclude("products");
}
