#pragma once

// The session start of a single-till terminal to its sales screen painted: the
// session start screen reads the configuration and builds the selling
// workspace, which reads the document type, the layout and the catalogue and
// then the open ticket of five lines; done once the first article tile has
// been painted with all of it on screen. The bare side posts the same requests
// as the screen did and parses their replies.
#include "app/app_routes.h"
#include "app/session_start_screen.h"
#include "platform/memory_preference_store.h"
#include "sales/classic_article_grid.h"
#include "sales/classic_pos_screen.h"
#include "sales/classic_workspace.h"
#include "screen_paths.h"
#include "settings/config_service.h"
#include "support/back_office_sales_contracts.h"
#include "ui/navigator.h"

#include <QCoroTask>

#include <map>

namespace bench {

struct CatalogueReplies {
    ScriptedReply layout;
    ScriptedReply catalogue;
};

// A catalogue of that many articles over that many families, as the test
// back office's own handlers write it, made once.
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
    // ticket; the screen stays until the next run.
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

// What both sides of one catalogue size need, made at the first run of either.
struct PreparedStart {
    CatalogueReplies replies;
    QStringList requests;
    std::vector<BareRequest> bare;
};

// The server and the window of a benchmark program, made by its main after
// the application object and gone before it.
struct SalesScreenBench {
    LoopbackBackOffice office;
    SalesScreenPath path{office};

    static SalesScreenBench*& instance() {
        static SalesScreenBench* current = nullptr;
        return current;
    }
    SalesScreenBench() {
        quietOffscreenNotes();
        instance() = this;
    }
    ~SalesScreenBench() { instance() = nullptr; }
};

inline LoopbackBackOffice& office() {
    return SalesScreenBench::instance()->office;
}

inline SalesScreenPath& salesScreenPath() {
    return SalesScreenBench::instance()->path;
}

inline const PreparedStart& preparedStart(int articles, int families) {
    static std::map<int, PreparedStart> prepared;
    auto found = prepared.find(articles);
    if (found == prepared.end()) {
        PreparedStart made;
        made.replies = catalogueOf(office(), articles, families);
        serve(office(), made.replies);
        // A first run sets up the connection and records the requests.
        office().takeRequests();
        salesScreenPath().run();
        const QList<RecordedRequest> recorded = office().takeRequests();
        salesScreenPath().clear();
        made.requests = describe(recorded);
        made.bare = bareRequestsOf(recorded);
        found = prepared.emplace(articles, std::move(made)).first;
    }
    serve(office(), found->second.replies);
    return found->second;
}

inline void salesScreenStart(benchmark::State& state, int articles, int families) {
    const PreparedStart& prepared = preparedStart(articles, families);
    screenRuns(
        state, office(), prepared.requests, [] { return salesScreenPath().run(); },
        [] { salesScreenPath().clear(); });
}

inline void bareStart(benchmark::State& state, int articles, int families) {
    bareRuns(state, office().endpoint(), preparedStart(articles, families).bare);
}

}  // namespace bench
