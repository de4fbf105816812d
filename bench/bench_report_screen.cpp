// The report screen with long reports, against the loopback test back office
// on a thread of its own. Each run opens the screen on report "1", taps the
// chip of report "4" and scrolls it with the wheel (notches, then a jump to
// the end and back up). The bare path posts the same two requests and parses
// their replies with pugixml. Report "4" counts as come when the sheet has
// painted its lines of their own accord, as the person sees them, not when
// the benchmark makes it paint: at the end of that paint. Printed per size, as medians of the runs:
// the times and their ratio to bare, the longest stall of the event loop while opening, while
// report "4" comes and while scrolling, the longest scroll step, the paints of the sheet that drew
// none of its lines while it had rows (there should be none), the heap each side still holds at its
// end and the peak each side reached while report "4" came. Budgets (bench::Budgets) at 10 000 rows
// and at 100 000, and no sheet drawn empty.
#include "backoffice/pos_report_screen.h"
#include "backoffice/report_sheet.h"
#include "client/pos_service.h"
#include "loopback_back_office.h"
#include "screen_bench.h"

#include <QPaintEvent>
#include <QPushButton>

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kShopRows = 10000;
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

void serve(bench::LoopbackBackOffice& office, const Replies& replies) {
    office.onServer([&replies](TestBackOfficeServer& server) {
        server.setHandler(
            u"Mob:Pos.Report"_s, [replies](const RecordedRequest& request, BackOfficeWorld&) {
                return ScriptedReply::text(request.query == u"4" ? replies.product : replies.first);
            });
    });
}

struct Run {
    double bareFirst = 0;
    double bareProduct = 0;
    double bareHeap = 0;
    double barePeak = 0;
    double open = 0;
    double product = 0;
    double openStall = 0;
    double productStall = 0;
    double scrollStall = 0;
    double scrollStep = 0;
    double blankPaints = 0;
    double heap = 0;
    double peak = 0;
};

// Looks at each paint of the sheet as it comes: whether it draws report
// lines, and how many paints drew none while the sheet had rows. A paint lays
// out what is due before it draws, as the look here does, so what the look
// finds at the middle of the painted part is what the paint draws there. The
// first paint that draws rows after start() is made here, inside the look, so
// that the time it ends is known: a wait that looks between turns of the event
// loop sees it a turn late, and the sheet's layout turns keep the loop busy.
class SheetPaints : public QObject {
  public:
    explicit SheetPaints(ReportSheet* sheet) : m_sheet(sheet) {
        sheet->viewport()->installEventFilter(this);
    }

    void start() {
        m_timer.start();
        m_drawnMs.reset();
    }
    // Milliseconds from start() to the end of the first paint that drew lines
    // of the report's rows; none before it.
    std::optional<double> drawnMs() const { return m_drawnMs; }
    int blankPaints() const { return m_blank; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_painting) {
            return false;
        }
        const ReportSheetModel& model = m_sheet->sheetModel();
        const int reportLines = model.rowCount() - model.rowLine(0) - 1;
        if (reportLines <= 0 || m_sheet->sheetRect().isEmpty()) {
            return false;
        }
        const QRect painted = static_cast<QPaintEvent*>(event)->rect();
        const QModelIndex middle =
            m_sheet->indexAt(QPoint(m_sheet->viewport()->width() / 2, painted.center().y()));
        if (!middle.isValid()) {
            ++m_blank;
            return false;
        }
        if (middle.row() < model.rowLine(0) || m_drawnMs || !m_timer.isValid()) {
            return false;
        }
        m_painting = true;
        QCoreApplication::sendEvent(watched, event);
        m_painting = false;
        m_drawnMs = bench::elapsedMs(m_timer);
        return true;
    }

  private:
    ReportSheet* m_sheet;
    QElapsedTimer m_timer;
    std::optional<double> m_drawnMs;
    bool m_painting = false;
    int m_blank = 0;
};

bool bare(bench::LoopbackBackOffice& office, QNetworkAccessManager& manager, int rows, Run& run) {
    const GlobalData session = office.session();
    const bench::BareReads reads = bench::timeBareReads(
        manager, office.endpoint(),
        {bench::sessionRequest(session, &PosService::dazUzaReportRequest, u"1"_s),
         bench::sessionRequest(session, &PosService::dazUzaReportRequest, u"4"_s)});
    run.bareFirst = reads.times.at(0);
    run.bareProduct = reads.times.at(1);
    run.bareHeap = reads.heap;
    run.barePeak = reads.peaks.at(1);
    return reads.rows.at(0) == rows && reads.rows.at(1) == rows;
}

bool screen(bench::LoopbackBackOffice& office, int rows, Run& run) {
    bench::ScreenRun shown;
    // Built straight into the navigator, as the sales terminal opens it.
    auto* page = shown.open(run, [&office](Navigator& navigator) {
        return new PosReportScreen(office.session(), &navigator);
    });
    const bool firstRead = page->state().rows().size() == rows;

    SheetPaints paints(page->findChild<ReportSheet*>());
    const bench::heap::PeakMeter product;
    paints.start();
    page->findChild<QPushButton*>(u"reportChip4"_s)->click();
    bench::waitUntil([&] { return !page->state().loading() && paints.drawnMs(); });
    run.product = paints.drawnMs().value_or(0);
    run.productStall = shown.stall().phase();
    run.peak = product.above();
    const bool productRead = page->state().rows().size() == rows;

    const bool between = shown.scroll(page, kWheelNotches, run);
    run.blankPaints = paints.blankPaints();
    run.heap = shown.heap();
    return firstRead && productRead && between;
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = bench::screenApplication(argc, argv);
    bench::Budgets budgets(kShopRows);
    const bench::Options chosen =
        bench::options(argc, argv, 5, {200, 1000, budgets.shop(), budgets.tenTimes()});
    bench::LoopbackBackOffice office;
    QNetworkAccessManager manager;
    std::printf("%6s %9s %9s %6s %9s %9s %6s %9s %9s %9s %9s %6s %9s %9s %9s %9s\n", "rows",
                "bare 1", "open", "ratio", "bare 4", "report 4", "ratio", "stall op", "stall r4",
                "stall sc", "step", "blank", "heap bare", "heap scr", "peak bare", "peak scr");
    // Paints that drew an empty sheet, in the median run of any size.
    double blank = 0;
    const auto reports = [&office](int rows) {
        serve(office,
              {bench::dataSetReply(documentRows(rows)), bench::dataSetReply(productRows(rows))});
    };
    const auto row = [&](int rows, const bench::Median<Run>& med) {
        const double openRatio = med(&Run::open) / med(&Run::bareFirst);
        const double productRatio = med(&Run::product) / med(&Run::bareProduct);
        std::printf(
            "%6d %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f %9.1f %9.1f %9.1f %9.1f %6.0f %9.2f %9.2f "
            "%9.2f %9.2f\n",
            rows, med(&Run::bareFirst), med(&Run::open), openRatio, med(&Run::bareProduct),
            med(&Run::product), productRatio, med(&Run::openStall), med(&Run::productStall),
            med(&Run::scrollStall), med(&Run::scrollStep), med(&Run::blankPaints),
            med(&Run::bareHeap), med(&Run::heap), med(&Run::barePeak), med(&Run::peak));
        blank = std::max(blank, med(&Run::blankPaints));
        budgets.check(
            rows, std::max(openRatio, productRatio),
            std::max({med(&Run::openStall), med(&Run::productStall), med(&Run::scrollStall)}));
    };
    if (!bench::eachSize<Run>(chosen, office, manager, "rows: a side did not read every row", bare,
                              screen, reports, row)) {
        return 1;
    }
    std::printf("times and stalls in ms, heap and peaks in MiB; sheets drawn empty: %s\n",
                blank == 0 ? "none" : "some, over budget");
    const int status = budgets.conclude("rows");
    return blank == 0 ? status : 1;
}
