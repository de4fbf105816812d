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
#include "i18n/pos_locale_catalog.h"
#include "platform/fake_speech_recognizer.h"
#include "screen_bench.h"
#include "support/signed_in_back_office.h"
#include "ui/frame_locale.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"

#include <QLineEdit>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBudgetProducts = 1000;
constexpr double kRatioBudget = 5;
constexpr int kWheelNotches = 20;
const QString kQuery = u"cafe"_s;

// The products as the server lists them, every one kept in stock.
QString products(int count) {
    QString rows;
    rows.reserve(count * 240);
    for (int i = 1; i <= count; ++i) {
        rows +=
            u"<Table><Referencia>CAFE_%1</Referencia><Descricao>Café_moído_%1_250_g</Descricao>"
            "<Preco_Venda>%2.%3</Preco_Venda><Unidade>Un</Unidade><Stock>1</Stock>"
            "<Servico>0</Servico><Existencias>%4</Existencias></Table>"_s.arg(i)
                .arg(1 + i % 40)
                .arg(i % 100, 2, 10, QChar(u'0'))
                .arg(i % 300);
    }
    return bench::dataSetReply(rows);
}

GlobalData stockSession(const SignedInBackOffice& office) {
    GlobalData::Fields fields = SignedInBackOffice::signedInFields();
    fields.nivel = u"1"_s;
    return office.session(fields);
}

struct Run {
    double bare = 0;
    double bareHeap = 0;
    double search = 0;
    double searchStall = 0;
    double scrollStall = 0;
    double scrollStep = 0;
    double heap = 0;
};

bool bare(SignedInBackOffice& office, QNetworkAccessManager& manager, int count, Run& run) {
    const GlobalData session = stockSession(office);
    const double heap = bench::heapMiB();
    QElapsedTimer timer;
    timer.start();
    const bench::BareRead read = QCoro::waitFor(bench::bareRead(
        manager,
        PosService::searchProdutosRequest(session, PosService::newComId(session), u"0"_s, kQuery),
        office.server().endpoint(), "Table"));
    run.bare = bench::elapsedMs(timer);
    run.bareHeap = bench::heapMiB() - heap;
    return read.rows == count;
}

bool screen(SignedInBackOffice& office, int count, Run& run) {
    const double heap = bench::heapMiB();
    bench::StallMeter stall;
    FakeSpeechRecognizer recognizer(false);
    PosStockScreenState::Dependencies dependencies;
    dependencies.recognizer = &recognizer;
    Navigator navigator;
    navigator.resize(1280, 800);
    navigator.show();
    auto* page = new PosStockScreen(stockSession(office), std::move(dependencies));
    navigator.pushAndRemoveAll(page);
    bench::paintNow(&navigator);
    auto* search = page->findChild<QLineEdit*>(u"stockProductSearch"_s);
    search->setText(kQuery);
    PosStockScreenState& state = page->state();

    stall.start();
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(search, Qt::Key_Return);
    bench::waitUntil(state, [&state] { return !state.loading() && !state.products().isEmpty(); });
    bench::paintNow(&navigator);
    run.search = bench::elapsedMs(timer);
    run.searchStall = stall.phase();
    const bool listed = state.products().size() ==
                            std::min<qsizetype>(count, PosProductReader::kMaxStockProducts) &&
                        !state.statusMessage();

    const bench::Scrolled scrolled = bench::scrollThrough(page, &navigator, kWheelNotches);
    run.scrollStep = scrolled.longestStep;
    run.scrollStall = stall.stop();
    navigator.pushAndRemoveAll(new NavigatorPage);
    bench::settle();
    run.heap = bench::heapMiB() - heap;
    return listed && scrolled.between;
}

}  // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    bench::quietOffscreenNotes();
    PosTheme::apply(app);
    FrameLocale::set(PosLocaleCatalog::ptPt().locale());
    const bench::Options chosen = bench::options(argc, argv, 15, {100, kBudgetProducts, 5000});
    SignedInBackOffice office;
    if (!office.server().start()) {
        std::fprintf(stderr, "the test back office did not start\n");
        return 1;
    }
    QNetworkAccessManager manager;
    std::printf("%9s %9s %9s %8s %9s %9s %9s %9s %9s\n", "products", "bare", "search", "ratio",
                "stall se", "stall sc", "step", "heap bare", "heap scr");
    // Nothing to say of the budget when its size was not run.
    std::optional<bool> within;
    for (const int count : chosen.sizes) {
        const QString reply = products(count);
        office.server().setHandler(u"Mob:POS.ReadProduct"_s,
                                   [reply](const RecordedRequest&, BackOfficeWorld&) {
                                       return ScriptedReply::text(reply);
                                   });
        // The first of each size warms the connection, the fonts and the styles.
        Run warm;
        if (!bare(office, manager, count, warm) || !screen(office, count, warm)) {
            std::fprintf(stderr, "%d products: a side did not read or list them\n", count);
            return 1;
        }
        std::vector<Run> runs(size_t(chosen.runs));
        if (!bench::runInTurns<Run>(
                runs, [&](Run& run) { return bare(office, manager, count, run); },
                [&](Run& run) { return screen(office, count, run); })) {
            std::fprintf(stderr, "%d products: a side did not read or list them\n", count);
            return 1;
        }
        const auto med = [&runs](double Run::*field) { return bench::median(runs, field); };
        const double ratio = med(&Run::search) / med(&Run::bare);
        std::printf("%9d %9.1f %9.1f %8.2f %9.1f %9.1f %9.1f %9.2f %9.2f\n", count, med(&Run::bare),
                    med(&Run::search), ratio, med(&Run::searchStall), med(&Run::scrollStall),
                    med(&Run::scrollStep), med(&Run::bareHeap), med(&Run::heap));
        std::fflush(stdout);
        if (count == kBudgetProducts) {
            within = ratio <= kRatioBudget;
        }
    }
    std::printf("times and stalls in ms, heap in MiB; at %d products: ratio at most %.0f: %s\n",
                kBudgetProducts, kRatioBudget,
                !within   ? "not measured"
                : *within ? "within"
                          : "over budget");
    return within.value_or(true) ? 0 : 1;
}
