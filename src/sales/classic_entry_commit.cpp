/*
 * Closes the pending entry of a table in a fixed order: drain the queue, commit, clear the ticket,
 * show the review, release the table and ask for the next position. The workspace holds all the
 * state, and since it may go away during a wait, an AliveGuard is checked before it is used again.
 */
#include "sales/classic_entry_commit.h"

#include "client/pos_temporary_service.h"
#include "foundation/pos_exception.h"
#include "sales/classic_entry_review_screen.h"
#include "sales/classic_workspace_state.h"
#include "ui/alive_guard.h"
#include "ui/navigator.h"

using namespace Qt::StringLiterals;

namespace {

const QString kNotCommitted = u"A entrada ainda não foi registada."_s;

}  // namespace

QCoro::Task<> ClassicEntryCommit::_finishEntry() {
    ClassicWorkspaceState& workspace = m_workspace;
    if (workspace.busy() || workspace.lines().isEmpty() || workspace._activeMesa().isEmpty()) {
        co_return;
    }
    const AliveGuard alive(&workspace);
    QCoro::Task<bool> draining = workspace._drainServerQueueForClose();
    const bool drained = co_await draining;
    if (!alive || !drained) {
        co_return;
    }
    QCoro::Task<> step = workspace._run([this, &workspace, alive]() -> QCoro::Task<> {
        // The commit comes before anything is cleared: if it throws, the lines and the table are
        // still there.
        QCoro::Task<QList<ClassicTicketLine>> committing = _commitTemporaryEntry();
        const QList<ClassicTicketLine> committed = co_await committing;
        if (!alive) {
            co_return;
        }
        // Copied for the review's title.
        const QString table = workspace._activeMesa();
        // Net and tax stay empty on these kinds: the entry has only a total.
        workspace.ticket().clear(ClassicTicketReader::Totals::totalOnly);
        workspace.setNextCommand(u"I"_s);
        Navigator* nav = workspace.navigator();
        if (!nav) {
            co_return;
        }
        QCoro::Task<QVariant> reviewing = nav->push(
            new ClassicEntryReviewScreen(table, workspace.session().utilizador(),
                                         workspace.commandMode(), committed, workspace.brand()));
        co_await reviewing;
        if (!alive) {
            co_return;
        }
        // Reached once the review page has closed.
        workspace.setTableText(QString());
        workspace.ticket().forgetReads();
    });
    co_await step;
    // The step empties the table text near its end. If it stopped early, the text is as it was,
    // and no new position is asked for.
    if (alive && workspace.tableText().isEmpty() && !workspace.error()) {
        QCoro::Task<> choosing = workspace._choosePosition();
        co_await choosing;
    }
}

QCoro::Task<QList<ClassicTicketLine>> ClassicEntryCommit::_commitTemporaryEntry() {
    QCoro::Task<PosTemporaryResult> committing = PosTemporaryService::commitTemporary(
        m_workspace.session(), m_workspace._activeMesa(), m_workspace.positionCode());
    const PosTemporaryResult result = co_await committing;
    // A reply can arrive without an error and still not confirm the commit; throwing keeps the
    // caller from clearing the ticket.
    if (result.operation() != u"Commit") {
        throw FormatException(kNotCommitted);
    }
    co_return ClassicTicketReader::ticketLinesOf(result.lines());
}
