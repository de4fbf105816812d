// The document history with long lists, against the loopback test back
// office on a thread of its own. Each run opens the screen, types a
// customer's name into the search field key by key and takes it back, and
// scrolls the list with the wheel (notches, then a jump to the end and back
// up). The bare path posts the same request and parses its reply with
// pugixml. Printed per size, as medians of the runs: the time to the list
// painted and its ratio to bare, the longest stall of the event loop while
// opening, at the first key, while typing the rest and while scrolling, the
// first keystroke and the longest of the others, the longest scroll step, the
// heap each side still holds at its end and the peak each side reached while
// the list came. Budgets (bench::Budgets) at 5 000 documents and at 50 000, the
// first key's stall among the stalls.
#include "backoffice/pos_history_screen.h"
#include "client/pos_service.h"
#include "loopback_back_office.h"
#include "screen_bench.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int kShopDocuments = 5000;
constexpr int kWheelNotches = 20;
// One document in ten is hers.
const QString kSearch = u"joana"_s;

QString money(int i) {
    return u"%1,%2"_s.arg(1 + i % 250).arg(i % 100, 2, 10, QChar(u'0'));
}

// The documents as the server lists them, newest first.
QString documents(int count) {
    QString rows;
    rows.reserve(count * 520);
    for (int i = count; i > 0; --i) {
        const bool hers = i % 10 == 0;
        rows +=
            u"<Table><Talao>%1</Talao><Tipo_Documento>%2</Tipo_Documento><Serie>A</Serie>"
            "<Numero_Documento>%3</Numero_Documento><Data_Talao>2024-05-%4 12:%5:00</Data_Talao>"
            "<Valor_Liquido>%6</Valor_Liquido><Valor_Impostos>0,23</Valor_Impostos>"
            "<Valor_Total>%6</Valor_Total><Payment_Type>NU</Payment_Type><Valor_Pago>%6"
            "</Valor_Pago><Nome>%7</Nome><Contribuinte>%8</Contribuinte><Mesa>%9</Mesa>"
            "</Table>"_s.arg(100000 + i)
                .arg(i % 7 == 0 ? u"FT"_s : u"FS"_s)
                .arg(i)
                .arg(1 + i % 28, 2, 10, QChar(u'0'))
                .arg(i % 60, 2, 10, QChar(u'0'))
                .arg(money(i))
                .arg(hers ? u"Joana Silva"_s : u"Cliente %1 &amp; Filhos, Lda"_s.arg(i))
                .arg(500000000 + i)
                .arg(i % 30);
    }
    return bench::dataSetReply(rows);
}

struct Run {
    double bare = 0;
    double bareHeap = 0;
    double barePeak = 0;
    double open = 0;
    double openStall = 0;
    double firstKey = 0;
    double firstKeyStall = 0;
    double typingStall = 0;
    double keystroke = 0;
    double scrollStall = 0;
    double scrollStep = 0;
    double heap = 0;
    double peak = 0;
};

bool bare(bench::LoopbackBackOffice& office, QNetworkAccessManager& manager, int count, Run& run) {
    const std::function<PosRequest()> history =
        bench::sessionRequest(office.session(), &PosService::getHistoricoUltimos50Request);
    return bench::timeBareSide(run, manager, office.endpoint(), {history}).rows.at(0) == count;
}

bool screen(bench::LoopbackBackOffice& office, int count, Run& run) {
    bench::ScreenRun shown;
    // Built straight into the navigator, as the sales terminal opens it.
    auto* page = shown.open(run, [&office](Navigator& navigator) {
        return new PosHistoryScreen(office.session(), &navigator);
    });
    const bool listed = page->state().documents().size() == count;

    auto* search = page->findChild<QLineEdit*>(u"historySearch"_s);
    const auto key = [&](const std::function<void()>& press) {
        QElapsedTimer one;
        one.start();
        press();
        bench::paintNow(&shown.navigator());
        return bench::elapsedMs(one);
    };
    run.firstKey = key([search] { QTest::keyClick(search, kSearch.front().toLatin1()); });
    run.firstKeyStall = shown.stall().phase();
    for (const QChar c : kSearch.mid(1)) {
        run.keystroke =
            std::max(run.keystroke, key([search, c] { QTest::keyClick(search, c.toLatin1()); }));
    }
    const bool found = page->state().filtered().size() == count / 10;
    for (qsizetype i = 0; i < kSearch.size(); ++i) {
        run.keystroke =
            std::max(run.keystroke, key([search] { QTest::keyClick(search, Qt::Key_Backspace); }));
    }
    const bool all = page->state().filtered().size() == count;
    run.typingStall = shown.stall().phase();

    const bool between = shown.scroll(page, kWheelNotches, run);
    run.heap = shown.heap();
    return listed && found && all && between;
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = bench::screenApplication(argc, argv);
    bench::Budgets budgets(kShopDocuments);
    const bench::Options chosen =
        bench::options(argc, argv, 5, {50, 1000, budgets.shop(), budgets.tenTimes()});
    bench::LoopbackBackOffice office;
    QNetworkAccessManager manager;
    std::printf("%6s %9s %9s %6s %9s %9s %9s %9s %9s %9s %9s %9s %9s %9s %9s\n", "docs", "bare",
                "open", "ratio", "stall op", "key 1", "stall k1", "stall ty", "key", "stall sc",
                "step", "heap bare", "heap scr", "peak bare", "peak scr");
    const auto serve = [&office](int count) {
        bench::answer(office, u"Mob:POS.Get"_s, documents(count));
    };
    const auto row = [&budgets](int count, const bench::Median<Run>& med) {
        const double ratio = med(&Run::open) / med(&Run::bare);
        std::printf(
            "%6d %9.1f %9.1f %6.2f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.2f %9.2f %9.2f "
            "%9.2f\n",
            count, med(&Run::bare), med(&Run::open), ratio, med(&Run::openStall),
            med(&Run::firstKey), med(&Run::firstKeyStall), med(&Run::typingStall),
            med(&Run::keystroke), med(&Run::scrollStall), med(&Run::scrollStep),
            med(&Run::bareHeap), med(&Run::heap), med(&Run::barePeak), med(&Run::peak));
        budgets.check(count, ratio,
                      std::max({med(&Run::openStall), med(&Run::firstKeyStall),
                                med(&Run::typingStall), med(&Run::scrollStall)}));
    };
    if (!bench::eachSize<Run>(chosen, office, manager,
                              "documents: a side did not read or find every one", bare, screen,
                              serve, row)) {
        return 1;
    }
    std::printf("times and stalls in ms, heap and peaks in MiB\n");
    return budgets.conclude("documents");
}
