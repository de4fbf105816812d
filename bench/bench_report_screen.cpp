// The report screen with long reports, against the loopback test back office.
// Each run opens the screen on report "1", taps the chip of report "4" and
// scrolls it with the wheel (notches, then a jump to the end and back up).
// The bare path posts the same two requests and parses their replies with
// pugixml. Printed per size, as medians of the runs: the times and their
// ratio to bare, the longest stall of the event loop while opening, while
// report "4" comes and while scrolling, the longest scroll step, and the heap
// each side still holds at its end. Budgets at 10 000 rows: each ratio at
// most 3, no stall over 100 ms, the heap at most bare + 30 MiB.
#include "backoffice/pos_report_screen.h"
#include "client/pos_service.h"
#include "screen_bench.h"
#include "support/signed_in_back_office.h"

#include <QPushButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBudgetRows = 10000;
constexpr double kRatioBudget = 3;
constexpr double kStallBudget = 100;
constexpr double kHeapBudget = 30;
constexpr int kWheelNotches = 20;

QString money(int i) {
    return u"%1.%2"_s.arg(10 + i % 997).arg(i % 100, 2, 10, QChar(u'0'));
}

// Report "1": one row per document type and series.
QString documentRows(int rows) {
    QString out;
    out.reserve(rows * 120);
    for (int i = 0; i < rows; ++i) {
        out +=
            u"<Table><Descricao_Tipo_Documento>Fatura simplificada série %1</"
            "Descricao_Tipo_Documento><Total>%2</Total></Table>"_s.arg(i)
                .arg(money(i));
    }
    return out;
}

// Report "4": one row per article; one description in five is long enough to
// wrap to three lines.
QString productRows(int rows) {
    QString out;
    out.reserve(rows * 260);
    for (int i = 0; i < rows; ++i) {
        const QString description =
            i % 5 == 0 ? u"Bolo de chocolate com cobertura de caramelo salgado e amêndoa "
                         "torrada, fatia nº %1"_s.arg(i)
                       : u"Café expresso nº %1"_s.arg(i);
        out +=
            u"<Table><Qtd>%1</Qtd><Descricao_Produto>%2</Descricao_Produto><Referencia>"
            "ART-%3</Referencia><Total>%4</Total></Table>"_s.arg(1 + i % 40)
                .arg(description.toHtmlEscaped())
                .arg(i, 6, 10, QChar(u'0'))
                .arg(money(i));
    }
    return out;
}

struct Replies {
    QString first;
    QString product;
};

void serve(SignedInBackOffice& office, const Replies& replies) {
    office.server().setHandler(
        u"Mob:Pos.Report"_s, [replies](const RecordedRequest& request, BackOfficeWorld&) {
            return ScriptedReply::text(request.query == u"4" ? replies.product : replies.first);
        });
}

struct Run {
    double bareFirst = 0;
    double bareProduct = 0;
    double bareHeap = 0;
    double open = 0;
    double product = 0;
    double openStall = 0;
    double productStall = 0;
    double scrollStall = 0;
    double scrollStep = 0;
    double heap = 0;
};

bool bare(SignedInBackOffice& office, QNetworkAccessManager& manager, int rows, Run& run) {
    const GlobalData session = office.session();
    const bench::BareReads reads = bench::timeBareReads(
        manager, office.server().endpoint(),
        {bench::sessionRequest(session, &PosService::dazUzaReportRequest, u"1"_s),
         bench::sessionRequest(session, &PosService::dazUzaReportRequest, u"4"_s)});
    run.bareFirst = reads.times.at(0);
    run.bareProduct = reads.times.at(1);
    run.bareHeap = reads.heap;
    return reads.rows.at(0) == rows && reads.rows.at(1) == rows;
}

bool screen(SignedInBackOffice& office, int rows, Run& run) {
    bench::ScreenRun shown;
    // Built straight into the navigator, as the sales terminal opens it.
    auto* page = shown.open(run, [&office](Navigator& navigator) {
        return new PosReportScreen(office.session(), &navigator);
    });
    const bool firstRead = page->state().rows().size() == rows;

    QElapsedTimer timer;
    timer.start();
    page->findChild<QPushButton*>(u"reportChip4"_s)->click();
    bench::waitUntil(page->state(), [page] { return !page->state().loading(); });
    bench::paintNow(&shown.navigator());
    run.product = bench::elapsedMs(timer);
    run.productStall = shown.stall().phase();
    const bool productRead = page->state().rows().size() == rows;

    const bool between = shown.scroll(page, kWheelNotches, run);
    run.heap = shown.heap();
    return firstRead && productRead && between;
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = bench::screenApplication(argc, argv);
    const bench::Options chosen = bench::options(argc, argv, 5, {200, 1000, kBudgetRows});
    SignedInBackOffice office;
    if (!bench::started(office)) {
        return 1;
    }
    QNetworkAccessManager manager;
    std::printf("%6s %9s %9s %6s %9s %9s %6s %9s %9s %9s %9s %9s %9s\n", "rows", "bare 1", "open",
                "ratio", "bare 4", "report 4", "ratio", "stall op", "stall r4", "stall sc", "step",
                "heap bare", "heap scr");
    // Nothing to say of the budget when its size was not run.
    std::optional<bool> within;
    const auto reports = [&office](int rows) {
        serve(office,
              {bench::dataSetReply(documentRows(rows)), bench::dataSetReply(productRows(rows))});
    };
    const auto row = [&within](int rows, const bench::Median<Run>& med) {
        const double openRatio = med(&Run::open) / med(&Run::bareFirst);
        const double productRatio = med(&Run::product) / med(&Run::bareProduct);
        std::printf("%6d %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f %9.1f %9.1f %9.1f %9.1f %9.2f %9.2f\n",
                    rows, med(&Run::bareFirst), med(&Run::open), openRatio, med(&Run::bareProduct),
                    med(&Run::product), productRatio, med(&Run::openStall), med(&Run::productStall),
                    med(&Run::scrollStall), med(&Run::scrollStep), med(&Run::bareHeap),
                    med(&Run::heap));
        if (rows == kBudgetRows) {
            within = openRatio <= kRatioBudget && productRatio <= kRatioBudget &&
                     std::max({med(&Run::openStall), med(&Run::productStall),
                               med(&Run::scrollStall)}) <= kStallBudget &&
                     med(&Run::heap) <= med(&Run::bareHeap) + kHeapBudget;
        }
    };
    if (!bench::eachSize<Run>(chosen, office, manager, "rows: a side did not read every row", bare,
                              screen, reports, row)) {
        return 1;
    }
    std::printf(
        "times and stalls in ms, heap in MiB; at %d rows: ratios at most %.0f, stalls at "
        "most %.0f ms, heap at most bare + %.0f MiB: %s\n",
        kBudgetRows, kRatioBudget, kStallBudget, kHeapBudget, bench::verdict(within));
    return bench::exitStatus(within);
}
