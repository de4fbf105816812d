/*
 * Gives each test a fresh signed-in server, a navigator window and, if asked for, a clock that is
 * moved by hand. init() builds them, open() pushes a workspace and waits for its start, and act()
 * or follow() then sends it an action by its label. The waiting functions watch the workspace's
 * state, and cleanup() takes everything down in the reverse order.
 */
#include "classic_workspace_fixture.h"

#include "foundation/edge_runner.h"
#include "sales/classic_keypad.h"
#include "sales/classic_pos_screen.h"
#include "sales/classic_terminal_selector_screen.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "ui/pos_theme.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The extern declarations in the header give these constants external linkage; without them a
// const here would stay private to this file.
const ClassicArticle kCafe{u"CAFE"_s, u"Café"_s, u"Bebidas"_s};
const ClassicArticle kAgua{u"AGUA"_s, u"Água 50cl"_s, u"Bebidas"_s};
const ClassicArticle kTosta{u"TOSTA"_s, u"Tosta mista"_s, u"Cozinha"_s};
const BackOfficeWorld::Line kCafeSold{
    .reference = u"CAFE"_s, .description = u"Café"_s, .quantity = u"1"_s, .unitPrice = u"0.80"_s};
const BackOfficeWorld::Line kAguaSold{.reference = u"AGUA"_s,
                                      .description = u"Água 50cl"_s,
                                      .quantity = u"1"_s,
                                      .unitPrice = u"1.00"_s};

void run(QCoro::Task<> task) {
    EdgeRunner::start(std::move(task), {});
}

QStringList descriptions(const QList<ClassicTicketLine>& lines) {
    QStringList out;
    for (const ClassicTicketLine& line : lines) {
        out.append(line.description);
    }
    return out;
}

ClassicKeypad& ClassicWorkspaceFixture::keypad() {
    return m_workspace->screen()->state().keypad();
}

bool ClassicWorkspaceFixture::settle(const std::function<bool()>& done) {
    return waitUntil([&] {
        // Each round moves the clock by 50 ms, and only while something waits on it: a single
        // pause of 120 ms takes three rounds and adds 150 to advanced().
        if (!done() && m_clock && m_clock->pendingDelays() > 0) {
            m_clock->advance(50ms);
            m_advanced += 50ms;
        }
        return done();
    });
}

void ClassicWorkspaceFixture::open(PosTerminal kind, std::optional<GlobalData> session) {
    m_workspace = new ClassicWorkspace(session.value_or(m_office->session()), kind);
    m_navigator->push(m_workspace);
    // The request proves that the start has begun; without it a workspace not yet busy would pass
    // the next check at once.
    QVERIFY(settle([this] { return !requestsOf(u"Mob:POS.Config"_s).isEmpty(); }));
    QVERIFY(settle([this] { return !state().busy(); }));
}

void ClassicWorkspaceFixture::waitIdle() {
    // Unlike waitSteps(), this also waits until nothing is pending.
    POS_TRY_VERIFY(!state().busy() && state().pendingCount() == 0);
}

void ClassicWorkspaceFixture::waitSteps() {
    POS_TRY_VERIFY(!state().busy());
}

ClassicTerminalSelectorScreen* ClassicWorkspaceFixture::selector() {
    return page<ClassicTerminalSelectorScreen>();
}

void ClassicWorkspaceFixture::act(const QString& label, const QString& position) {
    run(state()._action(label, keypad(), position));
}

std::shared_ptr<RunningTask<void>> ClassicWorkspaceFixture::follow(const QString& label,
                                                                   const QString& position) {
    // Unlike act(), this hands back the running task, so a test can wait for its end and read its
    // error.
    return startTask(state()._action(label, keypad(), position));
}

void ClassicWorkspaceFixture::initTestCase() {
    qRegisterMetaType<PosTerminal>();
    QVERIFY(PosTheme::apply(*qApp));
}

void ClassicWorkspaceFixture::init() {
    // The clock is installed before the office and the navigator are made, so nothing they start
    // can run on the real one.
    if (m_manualClock) {
        m_clock = std::make_unique<ManualClock>();
        m_installed = std::make_unique<ScopedClock>(*m_clock);
    }
    m_advanced = 0ms;
    m_office = std::make_unique<SignedInBackOffice>();
    BackOfficeActions::openSampleShop(server());
    QVERIFY(server().start());
    m_navigator = std::make_unique<Navigator>();
    m_navigator->resize(1280, 800);
    m_navigator->show();
}

void ClassicWorkspaceFixture::cleanup() {
    // The navigator goes first, since its workspace works against the office; the clock goes last,
    // as m_installed was built on it.
    m_navigator.reset();
    m_office.reset();
    m_installed.reset();
    m_clock.reset();
}
