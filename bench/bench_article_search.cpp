// The sales terminal's article search with a long reply, against the loopback
// test back office on a thread of its own. Each run shows the dialog, types a
// query, taps the magnifier and waits for the first hundred articles painted;
// the bare path posts the same request and parses its reply with pugixml.
// Printed per size, as medians of the runs: the time from the tap to the list
// painted and its ratio to bare, the longest stall of the event loop while
// searching, the heap each side still holds at its end and the peak each side
// reached. Budgets (bench::Budgets) at 1 000 articles in the reply and at
// 10 000.
#include "client/pos_service.h"
#include "loopback_back_office.h"
#include "sales/classic_article_search_dialog.h"
#include "screen_bench.h"

#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int kShopArticles = 1000;
const QString kQuery = u"cafe"_s;

struct Run {
    double bare = 0;
    double bareHeap = 0;
    double barePeak = 0;
    double search = 0;
    double searchStall = 0;
    double heap = 0;
    double peak = 0;
};

bool bare(bench::LoopbackBackOffice& office, QNetworkAccessManager& manager, int count, Run& run) {
    const std::function<PosRequest()> search =
        bench::sessionRequest(office.session(), &PosService::searchProdutosRequest, u"0"_s, kQuery);
    return bench::timeBareSide(run, manager, office.endpoint(), {search}).rows.at(0) == count;
}

QToolButton* toolButton(QWidget* dialog, const QString& tip) {
    for (auto* button : dialog->findChildren<QToolButton*>()) {
        if (button->toolTip() == tip) {
            return button;
        }
    }
    return nullptr;
}

bool screen(bench::LoopbackBackOffice& office, int count, Run& run) {
    bench::ScreenRun shown;
    Navigator& navigator = shown.navigator();
    navigator.push(new NavigatorPage);
    auto* dialog = new ClassicArticleSearchDialog(office.session(), QString());
    navigator.showDialog(dialog);
    bench::paintNow(&navigator);
    dialog->findChild<QLineEdit*>(u"searchField"_s)->setText(kQuery);
    QToolButton* search = toolButton(dialog, u"Pesquisar"_s);
    ClassicArticleSearchState& state = dialog->state();

    shown.search(
        run, state, [search] { search->click(); },
        [&state] { return !state.searching() && !state.results().isEmpty(); });
    const bool listed =
        state.results().size() == std::min(count, ClassicArticleSearchState::kMaximumResults);
    navigator.closeDialog(dialog);
    bench::settle();
    run.heap = shown.heap();
    return listed;
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = bench::screenApplication(argc, argv);
    bench::Budgets budgets(kShopArticles);
    const bench::Options chosen =
        bench::options(argc, argv, 15, {100, budgets.shop(), 5000, budgets.tenTimes()});
    bench::LoopbackBackOffice office;
    QNetworkAccessManager manager;
    std::printf("%9s %9s %9s %8s %9s %9s %9s %9s %9s %7s\n", "articles", "bare", "search", "ratio",
                "stall", "heap bare", "heap scr", "peak bare", "peak scr", "ratio");
    const auto serve = [&office](int count) {
        bench::answer(office, u"Mob:POS.ReadProduct"_s, bench::productSearchReply(count));
    };
    const auto row = [&budgets](int count, const bench::Median<Run>& med) {
        const double ratio = med(&Run::search) / med(&Run::bare);
        const double peakRatio = med(&Run::peak) / med(&Run::barePeak);
        std::printf("%9d %9.1f %9.1f %8.2f %9.1f %9.2f %9.2f %9.2f %9.2f %7.2f\n", count,
                    med(&Run::bare), med(&Run::search), ratio, med(&Run::searchStall),
                    med(&Run::bareHeap), med(&Run::heap), med(&Run::barePeak), med(&Run::peak),
                    peakRatio);
        budgets.check(count, ratio, med(&Run::searchStall), peakRatio);
    };
    if (!bench::eachSize<Run>(chosen, office, manager, "articles: a side did not read or list them",
                              bare, screen, serve, row)) {
        return 1;
    }
    std::printf("times and stalls in ms, heap and peaks in MiB\n");
    return budgets.conclude("articles");
}
