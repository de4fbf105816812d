// The stock screen's product search with a long reply, against the loopback
// test back office. Each run opens the screen, types a reference, presses
// Return and waits for the products painted (the first 80 of the reply), then
// scrolls the page with the wheel; the bare path posts the same request and
// parses its reply with pugixml. Printed per size, as medians of the runs: the
// time from Return to the list painted and its ratio to bare, the longest
// stall of the event loop while searching and while scrolling, the longest
// scroll step, and the heap each side still holds at its end. Budget at 1 000
// products in the reply: the ratio at most 5.
#include "backoffice/pos_stock_screen.h"
#include "client/pos_product_reader.h"
#include "client/pos_service.h"
#include "platform/fake_speech_recognizer.h"
#include "screen_bench.h"
#include "support/signed_in_back_office.h"

#include <QLineEdit>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBudgetProducts = 1000;
constexpr double kRatioBudget = 5;
constexpr int kWheelNotches = 20;
const QString kQuery = u"cafe"_s;

GlobalData stockSession(const SignedInBackOffice& office) {
    GlobalData::Fields fields = SignedInBackOffice::signedInFields();
    fields.nivel = u"1"_s;
    return office.session(fields);
}

using Run = bench::ScrolledSearchRun;

bool bare(SignedInBackOffice& office, QNetworkAccessManager& manager, int count, Run& run) {
    const std::function<PosRequest()> search = bench::sessionRequest(
        stockSession(office), &PosService::searchProdutosRequest, u"0"_s, kQuery);
    return bench::timeBareSide(run, manager, office.server().endpoint(), {search}).rows.at(0) ==
           count;
}

bool screen(SignedInBackOffice& office, int count, Run& run) {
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
    const bench::Options chosen = bench::options(argc, argv, 15, {100, kBudgetProducts, 5000});
    SignedInBackOffice office;
    if (!bench::started(office)) {
        return 1;
    }
    QNetworkAccessManager manager;
    std::printf("%9s %9s %9s %8s %9s %9s %9s %9s %9s\n", "products", "bare", "search", "ratio",
                "stall se", "stall sc", "step", "heap bare", "heap scr");
    // Nothing to say of the budget when its size was not run.
    std::optional<bool> within;
    const auto serve = [&office](int count) {
        bench::answer(office, u"Mob:POS.ReadProduct"_s, bench::productSearchReply(count));
    };
    const auto row = [&within](int count, const bench::Median<Run>& med) {
        const double ratio = med(&Run::search) / med(&Run::bare);
        std::printf("%9d %9.1f %9.1f %8.2f %9.1f %9.1f %9.1f %9.2f %9.2f\n", count, med(&Run::bare),
                    med(&Run::search), ratio, med(&Run::searchStall), med(&Run::scrollStall),
                    med(&Run::scrollStep), med(&Run::bareHeap), med(&Run::heap));
        if (count == kBudgetProducts) {
            within = ratio <= kRatioBudget;
        }
    };
    if (!bench::eachSize<Run>(chosen, office, manager, "products: a side did not read or list them",
                              bare, screen, serve, row)) {
        return 1;
    }
    std::printf("times and stalls in ms, heap in MiB; at %d products: ratio at most %.0f: %s\n",
                kBudgetProducts, kRatioBudget, bench::verdict(within));
    return bench::exitStatus(within);
}
