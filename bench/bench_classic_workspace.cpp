// The selling workspace against the loopback test back office, each path
// against its plain counterpart, the fastest of several interleaved runs:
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

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kTaps = 100;
constexpr int kRuns = 5;

void waitUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
}

void resetTickets(BackOfficeWorld& world) {
    world.tickets.clear();
    world.lines.clear();
}

// The requests the queue sends for one tap on table 0, posted in turn.
QCoro::Task<> postDirectly(GlobalData session) {
    for (int i = 0; i < kTaps; ++i) {
        QCoro::Task<std::optional<QString>> inserting = PosService::insertPOS(
            session, PosService::LineChange{.command = QStringLiteral("I"),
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

double tapsThroughTheQueue(SignedInBackOffice& office) {
    Navigator navigator;
    navigator.resize(1280, 800);
    auto* workspace = new ClassicWorkspace(office.session(), PosTerminal::mesaZero);
    navigator.push(workspace);
    navigator.show();
    waitUntil(
        [&] { return !workspace->state().categories().isEmpty() && !workspace->state().busy(); });
    const ClassicArticle cafe{QStringLiteral("CAFE"), QStringLiteral("Café"), QStringLiteral("1")};
    QElapsedTimer timer;
    timer.start();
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
    return double(timer.nsecsElapsed()) / 1e6;
}

double postedDirectly(SignedInBackOffice& office) {
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(postDirectly(office.session()));
    return double(timer.nsecsElapsed()) / 1e6;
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
double catalogueToFirstPage(SignedInBackOffice& office, const Catalogue& catalogue) {
    serveCatalogue(office, catalogue);
    Navigator navigator;
    navigator.resize(1280, 800);
    auto* workspace = new ClassicWorkspace(office.session(), PosTerminal::balcao);
    navigator.push(workspace);
    navigator.show();
    waitUntil([&] { return office.server().heldCount() == 1; });
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    office.server().releaseHeld();
    waitUntil(
        [&] { return !workspace->state().articles().isEmpty() && !workspace->state().busy(); });
    workspace->screen()->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

double catalogueReaderAlone(SignedInBackOffice& office, const Catalogue& catalogue) {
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
    QElapsedTimer timer;
    timer.start();
    office.server().releaseHeld();
    waitUntil([&] { return loaded; });
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char* what, double path, const char* against, double baseline) {
    const double ratio = path / baseline;
    std::printf("%s %.1f ms, %s %.1f ms, ratio %.2f (at most 1.50)%s\n", what, path, against,
                baseline, ratio, ratio <= 1.5 ? "" : "  over budget");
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
    double queue = 1e18;
    double direct = 1e18;
    for (int run = 0; run < kRuns; ++run) {
        resetTickets(office.server().world());
        queue = std::min(queue, tapsThroughTheQueue(office));
        resetTickets(office.server().world());
        direct = std::min(direct, postedDirectly(office));
    }
    report("100 taps through the queue:", queue, "posted directly:", direct);

    const Catalogue catalogue = bigCatalogue(office);
    double page = 1e18;
    double reader = 1e18;
    for (int run = 0; run < kRuns; ++run) {
        page = std::min(page, catalogueToFirstPage(office, catalogue));
        reader = std::min(reader, catalogueReaderAlone(office, catalogue));
    }
    report("20 000 articles to the first page:", page, "catalogue reader alone:", reader);
    return queue / direct <= 1.5 && page / reader <= 1.5 ? 0 : 1;
}
