// The table selector with few and with many tables, against the loopback test
// back office. Each run opens the page and waits for its tiles painted, then
// types table numbers on the pad, digit by digit ("C" between numbers), each
// digit taken with everything it sets off (layout, repaint). The bare path
// posts the page's two requests and parses their replies with pugixml.
// Printed per size, as medians of the runs: the time to the tiles painted and
// its ratio to bare, the median digit, the longest stall of the event loop
// while opening and while typing, and the heap each side still holds at its
// end. Budget: a digit among 200 tables within 1.5 times a digit among 10.
#include "client/pos_service.h"
#include "sales/classic_terminal_selector_screen.h"
#include "screen_bench.h"
#include "support/signed_in_back_office.h"

#include <QPushButton>

#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFew = 10;
constexpr int kMany = 200;
constexpr double kDigitBudget = 1.5;
// Numbers typed per run, each of up to three digits.
constexpr int kNumbers = 12;

QString tables(int count) {
    QString rows;
    for (int i = 1; i <= count; ++i) {
        rows += u"<Table><Mesa>%1</Mesa><Descricao>Sala %2</Descricao></Table>"_s.arg(i).arg(
            1 + i / 20);
    }
    return bench::dataSetReply(rows);
}

// One table in three has an open ticket, some of them two.
QString openTickets(int count) {
    QString rows;
    for (int i = 1; i <= count; i += 3) {
        rows += u"<Table><Mesa>%1</Mesa><Talao>%2</Talao><Total>%3,%4</Total></Table>"_s.arg(i)
                    .arg(1000 + i)
                    .arg(2 + i % 60)
                    .arg(i % 100, 2, 10, QChar(u'0'));
        if (i % 2 == 0) {
            rows +=
                u"<Table><Mesa>%1</Mesa><Talao>%2</Talao><Total>4,20</Total></Table>"_s.arg(i).arg(
                    5000 + i);
        }
    }
    return bench::dataSetReply(rows);
}

struct Run {
    double bare = 0;
    double bareHeap = 0;
    // Kept by timeBareSide; this screen's budget is of its digits alone.
    double barePeak = 0;
    double open = 0;
    double openStall = 0;
    double digit = 0;
    double typingStall = 0;
    double heap = 0;
};

bool bare(SignedInBackOffice& office, QNetworkAccessManager& manager, int count, Run& run) {
    const GlobalData session = office.session();
    const bench::BareReads reads =
        bench::timeBareSide(run, manager, office.server().endpoint(),
                            {bench::sessionRequest(session, &PosService::dazUzaTablesRequest),
                             bench::sessionRequest(session, &PosService::getMesasAbertasRequest)});
    return reads.rows.at(0) == count && reads.rows.at(1) > 0;
}

bool screen(SignedInBackOffice& office, int count, Run& run) {
    bench::ScreenRun shown;
    shown.navigator().push(new NavigatorPage);
    auto* page = shown.open(run, [&office](Navigator&) {
        return new ClassicTerminalSelectorScreen(office.session(), PosTerminal::restaurante,
                                                 QString(), SoapTransport::standard());
    });
    ClassicTerminalSelectorState& state = page->state();
    const bool listed = state.tables().size() == count && !state.error();

    std::map<QString, QPushButton*> keys;
    for (auto* button : page->findChildren<QPushButton*>()) {
        keys[button->text()] = button;
    }
    std::vector<double> digits;
    for (int number = 0; number < kNumbers; ++number) {
        keys.at(u"C"_s)->click();
        bench::settle();
        const QString typed = QString::number(1 + (number * 37) % count);
        for (const QChar digit : typed) {
            QElapsedTimer one;
            one.start();
            keys.at(QString(digit))->click();
            bench::settle();
            digits.push_back(bench::elapsedMs(one));
        }
    }
    run.digit = bench::median(digits);
    run.typingStall = shown.stall().stop();
    shown.navigator().pop();
    bench::settle();
    run.heap = shown.heap();
    return listed && !state.number().isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = bench::screenApplication(argc, argv);
    const bench::Options chosen = bench::options(argc, argv, 9, {kFew, kMany});
    SignedInBackOffice office;
    if (!bench::started(office)) {
        return 1;
    }
    QNetworkAccessManager manager;
    std::printf("%7s %9s %9s %8s %9s %9s %9s %9s %9s\n", "tables", "bare", "open", "ratio", "digit",
                "stall op", "stall ty", "heap bare", "heap scr");
    std::map<int, double> digitOf;
    const auto serve = [&office](int count) {
        bench::answer(office, u"Mob:POS.Tables"_s, tables(count));
        bench::answer(office, u"Mob:POS.Get"_s, openTickets(count));
    };
    const auto row = [&digitOf](int count, const bench::Median<Run>& med) {
        digitOf[count] = med(&Run::digit);
        std::printf("%7d %9.1f %9.1f %8.2f %9.2f %9.1f %9.1f %9.2f %9.2f\n", count, med(&Run::bare),
                    med(&Run::open), med(&Run::open) / med(&Run::bare), med(&Run::digit),
                    med(&Run::openStall), med(&Run::typingStall), med(&Run::bareHeap),
                    med(&Run::heap));
    };
    if (!bench::eachSize<Run>(chosen, office, manager, "tables: a side did not read or show them",
                              bare, screen, serve, row)) {
        return 1;
    }
    // Nothing to say of the budget when its sizes were not both run.
    std::optional<bool> within;
    if (digitOf.contains(kFew) && digitOf.contains(kMany)) {
        const double ratio = digitOf[kMany] / digitOf[kFew];
        within = ratio <= kDigitBudget;
        std::printf("a digit among %d tables is %.2f times one among %d\n", kMany, ratio, kFew);
    }
    std::printf(
        "times and stalls in ms, heap in MiB; a digit among %d tables at most %.1f times "
        "one among %d: %s\n",
        kMany, kDigitBudget, kFew, bench::verdict(within));
    return bench::exitStatus(within);
}
