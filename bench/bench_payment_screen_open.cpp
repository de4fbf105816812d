// "Fechar" on the sales screen of a single-till terminal whose ticket holds
// five lines, to the payment screen painted: the close reads the ticket again
// and opens the screen. Against the same requests posted bare, in turns;
// "Voltar" takes the screen off between runs, outside the timing. Printed as
// medians of the runs: both times and their ratio, the interface thread's CPU
// time on each side, the event loop's longest stall and the heap each side
// holds at its end. Budget: at most 10 times bare.
#include "sales/classic_payment_screen.h"
#include "sales_screen_path.h"
#include "ui/classic_button.h"
#include "ui/classic_canvas.h"

namespace {

constexpr double kRatioBudget = 10;

ClassicButton* buttonOf(QWidget* screen, const QString& label) {
    for (ClassicButton* button : screen->findChildren<ClassicButton*>()) {
        if (button->label() == label) {
            return button;
        }
    }
    return nullptr;
}

// Taps "Fechar" and waits for the payment screen painted.
ClassicPaymentScreen* open(ClassicWorkspace* workspace) {
    Navigator* navigator = Navigator::of(workspace);
    ClassicPaymentScreen* payment = nullptr;
    std::unique_ptr<bench::PaintWatch> watch;
    const QMetaObject::Connection shown =
        QObject::connect(navigator, &Navigator::pagesChanged, [&] {
            auto* page = qobject_cast<ClassicPaymentScreen*>(navigator->currentPage());
            if (page && page != payment) {
                payment = page;
                watch = std::make_unique<bench::PaintWatch>(page->canvas());
            }
        });
    buttonOf(workspace->screen(), QStringLiteral("Fechar"))->click();
    bench::waitUntil([&] { return watch && watch->painted(); });
    QObject::disconnect(shown);
    return payment;
}

// "Voltar", and the close's end.
void back(ClassicWorkspace* workspace) {
    Navigator* navigator = Navigator::of(workspace);
    buttonOf(navigator->currentPage(), QStringLiteral("Voltar"))->click();
    bench::waitUntil([&] {
        return !qobject_cast<ClassicPaymentScreen*>(navigator->currentPage()) &&
               !workspace->state().busy();
    });
    bench::settle();
}

}  // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    bench::keepFreedMemory();
    QApplication app(argc, argv);
    PosTheme::apply(app);
    bench::quietOffscreenNotes();
    const bench::Options chosen = bench::options(argc, argv, 15, {});
    bench::LoopbackBackOffice office;
    bench::SalesScreenPath path(office);
    bench::serve(office, bench::catalogueOf(office, 200, 10));
    ClassicWorkspace* workspace = path.run();
    // The first "Fechar" warms the payment screen's pictures and fonts and
    // records the requests both sides are compared on.
    office.takeRequests();
    open(workspace);
    const QList<RecordedRequest> recorded = office.takeRequests();
    back(workspace);
    const QStringList requests = bench::describe(recorded);
    const std::vector<PosRequest> bare = bench::bareRequestsOf(recorded);
    QNetworkAccessManager manager;
    bench::PathRun warm;
    if (!bench::measureBare(manager, office.endpoint(), bare, warm)) {
        std::fprintf(stderr, "a bare reply did not parse\n");
        return 1;
    }
    std::vector<bench::PathRun> runs(size_t(chosen.runs));
    if (!bench::runInTurns<bench::PathRun>(
            runs,
            [&](bench::PathRun& run) {
                return bench::measureBare(manager, office.endpoint(), bare, run);
            },
            [&](bench::PathRun& run) {
                return bench::measureScreen(
                    office, requests, [workspace] { return open(workspace) != nullptr; },
                    [workspace] { back(workspace); }, run);
            })) {
        std::fprintf(stderr, "a side failed\n");
        return 1;
    }
    bench::printPathHeader("lines");
    const double ratio = bench::printPathMedians(5, runs);
    const bool within = ratio <= kRatioBudget;
    std::printf(
        "times in ms (cpu: the interface thread's), heap in MiB, medians of %d runs; "
        "\"Fechar\" to the payment screen: ratio %.2f (at most %.0f): %s\n",
        chosen.runs, ratio, kRatioBudget, within ? "within" : "over budget");
    return within ? 0 : 1;
}
