// The supplier picker with long result lists, against the loopback test back
// office on a thread of its own. Each run opens the picker, types a query,
// taps the search button, waits for the results painted, and scrolls them
// with the wheel (notches, then a jump to the end and back up). The bare path
// posts the same request and parses its reply with pugixml. Printed per size,
// as medians of the runs: the time from the tap to the list painted and its
// ratio to bare, the longest stall of the event loop while searching and
// while scrolling, the longest scroll step, the heap each side still holds at
// its end, and the peak each side reached. Budgets (bench::Budgets) at 5 000
// suppliers and at 50 000.
#include "backoffice/pos_supplier_search_screen.h"
#include "client/pos_service.h"
#include "loopback_back_office.h"
#include "screen_bench.h"

#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int kShopSuppliers = 5000;
constexpr int kWheelNotches = 20;
const QString kQuery = u"lda"_s;

// The suppliers as the server lists them, one in seven with a long name.
QString suppliers(int count) {
    QString rows;
    rows.reserve(count * 160);
    for (int i = 1; i <= count; ++i) {
        const QString name =
            i % 7 == 0
                ? u"Distribuidora Alimentar do Norte e Centro &amp; Filhos, Lda nº %1"_s.arg(i)
                : u"Fornecedor %1, Lda"_s.arg(i);
        rows +=
            u"<Table><Entidade>%1</Entidade><Nome>%2</Nome><Contribuinte>%3</Contribuinte>"
            "</Table>"_s.arg(i)
                .arg(name)
                .arg(500000000 + i);
    }
    return bench::dataSetReply(rows);
}

using Run = bench::ScrolledSearchRun;

bool bare(bench::LoopbackBackOffice& office, QNetworkAccessManager& manager, int count, Run& run) {
    const std::function<PosRequest()> search =
        bench::sessionRequest(office.session(), &PosService::searchSuppliersRequest, kQuery);
    return bench::timeBareSide(run, manager, office.endpoint(), {search}).rows.at(0) == count;
}

bool screen(bench::LoopbackBackOffice& office, int count, Run& run) {
    bench::ScreenRun shown;
    Navigator& navigator = shown.navigator();
    auto* page = new PosSupplierSearchScreen(office.session());
    navigator.push(page);
    bench::paintNow(&navigator);
    page->findChild<QLineEdit*>(u"supplierSearchQuery"_s)->setText(kQuery);
    auto* search = page->findChild<QToolButton*>(u"supplierSearchButton"_s);
    PosSupplierSearchScreenState& state = page->state();

    shown.search(
        run, state, [search] { search->click(); },
        [&state] { return state.searched() && !state.searching(); });
    const bool listed = state.results().size() == count && !state.failed();

    const bool between = shown.scroll(page, kWheelNotches, run);
    run.heap = shown.heap();
    return listed && between;
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = bench::screenApplication(argc, argv);
    bench::Budgets budgets(kShopSuppliers);
    const bench::Options chosen =
        bench::options(argc, argv, 5, {500, 1000, 2000, budgets.shop(), budgets.tenTimes()});
    bench::LoopbackBackOffice office;
    QNetworkAccessManager manager;
    std::printf("%9s %9s %9s %8s %9s %9s %9s %9s %9s %9s %9s %7s\n", "suppliers", "bare", "search",
                "ratio", "stall se", "stall sc", "step", "heap bare", "heap scr", "peak bare",
                "peak scr", "ratio");
    const auto serve = [&office](int count) {
        bench::answer(office, u"Mob:ReadSupplier"_s, suppliers(count));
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
    if (!bench::eachSize<Run>(chosen, office, manager,
                              "suppliers: a side did not read or list every one", bare, screen,
                              serve, row)) {
        return 1;
    }
    std::printf("times and stalls in ms, heap and peaks in MiB\n");
    return budgets.conclude("suppliers");
}
