// "Fechar" on the sales screen of a single-till terminal whose ticket holds
// five lines, to the payment screen painted: the close reads the ticket again
// and opens the screen. Against the same requests posted bare; at most 10
// times. "Voltar" takes the screen off between runs, outside the timing.
#include "ratio_reporter.h"
#include "sales/classic_payment_screen.h"
#include "sales_screen_path.h"
#include "ui/classic_button.h"
#include "ui/classic_canvas.h"
#include "ui/pos_theme.h"

#include <QApplication>

namespace {

using namespace bench;

ClassicButton* buttonOf(QWidget* screen, const QString& label) {
    for (ClassicButton* button : screen->findChildren<ClassicButton*>()) {
        if (button->label() == label) {
            return button;
        }
    }
    return nullptr;
}

struct PaymentPath {
    ClassicWorkspace* workspace = nullptr;
    QStringList requests;
    std::vector<BareRequest> bare;

    static PaymentPath& instance() {
        static PaymentPath path = [] {
            PaymentPath made;
            serve(office(), catalogueOf(office(), 200, 10));
            made.workspace = salesScreenPath().run();
            office().takeRequests();
            made.open();
            const QList<RecordedRequest> recorded = office().takeRequests();
            made.back();
            made.requests = describe(recorded);
            made.bare = bareRequestsOf(recorded);
            return made;
        }();
        return path;
    }

    // Taps "Fechar" and waits for the payment screen painted.
    ClassicPaymentScreen* open() {
        Navigator* navigator = Navigator::of(workspace);
        ClassicPaymentScreen* payment = nullptr;
        std::unique_ptr<PaintWatch> watch;
        const QMetaObject::Connection shown =
            QObject::connect(navigator, &Navigator::pagesChanged, [&] {
                auto* page = qobject_cast<ClassicPaymentScreen*>(navigator->currentPage());
                if (page && page != payment) {
                    payment = page;
                    watch = std::make_unique<PaintWatch>(page->canvas());
                }
            });
        buttonOf(workspace->screen(), QStringLiteral("Fechar"))->click();
        waitUntil([&] { return watch && watch->painted(); });
        QObject::disconnect(shown);
        return payment;
    }

    // "Voltar", and the close's end.
    void back() {
        Navigator* navigator = Navigator::of(workspace);
        buttonOf(navigator->currentPage(), QStringLiteral("Voltar"))->click();
        waitUntil([&] {
            return !qobject_cast<ClassicPaymentScreen*>(navigator->currentPage()) &&
                   !workspace->state().busy();
        });
        settle();
    }
};

void BM_FecharToPaymentScreen(benchmark::State& state) {
    PaymentPath& path = PaymentPath::instance();
    screenRuns(
        state, office(), path.requests, [&path] { return path.open(); }, [&path] { path.back(); });
}

void BM_BareTicketReads(benchmark::State& state) {
    bareRuns(state, office().endpoint(), PaymentPath::instance().bare);
}

}  // namespace

BENCHMARK(BM_FecharToPaymentScreen)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTicketReads)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    PosTheme::apply(app);
    SalesScreenBench screens;
    return runWithRatios(argc, argv, {{"BM_FecharToPaymentScreen", "BM_BareTicketReads", 10}});
}
