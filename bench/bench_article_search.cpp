// The sales terminal's article search with a long reply, against the loopback
// test back office. Each run shows the dialog, types a query, taps the
// magnifier and waits for the first hundred articles painted; the bare path
// posts the same request and parses its reply with pugixml. Printed per size,
// as medians of the runs: the time from the tap to the list painted and its
// ratio to bare, the longest stall of the event loop while searching, and the
// heap each side still holds at its end. Budget at 1 000 articles in the
// reply: the ratio at most 5.
#include "client/pos_service.h"
#include "sales/classic_article_search_dialog.h"
#include "screen_bench.h"
#include "support/signed_in_back_office.h"

#include <QLineEdit>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBudgetArticles = 1000;
constexpr double kRatioBudget = 5;
const QString kQuery = u"cafe"_s;

struct Run {
    double bare = 0;
    double bareHeap = 0;
    double search = 0;
    double searchStall = 0;
    double heap = 0;
};

bool bare(SignedInBackOffice& office, QNetworkAccessManager& manager, int count, Run& run) {
    const std::function<PosRequest()> search =
        bench::sessionRequest(office.session(), &PosService::searchProdutosRequest, u"0"_s, kQuery);
    return bench::timeBareSide(run, manager, office.server().endpoint(), {search}).rows.at(0) ==
           count;
}

QToolButton* toolButton(QWidget* dialog, const QString& tip) {
    for (auto* button : dialog->findChildren<QToolButton*>()) {
        if (button->toolTip() == tip) {
            return button;
        }
    }
    return nullptr;
}

bool screen(SignedInBackOffice& office, int count, Run& run) {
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
    const bench::Options chosen = bench::options(argc, argv, 15, {100, kBudgetArticles, 5000});
    SignedInBackOffice office;
    if (!bench::started(office)) {
        return 1;
    }
    QNetworkAccessManager manager;
    std::printf("%9s %9s %9s %8s %9s %9s %9s\n", "articles", "bare", "search", "ratio", "stall",
                "heap bare", "heap scr");
    // Nothing to say of the budget when its size was not run.
    std::optional<bool> within;
    const auto serve = [&office](int count) {
        bench::answer(office, u"Mob:POS.ReadProduct"_s, bench::productSearchReply(count));
    };
    const auto row = [&within](int count, const bench::Median<Run>& med) {
        const double ratio = med(&Run::search) / med(&Run::bare);
        std::printf("%9d %9.1f %9.1f %8.2f %9.1f %9.2f %9.2f\n", count, med(&Run::bare),
                    med(&Run::search), ratio, med(&Run::searchStall), med(&Run::bareHeap),
                    med(&Run::heap));
        if (count == kBudgetArticles) {
            within = ratio <= kRatioBudget;
        }
    };
    if (!bench::eachSize<Run>(chosen, office, manager, "articles: a side did not read or list them",
                              bare, screen, serve, row)) {
        return 1;
    }
    std::printf("times and stalls in ms, heap in MiB; at %d articles: ratio at most %.0f: %s\n",
                kBudgetArticles, kRatioBudget, bench::verdict(within));
    return bench::exitStatus(within);
}
