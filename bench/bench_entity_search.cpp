// The customer and supplier register's search with long result lists, against
// the loopback test back office on a thread of its own. Each run opens the
// screen, types a name key by key, presses Enter at once and waits for the
// entities painted; the pause that every keystroke starts still ends in a
// search of the same text, which the run waits out too. The reply carries its
// data set two documents deep, as the register sends it. The bare path posts
// the same request and parses its reply, and the documents it carries, with
// pugixml. Printed per size, as medians of the runs: the time from Enter to
// the list painted and its ratio to bare, the longest stall of the event loop
// until the list is painted and until the second search has ended too, the
// heap each side still holds at its end and the peak each side reached.
// Budgets (bench::Budgets) at 5 000 entities and at 50 000.
#include "backoffice/pos_entity_search_screen.h"
#include "bench_replies.h"
#include "client/pos_sx_entity_service.h"
#include "loopback_back_office.h"
#include "screen_bench.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int kShopEntities = 5000;
const QString kQuery = u"goncalves"_s;

// The register's answer to a search: the data set carried as text in the
// reply's data, itself carried as text in the result.
QString entities(int count) {
    return bench::envelope(u"SX"_s, u"<Reply><Status>OK</Status><Data>"_s +
                                        bench::escaped(bench::dataSet(count, bench::entityRow)) +
                                        u"</Data></Reply>"_s);
}

// The application's transport, counting the replies it has handed on.
class CountingTransport final : public SoapTransport {
  public:
    int answered() const { return m_answered; }

    QCoro::Task<std::optional<QString>> soapPost(QString soapAction, QString envelope,
                                                 std::optional<QUrl> endpoint,
                                                 SoapPostOptions options) const override {
        QCoro::Task<std::optional<QString>> posting = m_inner->soapPost(
            std::move(soapAction), std::move(envelope), std::move(endpoint), options);
        std::optional<QString> reply = co_await posting;
        ++m_answered;
        co_return reply;
    }
    QCoro::Task<std::optional<QByteArray>> soapPostUtf8(QString soapAction, QString envelope,
                                                        std::optional<QUrl> endpoint,
                                                        SoapPostOptions options) const override {
        QCoro::Task<std::optional<QByteArray>> posting = m_inner->soapPostUtf8(
            std::move(soapAction), std::move(envelope), std::move(endpoint), options);
        std::optional<QByteArray> reply = co_await posting;
        ++m_answered;
        co_return reply;
    }

  private:
    std::shared_ptr<const SoapTransport> m_inner = SoapTransport::standard();
    mutable int m_answered = 0;
};

struct Run {
    double bare = 0;
    double bareHeap = 0;
    double barePeak = 0;
    double search = 0;
    double searchStall = 0;
    double bothStall = 0;
    double heap = 0;
    double peak = 0;
};

bool bare(bench::LoopbackBackOffice& office, QNetworkAccessManager& manager, int count, Run& run) {
    const std::function<PosRequest()> search =
        bench::sessionRequest(office.session(), &PosSxEntityService::searchEntitiesRequest, kQuery);
    return bench::timeBareSide(run, manager, office.endpoint(), {search}).rows.at(0) == count;
}

bool screen(bench::LoopbackBackOffice& office, int count, Run& run) {
    const auto transport = std::make_shared<CountingTransport>();
    bench::ScreenRun shown;
    Navigator& navigator = shown.navigator();
    auto* page = new PosEntitySearchScreen(office.session(), transport);
    navigator.push(page);
    bench::paintNow(&navigator);
    auto* field = page->findChild<QLineEdit*>(u"entitySearchField"_s);
    QTest::keyClicks(field, kQuery);
    PosEntitySearchScreenState& state = page->state();

    // Both searches' peak.
    const bench::heap::PeakMeter searches;
    shown.search(
        run, state, [field] { QTest::keyClick(field, Qt::Key_Return); },
        [&state, count] { return !state.loading() && state.rows().size() == count; });
    const bool listed = !state.errorText();
    // The pause's search of the same text, and its reply read.
    bench::waitUntil([&transport] { return transport->answered() == 2; });
    run.bothStall = std::max(run.searchStall, shown.stall().stop());
    const bool both = transport->answered() == 2 && state.rows().size() == count;
    run.peak = searches.above();
    navigator.pushAndRemoveAll(new NavigatorPage);
    bench::settle();
    run.heap = shown.heap();
    return listed && both;
}

}  // namespace

int main(int argc, char** argv) {
    const auto app = bench::screenApplication(argc, argv);
    bench::Budgets budgets(kShopEntities);
    const bench::Options chosen =
        bench::options(argc, argv, 5, {500, budgets.shop(), budgets.tenTimes()});
    bench::LoopbackBackOffice office;
    QNetworkAccessManager manager;
    std::printf("%9s %9s %9s %8s %9s %9s %9s %9s %9s %9s %7s\n", "entities", "bare", "search",
                "ratio", "stall se", "stall 2", "heap bare", "heap scr", "peak bare", "peak scr",
                "ratio");
    const auto serve = [&office](int count) {
        bench::answer(office, u"SX:Soap_Sx.Ver_Entidades"_s, entities(count));
    };
    const auto row = [&budgets](int count, const bench::Median<Run>& med) {
        const double ratio = med(&Run::search) / med(&Run::bare);
        const double peakRatio = med(&Run::peak) / med(&Run::barePeak);
        std::printf("%9d %9.1f %9.1f %8.2f %9.1f %9.1f %9.2f %9.2f %9.2f %9.2f %7.2f\n", count,
                    med(&Run::bare), med(&Run::search), ratio, med(&Run::searchStall),
                    med(&Run::bothStall), med(&Run::bareHeap), med(&Run::heap), med(&Run::barePeak),
                    med(&Run::peak), peakRatio);
        budgets.check(count, ratio, med(&Run::bothStall), peakRatio);
    };
    if (!bench::eachSize<Run>(chosen, office, manager,
                              "entities: a side did not read or list every one", bare, screen,
                              serve, row)) {
        return 1;
    }
    std::printf("times and stalls in ms, heap and peaks in MiB\n");
    return budgets.conclude("entities");
}
