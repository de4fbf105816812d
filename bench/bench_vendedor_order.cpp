// One tap in the salesperson's order with many lines already listed, against
// the loopback test back office: the screen is shown at tablet size with the
// order's lines and the products found, and a tap on a product sends its line;
// the tap ends when the line is listed and the window painted. The bare path
// posts the same line and parses its reply with pugixml. Printed per size, as
// medians of the runs: the tap and the bare round trip, their ratio, and the
// longest stall of the event loop during the tap. Budget at 500 lines: the
// ratio at most 5, no stall over 50 ms.
#include "backoffice/product_cards.h"
#include "backoffice/salesperson_order_view.h"
#include "client/pos_service.h"
#include "screen_bench.h"
#include "support/salesperson_back_office.h"
#include "ui/record_list_view.h"

#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBudgetLines = 500;
constexpr double kRatioBudget = 5;
constexpr double kStallBudget = 50;

const ProdutoPos kCafe{.referencia = u"CAFE"_s, .descricao = u"Café"_s, .precoVenda = u"0.80"_s};

PosService::OrderLine bareLine() {
    return {.address = u"1"_s,
            .discount = u"0"_s,
            .entity = u"1"_s,
            .price = u"0.80"_s,
            .product = u"CAFE"_s,
            .quantity = u"1"_s,
            .unit = u"Un"_s};
}

struct Run {
    double bare = 0;
    double tap = 0;
    double stall = 0;
};

bool bare(SalespersonBackOffice& world, QNetworkAccessManager& manager, Run& run) {
    const bench::BareReads reads = bench::timeBareReads(
        manager, world.office().server().endpoint(),
        {bench::sessionRequest(world.session(), &PosService::saveRequestRequest, bareLine())},
        nullptr);
    run.bare = reads.total();
    return reads.rows.at(0) >= 0;
}

// The screen in the order section of customer 1 with that many lines, the
// products of a search listed.
std::unique_ptr<PosVendedorScreen> orderWith(SalespersonBackOffice& world, int lines) {
    std::unique_ptr<PosVendedorScreen> screen(world.makeScreen(world.session()));
    PosVendedorScreenState& state = screen->state();
    QCoro::waitFor(state.search().selectClient({.code = u"1"_s, .name = u"Cliente"_s}));
    // Sent from the card, so that the order's view is built once, with them all.
    for (int i = 0; i < lines; ++i) {
        QCoro::waitFor(state.order().sendProduct(kCafe));
    }
    state.startRequest();
    QCoro::waitFor(state.order().searchProducts(u"ca"_s));
    screen->resize(1280, 800);
    screen->show();
    bench::paintNow(screen.get());
    if (state.order().lines().size() != lines || state.order().products().isEmpty()) {
        return nullptr;
    }
    return screen;
}

// A finger on the first product's name.
void tapProduct(PosVendedorScreen& screen) {
    RecordListView* products =
        qobject_cast<SalespersonOrderView*>(screen.sectionView())->products();
    const QModelIndex first = products->model()->index(0, 0);
    const auto* cards = qobject_cast<const RecordCardDelegate*>(products->recordDelegate());
    const QRect title =
        cards->textOf(cards->parts(products->visualRect(first), first, products->layoutDirection()),
                      RecordListModel::TitleRole);
    QTest::mouseClick(products->viewport(), Qt::LeftButton, {}, title.center());
}

bool tap(PosVendedorScreen& screen, Run& run) {
    PosVendedorScreenState& state = screen.state();
    const SalespersonOrderState& order = state.order();
    const qsizetype before = order.lines().size();
    bench::StallMeter stall;
    stall.start();
    QElapsedTimer timer;
    timer.start();
    tapProduct(screen);
    bench::waitUntil(state,
                     [&] { return order.lines().size() == before + 1 && !state.isSaving(); });
    bench::paintNow(&screen);
    // What the tap leaves for later is its own too, not the next bare trip's.
    bench::settle();
    run.tap = bench::elapsedMs(timer);
    run.stall = stall.stop();
    return order.lines().size() == before + 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = bench::screenApplication(argc, argv);
    const bench::Options chosen = bench::options(argc, argv, 7, {50, 200, kBudgetLines});
    SalespersonBackOffice world;
    if (!bench::started(world.start())) {
        return 1;
    }
    QNetworkAccessManager manager;
    std::printf("%7s %9s %9s %8s %9s\n", "lines", "bare", "tap", "ratio", "stall");
    // Nothing to say of the budget when its size was not run.
    std::optional<bool> within;
    // The screen of the size being measured, its order that long.
    std::unique_ptr<PosVendedorScreen> screen;
    const auto sidesAt = [&](int lines) {
        // The last size's screen goes before the next one is built.
        screen.reset();
        screen = orderWith(world, lines);
        return bench::Sides<Run>{[&](Run& run) { return bare(world, manager, run); },
                                 [&](Run& run) { return screen && tap(*screen, run); }};
    };
    const auto row = [&within](int lines, const bench::Median<Run>& med) {
        const double ratio = med(&Run::tap) / med(&Run::bare);
        std::printf("%7d %9.2f %9.2f %8.2f %9.1f\n", lines, med(&Run::bare), med(&Run::tap), ratio,
                    med(&Run::stall));
        if (lines == kBudgetLines) {
            within = ratio <= kRatioBudget && med(&Run::stall) <= kStallBudget;
        }
    };
    if (!bench::eachSize<Run>(chosen, "lines: a side did not send or list the line", sidesAt,
                              row)) {
        return 1;
    }
    std::printf(
        "times and stalls in ms; at %d lines: ratio at most %.0f, stall at most %.0f ms: %s\n",
        kBudgetLines, kRatioBudget, kStallBudget, bench::verdict(within));
    return bench::exitStatus(within);
}
