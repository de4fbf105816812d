#pragma once

// The selling workspace on a navigator against a signed-in test back office
// holding the sample shop, over HTTPS: what the workspace tests share.
#include "client/classic_article.h"
#include "sales/classic_ticket_line.h"
#include "sales/classic_workspace.h"
#include "support/back_office_world.h"
#include "support/manual_clock.h"
#include "support/recorded_request.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "ui/navigator.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcorotask.h>

class ClassicKeypad;
class ClassicTerminalSelectorScreen;

Q_DECLARE_METATYPE(PosTerminal)

// The articles the tests tap.
extern const ClassicArticle kCafe;
extern const ClassicArticle kAgua;
extern const ClassicArticle kTosta;
// Lines as another terminal sells them.
extern const BackOfficeWorld::Line kCafeSold;
extern const BackOfficeWorld::Line kAguaSold;

// Starts the task as the screens start theirs.
void run(QCoro::Task<> task);

QStringList descriptions(const QList<ClassicTicketLine>& lines);

class ClassicWorkspaceFixture : public QObject {
    Q_OBJECT

  protected:
    // On the manual clock a test moves time itself, through settle().
    enum class Clock { real, manual };

    explicit ClassicWorkspaceFixture(Clock clock = Clock::real)
        : m_manualClock(clock == Clock::manual) {}

    TestBackOfficeServer& server() { return m_office->server(); }
    BackOfficeWorld& world() { return server().world(); }
    ClassicWorkspaceState& state() { return m_workspace->state(); }
    ClassicKeypad& keypad();
    QList<RecordedRequest> requestsOf(const QString& route) const {
        return m_office->server().requestsOn(route);
    }

    // Waits for the condition; on the manual clock it moves the clock
    // through every pause the workspace waits on meanwhile.
    bool settle(const std::function<bool()>& done);
    // How far settle() has moved the manual clock in this test.
    std::chrono::milliseconds advanced() const { return m_advanced; }

    // Opens the workspace (on the session, else the office's) and waits for
    // its start; on table terminals the selector then covers it.
    void open(PosTerminal kind, std::optional<GlobalData> session = std::nullopt);
    void waitIdle();
    void waitSteps();
    template <typename Page>
    Page* page() const {
        return qobject_cast<Page*>(m_navigator->currentPage());
    }
    ClassicTerminalSelectorScreen* selector();
    void act(const QString& label, const QString& position = {});
    // An action started as the screen starts it, followed to its end.
    std::shared_ptr<RunningTask<void>> follow(const QString& label, const QString& position = {});

    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SignedInBackOffice> m_office;
    std::unique_ptr<Navigator> m_navigator;
    QPointer<ClassicWorkspace> m_workspace;

  protected slots:
    void initTestCase();
    void init();
    void cleanup();

  private:
    const bool m_manualClock;
    std::unique_ptr<ScopedClock> m_installed;
    std::chrono::milliseconds m_advanced{0};
};
