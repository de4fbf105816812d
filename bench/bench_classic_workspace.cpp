// The selling workspace against the loopback test back office, each path
// against its plain counterpart, the fastest of several interleaved runs.
// Both wall and CPU time are printed; the budget holds on wall time.
// - 100 article taps through the queue (each POS.Insert followed by the
//   ticket read chain and the screen's update, the ticket growing to 100
//   lines) against the same requests posted one after another with
//   PosService; at most 1.5 times.
// - a catalogue of 20 000 articles in 400 families, from the replies to the
//   first article page drawn, against the catalogue reader alone on the
//   same replies; at most 1.5 times.
#include "client/classic_pos_repository.h"
#include "client/pos_service.h"
#include "sales/classic_keypad.h"
#include "sales/classic_pos_screen.h"
#include "sales/classic_workspace.h"
#include "support/back_office_actions.h"
#include "support/signed_in_back_office.h"
#include "ui/classic_theme.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr int kTaps = 100;
// Enough runs that on a shared machine each side's fastest is one that the
// load of the rest of the machine spared.
constexpr int kRuns = 11;

// Wall time, and the CPU time of the whole process (this thread, the
// network's and the test back office's), which the load of the rest of the
// machine stretches far less.
struct Cost {
    double wall = 1e18;
    double cpu = 1e18;
};

double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

class Stopwatch {
  public:
    Stopwatch() : m_cpu(processCpuMs()) { m_wall.start(); }
    Cost elapsed() const { return {double(m_wall.nsecsElapsed()) / 1e6, processCpuMs() - m_cpu}; }

  private:
    QElapsedTimer m_wall;
    double m_cpu;
};

Cost fastest(const Cost& a, const Cost& b) {
    return {std::min(a.wall, b.wall), std::min(a.cpu, b.cpu)};
}

// Runs the event loop until done() holds, checked whenever the loop has run
// out of events: it sleeps while it waits, as QCoro::waitFor does on the
// other side, instead of spinning.
void waitUntil(const std::function<bool()>& done) {
    if (done()) {
        return;
    }
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                         if (done()) {
                             loop.quit();
                         }
                     });
    loop.exec();
}

void resetTickets(BackOfficeWorld& world) {
    world.tickets.clear();
    world.lines.clear();
}

// The requests the queue sends for one tap on table 0, posted in turn.
QCoro::Task<> postDirectly(GlobalData session) {
    for (int i = 0; i < kTaps; ++i) {
        QCoro::Task<std::optional<QString>> inserting =
            PosService::insertPOS(session, PosLineChange{.command = QStringLiteral("I"),
                                                         .table = QStringLiteral("0"),
                                                         .position = QStringLiteral("00"),
                                                         .quantity = 1,
                                                         .reference = QStringLiteral("CAFE"),
                                                         .version = QStringLiteral("1.0")});
        co_await inserting;
        QCoro::Task<std::optional<QString>> tickets =
            PosService::getMesaTalao(session, QStringLiteral("0"), false);
        const std::optional<QString> open = co_await tickets;
        const QList<PosFieldMap> rows = ClassicPosRepository::rows(open.value_or(QString()));
        const QString ticket =
            rows.isEmpty() ? QString() : rows.first().value(u"Talao").value_or(QString());
        QCoro::Task<std::optional<QString>> whole = PosService::getTalaoCompleto(session, ticket);
        co_await whole;
    }
}

// Not inlined, so that a profiler can tell the measured paths apart
// (valgrind --tool=callgrind --toggle-collect='*tapsThroughTheQueue*').
[[gnu::noinline]] Cost tapsThroughTheQueue(SignedInBackOffice& office) {
    Navigator navigator;
    navigator.resize(1280, 800);
    auto* workspace = new ClassicWorkspace(office.session(), PosTerminal::mesaZero);
    navigator.push(workspace);
    navigator.show();
    waitUntil(
        [&] { return !workspace->state().categories().isEmpty() && !workspace->state().busy(); });
    const ClassicArticle cafe{QStringLiteral("CAFE"), QStringLiteral("Café"), QStringLiteral("1")};
    office.server().clearRequests();
    const Stopwatch timer;
    for (int i = 0; i < kTaps; ++i) {
        workspace->state()._insert(cafe, workspace->screen()->state().keypad(),
                                   QStringLiteral("00"));
    }
    waitUntil([&] {
        return workspace->state().pendingCount() == 0 && workspace->state().lines().size() == kTaps;
    });
    // Until the screen shows them all.
    waitUntil([&] { return workspace->screen()->state().inputs().lines.size() == kTaps; });
    QCoreApplication::processEvents();
    return timer.elapsed();
}

[[gnu::noinline]] Cost postedDirectly(SignedInBackOffice& office) {
    office.server().clearRequests();
    const Stopwatch timer;
    QCoro::waitFor(postDirectly(office.session()));
    return timer.elapsed();
}

// The requests of one side as the server read them: route and elements.
QStringList postedRequests(const TestBackOfficeServer& server) {
    QStringList out;
    for (const RecordedRequest& request : server.requests()) {
        QString text = request.route();
        for (const auto& [name, value] : request.elements) {
            text += u' ' + name + u'=' + value;
        }
        out.append(text);
    }
    return out;
}

// Both sides must post the same requests for the ratio to mean anything.
bool sameRequests(const QStringList& queue, const QStringList& direct) {
    if (queue == direct) {
        return true;
    }
    std::fprintf(stderr, "the two sides posted different requests (%lld against %lld)\n",
                 qlonglong(queue.size()), qlonglong(direct.size()));
    for (qsizetype i = 0; i < std::max(queue.size(), direct.size()); ++i) {
        const QString a = queue.value(i);
        const QString b = direct.value(i);
        if (a != b) {
            std::fprintf(stderr, "first difference at %lld:\n  queue:  %s\n  direct: %s\n",
                         qlonglong(i), qPrintable(a), qPrintable(b));
            break;
        }
    }
    return false;
}

struct Catalogue {
    QString layout;
    QString pictures;
};

Catalogue bigCatalogue(SignedInBackOffice& office) {
    BackOfficeWorld& world = office.server().world();
    world.products.clear();
    for (int i = 0; i < 20000; ++i) {
        world.products.append({QStringLiteral("R%1").arg(i), QStringLiteral("Artigo %1").arg(i),
                               QStringLiteral("1.00"), QStringLiteral("Un"),
                               QStringLiteral("Familia %1").arg(i % 400, 3, 10, QChar(u'0'))});
    }
    RecordedRequest request;
    request.operation = QStringLiteral("Mob");
    const auto layout = office.server().handler(QStringLiteral("Mob:POS.XML"))(request, world);
    const auto pictures =
        office.server().handler(QStringLiteral("Mob:POS.Catalog"))(request, world);
    return {QString::fromUtf8(layout.body), QString::fromUtf8(pictures.body)};
}

// The layout's answer waits until the test lets it go.
void serveCatalogue(SignedInBackOffice& office, const Catalogue& catalogue) {
    office.server().holdNext(QStringLiteral("Mob:POS.XML"));
    office.server().enqueue(ScriptedReply::text(catalogue.layout), QStringLiteral("Mob:POS.XML"));
    office.server().enqueue(ScriptedReply::text(catalogue.pictures),
                            QStringLiteral("Mob:POS.Catalog"));
}

// The workspace's start on a command terminal (no ticket to read), from the
// layout's answer to the first family's page drawn.
Cost catalogueToFirstPage(SignedInBackOffice& office, const Catalogue& catalogue) {
    serveCatalogue(office, catalogue);
    Navigator navigator;
    navigator.resize(1280, 800);
    auto* workspace = new ClassicWorkspace(office.session(), PosTerminal::balcao);
    navigator.push(workspace);
    navigator.show();
    waitUntil([&] { return office.server().heldCount() == 1; });
    QCoreApplication::processEvents();
    const Stopwatch timer;
    office.server().releaseHeld();
    waitUntil(
        [&] { return !workspace->state().articles().isEmpty() && !workspace->state().busy(); });
    workspace->screen()->repaint();
    return timer.elapsed();
}

Cost catalogueReaderAlone(SignedInBackOffice& office, const Catalogue& catalogue) {
    serveCatalogue(office, catalogue);
    ClassicPosRepository repository(office.session());
    bool loaded = false;
    auto loading = [&]() -> QCoro::Task<> {
        QCoro::Task<> load = repository.loadLayout();
        co_await load;
        loaded = true;
    };
    QCoro::Task<> running = loading();
    waitUntil([&] { return office.server().heldCount() == 1; });
    const Stopwatch timer;
    office.server().releaseHeld();
    waitUntil([&] { return loaded; });
    return timer.elapsed();
}

// Whether the wall-time ratio is within its budget.
bool report(const char* what, const Cost& path, const char* against, const Cost& baseline) {
    const double ratio = path.wall / baseline.wall;
    std::printf(
        "%s %.1f ms, %s %.1f ms, ratio %.2f (at most 1.50)%s; in CPU time %.1f ms "
        "against %.1f ms, ratio %.2f\n",
        what, path.wall, against, baseline.wall, ratio, ratio <= 1.5 ? "" : "  over budget",
        path.cpu, baseline.cpu, path.cpu / baseline.cpu);
    return ratio <= 1.5;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PosTheme::apply(app);
    ClassicTheme::registerFonts();
    SignedInBackOffice office;
    BackOfficeActions::install(office.server());
    BackOfficeActions::seedSampleShop(office.server().world());
    if (!office.server().start()) {
        std::fprintf(stderr, "the test back office did not start\n");
        return 1;
    }
    Cost queue;
    Cost direct;
    for (int run = 0; run < kRuns; ++run) {
        resetTickets(office.server().world());
        queue = fastest(queue, tapsThroughTheQueue(office));
        const QStringList queueRequests = postedRequests(office.server());
        resetTickets(office.server().world());
        direct = fastest(direct, postedDirectly(office));
        if (run == 0 && !sameRequests(queueRequests, postedRequests(office.server()))) {
            return 1;
        }
    }
    const bool taps = report("100 taps through the queue:", queue, "posted directly:", direct);

    const Catalogue catalogue = bigCatalogue(office);
    Cost page;
    Cost reader;
    for (int run = 0; run < kRuns; ++run) {
        page = fastest(page, catalogueToFirstPage(office, catalogue));
        reader = fastest(reader, catalogueReaderAlone(office, catalogue));
    }
    const bool pages =
        report("20 000 articles to the first page:", page, "catalogue reader alone:", reader);
    return taps && pages ? 0 : 1;
}
