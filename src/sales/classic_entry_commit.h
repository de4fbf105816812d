#pragma once

#include "sales/classic_ticket_line.h"

#include <QCoroTask>
#include <QList>

class ClassicWorkspaceState;

// "Fechar" on an entry-only terminal: the queue is drained, the pending
// entry of the active table or command committed and its review shown; then
// the terminal is left without a table, waiting for the next one. A commit
// that the server does not confirm keeps the lines, the table and the entry.
class ClassicEntryCommit {
  public:
    explicit ClassicEntryCommit(ClassicWorkspaceState& workspace) : m_workspace(workspace) {}

    QCoro::Task<> _finishEntry();
    // The commit request and its check: the committed lines as the reply
    // returned them.
    QCoro::Task<QList<ClassicTicketLine>> _commitTemporaryEntry();

  private:
    ClassicWorkspaceState& m_workspace;
};
