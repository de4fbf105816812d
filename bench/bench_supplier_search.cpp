// The supplier picker with long result lists, against the loopback test back
// office. Each run opens the picker, types a query, taps the search button,
// waits for the results painted, and scrolls them with the wheel (notches,
// then a jump to the end and back up). The bare path posts the same request
// and parses its reply with pugixml. Printed per size, as medians of the
// runs: the time from the tap to the list painted and its ratio to bare, the
// longest stall of the event loop while searching and while scrolling, the
// longest scroll step, and the heap each side still holds at its end.
// Budgets at 5 000 suppliers: the ratio at most 3, no stall over 100 ms.
#include "backoffice/pos_supplier_search_screen.h"
#include "client/pos_service.h"
#include "screen_bench.h"
#include "support/signed_in_back_office.h"

#include <QLineEdit>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBudgetSuppliers = 5000;
constexpr double kRatioBudget = 3;
constexpr double kStallBudget = 100;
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

bool bare(SignedInBackOffice& office, QNetworkAccessManager& manager, int count, Run& run) {
    const std::function<PosRequest()> search =
        bench::sessionRequest(office.session(), &PosService::searchSuppliersRequest, kQuery);
    return bench::timeBareSide(run, manager, office.server().endpoint(), {search}).rows.at(0) ==
           count;
}

bool screen(SignedInBackOffice& office, int count, Run& run) {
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
    const bench::Options chosen =
        bench::options(argc, argv, 5, {500, 1000, 2000, kBudgetSuppliers});
    SignedInBackOffice office;
    if (!bench::started(office)) {
        return 1;
    }
    QNetworkAccessManager manager;
    std::printf("%9s %9s %9s %8s %9s %9s %9s %9s %9s\n", "suppliers", "bare", "search", "ratio",
                "stall se", "stall sc", "step", "heap bare", "heap scr");
    // Nothing to say of the budget when its size was not run.
    std::optional<bool> within;
    const auto serve = [&office](int count) {
        bench::answer(office, u"Mob:ReadSupplier"_s, suppliers(count));
    };
    const auto row = [&within](int count, const bench::Median<Run>& med) {
        const double ratio = med(&Run::search) / med(&Run::bare);
        std::printf("%9d %9.1f %9.1f %8.2f %9.1f %9.1f %9.1f %9.2f %9.2f\n", count, med(&Run::bare),
                    med(&Run::search), ratio, med(&Run::searchStall), med(&Run::scrollStall),
                    med(&Run::scrollStep), med(&Run::bareHeap), med(&Run::heap));
        if (count == kBudgetSuppliers) {
            within = ratio <= kRatioBudget &&
                     std::max(med(&Run::searchStall), med(&Run::scrollStall)) <= kStallBudget;
        }
    };
    if (!bench::eachSize<Run>(chosen, office, manager,
                              "suppliers: a side did not read or list every one", bare, screen,
                              serve, row)) {
        return 1;
    }
    std::printf(
        "times and stalls in ms, heap in MiB; at %d suppliers: ratio at most %.0f, stalls at "
        "most %.0f ms: %s\n",
        kBudgetSuppliers, kRatioBudget, kStallBudget, bench::verdict(within));
    return bench::exitStatus(within);
}
