#pragma once

// The session start of a single-till terminal to its sales screen painted: the
// session start screen reads the configuration and builds the selling
// workspace, which reads the document type, the layout and the catalogue and
// then the open ticket of five lines; done once the first article tile has
// been painted with all of it on screen. The test back office runs on a thread
// of its own, so that both sides of a ratio measure the client alone and its
// work on large replies is no stall of the client's. The bare side posts the
// requests the screen posted and parses their replies.
#include "app/app_routes.h"
#include "app/session_start_screen.h"
#include "loopback_back_office.h"
#include "platform/memory_preference_store.h"
#include "sales/classic_article_grid.h"
#include "sales/classic_pos_screen.h"
#include "sales/classic_workspace.h"
#include "screen_bench.h"
#include "settings/config_service.h"
#include "support/back_office_actions.h"
#include "support/back_office_sales_contracts.h"
#include "support/recorded_request.h"
#include "support/signed_in_back_office.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"

#include <optional>

namespace bench {

// The requests as they went out, to be posted again bare.
inline std::vector<PosRequest> bareRequestsOf(const QList<RecordedRequest>& recorded) {
    std::vector<PosRequest> out;
    for (const RecordedRequest& request : recorded) {
        out.push_back({QString::fromUtf8(request.header("SOAPAction")),
                       QString::fromUtf8(request.body), std::nullopt});
    }
    return out;
}

// A request as runs compare it: its route and elements (ComId aside).
inline QStringList describe(const QList<RecordedRequest>& recorded) {
    QStringList out;
    for (const RecordedRequest& request : recorded) {
        QString text = request.route();
        for (const auto& [name, value] : request.elements) {
            text += u' ' + name + u'=' + value;
        }
        out.append(text);
    }
    return out;
}

struct CatalogueReplies {
    ScriptedReply layout;
    ScriptedReply catalogue;
};

// A catalogue of that many articles over that many families, as the test
// back office's own handlers write it.
inline CatalogueReplies catalogueOf(LoopbackBackOffice& office, int articles, int families) {
    CatalogueReplies out;
    office.onServer([&](TestBackOfficeServer& server) {
        BackOfficeSalesContracts::install(server);
        BackOfficeWorld world = server.world();
        world.products.clear();
        world.products.reserve(articles);
        for (int i = 0; i < articles; ++i) {
            world.products.append(
                {QStringLiteral("R%1").arg(i), QStringLiteral("Artigo de teste %1").arg(i),
                 QStringLiteral("1.00"), QStringLiteral("Un"),
                 QStringLiteral("Familia %1").arg(i % families, 4, 10, QChar(u'0'))});
        }
        RecordedRequest request;
        request.operation = QStringLiteral("Mob");
        out.layout = server.handler(QStringLiteral("Mob:POS.XML"))(request, world);
        out.catalogue = server.handler(QStringLiteral("Mob:POS.Catalog"))(request, world);
    });
    return out;
}

// The server answers the layout and the catalogue with these replies, and
// table 0 holds an open ticket of five lines.
inline void serve(LoopbackBackOffice& office, const CatalogueReplies& replies) {
    office.onServer([&replies](TestBackOfficeServer& server) {
        for (const auto& [route, reply] :
             {std::pair{QStringLiteral("Mob:POS.XML"), replies.layout},
              std::pair{QStringLiteral("Mob:POS.Catalog"), replies.catalogue}}) {
            server.setHandler(route,
                              [reply](const RecordedRequest&, BackOfficeWorld&) { return reply; });
        }
        BackOfficeWorld& world = server.world();
        if (world.lines.isEmpty()) {
            for (int i = 1; i <= 5; ++i) {
                BackOfficeActions::sellAsAnotherTerminal(
                    world, QStringLiteral("0"),
                    {.reference = QStringLiteral("R%1").arg(i),
                     .description = QStringLiteral("Artigo de teste %1").arg(i),
                     .quantity = QStringLiteral("1"),
                     .unitPrice = QStringLiteral("1.00")});
            }
        }
    });
}

class SalesScreenPath {
  public:
    explicit SalesScreenPath(LoopbackBackOffice& office) : m_office(office) {
        m_navigator.resize(1280, 800);
        m_navigator.pushAndRemoveAll(new NavigatorPage);
        m_navigator.show();
        settle();
    }

    // One session start, until the sales screen shows the catalogue and the
    // ticket; the screen stays until clear().
    ClassicWorkspace* run() {
        ClassicWorkspace* workspace = nullptr;
        std::unique_ptr<PaintWatch> watch;
        // The application's own factory of working screens.
        auto factory = [&](PosTerminal kind, const GlobalData& session,
                           QWidget* parent) -> QWidget* {
            workspace = qobject_cast<ClassicWorkspace*>(
                AppRoutes::defaults().workingScreen(kind, session, parent));
            ClassicWorkspace* made = workspace;
            auto* grid = made->screen()->findChild<ClassicArticleGrid*>();
            watch = std::make_unique<PaintWatch>(grid->tiles().first(), [made] {
                const ClassicPosInputs& shown = made->screen()->state().inputs();
                return !shown.busy && !shown.articles.isEmpty() && !shown.lines.isEmpty();
            });
            return workspace;
        };
        auto* start = new SessionStartScreen(
            m_office.session(), factory,
            std::make_shared<ConfigService>(std::make_shared<MemoryPreferenceStore>()));
        m_navigator.pushAndRemoveAll(start);
        waitUntil([&] { return watch && watch->painted(); });
        return workspace;
    }

    void clear() {
        m_navigator.pushAndRemoveAll(new NavigatorPage);
        settle();
    }

  private:
    LoopbackBackOffice& m_office;
    Navigator m_navigator;
};

// One run of a screen path and of its bare side.
struct PathRun {
    double bare = 0;
    double screen = 0;
    double bareCpu = 0;
    double screenCpu = 0;
    double stall = 0;
    double bareHeap = 0;
    double heap = 0;
    double barePeak = 0;
    double peak = 0;
};

// Times the bare side: the requests posted again, their replies parsed and
// still held when the heap is read.
inline bool measureBare(QNetworkAccessManager& manager, const QUrl& endpoint,
                        const std::vector<PosRequest>& requests, PathRun& run) {
    const double heap = heapMiB();
    const heap::PeakMeter peak;
    const double cpu = threadCpuMs();
    QElapsedTimer timer;
    timer.start();
    std::vector<BareRead> kept;
    const bool parsed = QCoro::waitFor(bareReadAll(manager, requests, endpoint, kept));
    run.bare = elapsedMs(timer);
    run.bareCpu = threadCpuMs() - cpu;
    run.bareHeap = heapMiB() - heap;
    run.barePeak = peak.above();
    return parsed;
}

// Times one pass of the screen path, with the event loop's longest stall and
// the heap the path holds at its end, and checks that it posted the requests
// it is compared on; after() undoes it outside the timing.
inline bool measureScreen(LoopbackBackOffice& office, const QStringList& requests,
                          const std::function<bool()>& path, const std::function<void()>& after,
                          PathRun& run) {
    office.takeRequests();
    StallMeter stall;
    const double heap = heapMiB();
    const heap::PeakMeter peak;
    const double cpu = threadCpuMs();
    stall.start();
    QElapsedTimer timer;
    timer.start();
    const bool shown = path();
    run.screen = elapsedMs(timer);
    run.screenCpu = threadCpuMs() - cpu;
    run.stall = stall.stop();
    run.heap = heapMiB() - heap;
    run.peak = peak.above();
    const bool same = describe(office.takeRequests()) == requests;
    if (!same) {
        std::fprintf(stderr, "the screen posted other requests than its first run\n");
    }
    after();
    return shown && same;
}

inline void printPathHeader(const char* size) {
    std::printf("%8s %9s %9s %7s %9s %9s %7s %9s %9s %9s %9s %9s\n", size, "bare", "screen",
                "ratio", "bare cpu", "scr cpu", "cpu rat", "stall", "heap bare", "heap scr",
                "peak bare", "peak scr");
}

// Prints the medians of the runs; gives the median ratio of the times.
inline double printPathMedians(int size, const std::vector<PathRun>& runs) {
    const auto med = medians(runs);
    const double ratio = med(&PathRun::screen) / med(&PathRun::bare);
    std::printf("%8d %9.1f %9.1f %7.2f %9.1f %9.1f %7.2f %9.1f %9.2f %9.2f %9.2f %9.2f\n", size,
                med(&PathRun::bare), med(&PathRun::screen), ratio, med(&PathRun::bareCpu),
                med(&PathRun::screenCpu), med(&PathRun::screenCpu) / med(&PathRun::bareCpu),
                med(&PathRun::stall), med(&PathRun::bareHeap), med(&PathRun::heap),
                med(&PathRun::barePeak), med(&PathRun::peak));
    std::fflush(stdout);
    return ratio;
}

// A catalogue size and what its runs must stay within.
struct StartBudget {
    int articles;
    int families;
    std::optional<double> ratio;
    std::optional<double> stallMs;
};

// The session start to the sales screen painted at each size the command line
// asks for (those of the budgets by default), as medians of the runs; fails
// when a size with a budget goes over it.
inline int runSalesScreenStarts(int argc, char** argv, const std::vector<StartBudget>& budgets,
                                int defaultRuns) {
    offscreenUnlessSet();
    keepFreedMemory();
    QApplication app(argc, argv);
    PosTheme::apply(app);
    quietOffscreenNotes();
    std::vector<int> sizes;
    for (const StartBudget& budget : budgets) {
        sizes.push_back(budget.articles);
    }
    const Options chosen = options(argc, argv, defaultRuns, sizes);
    LoopbackBackOffice office;
    SalesScreenPath path(office);
    QNetworkAccessManager manager;
    printPathHeader("articles");
    bool within = true;
    QStringList verdicts;
    for (const int articles : chosen.sizes) {
        const auto budget =
            std::find_if(budgets.begin(), budgets.end(),
                         [articles](const StartBudget& b) { return b.articles == articles; });
        const int families =
            budget != budgets.end() ? budget->families : std::max(1, articles / 50);
        serve(office, catalogueOf(office, articles, families));
        // The first run sets up the connection, warms the fonts and styles,
        // and records the requests both sides are compared on.
        office.takeRequests();
        path.run();
        const QList<RecordedRequest> recorded = office.takeRequests();
        path.clear();
        const QStringList requests = describe(recorded);
        const std::vector<PosRequest> bare = bareRequestsOf(recorded);
        PathRun warm;
        if (!measureBare(manager, office.endpoint(), bare, warm)) {
            std::fprintf(stderr, "%d articles: a bare reply did not parse\n", articles);
            return 1;
        }
        std::vector<PathRun> runs(size_t(chosen.runs));
        if (!runInTurns<PathRun>(
                runs,
                [&](PathRun& run) { return measureBare(manager, office.endpoint(), bare, run); },
                [&](PathRun& run) {
                    return measureScreen(
                        office, requests, [&path] { return path.run() != nullptr; },
                        [&path] { path.clear(); }, run);
                })) {
            std::fprintf(stderr, "%d articles: a side failed\n", articles);
            return 1;
        }
        const double ratio = printPathMedians(articles, runs);
        if (budget == budgets.end()) {
            continue;
        }
        const double stall = median(runs, &PathRun::stall);
        if (budget->ratio) {
            within = within && ratio <= *budget->ratio;
            verdicts.append(QStringLiteral("%1 articles: ratio %2 (at most %3)")
                                .arg(articles)
                                .arg(ratio, 0, 'f', 2)
                                .arg(*budget->ratio));
        }
        if (budget->stallMs) {
            within = within && stall <= *budget->stallMs;
            verdicts.append(QStringLiteral("%1 articles: stall %2 ms (at most %3)")
                                .arg(articles)
                                .arg(stall, 0, 'f', 1)
                                .arg(*budget->stallMs));
        }
    }
    std::printf(
        "times in ms (cpu: the interface thread's), heap and peaks in MiB, medians of %d runs; "
        "%s: %s\n",
        chosen.runs, qPrintable(verdicts.join(u"; ")),
        verdicts.isEmpty() ? "not measured"
        : within           ? "within"
                           : "over budget");
    return within ? 0 : 1;
}

}  // namespace bench
