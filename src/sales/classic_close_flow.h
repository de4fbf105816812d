#pragma once

#include "sales/classic_close_payments.h"
#include "sales/classic_close_read_back.h"
#include "sales/classic_payment_request.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class ClassicWorkspaceState;

// "Fechar" (quick false) and "Quick" on the workspace's open ticket: the
// queue drained and the ticket read, the payment screen (not on Quick), the
// ticket compared with the one the payment screen was opened on, the
// customer's tax id and the payments recorded, the ticket compared once
// more, the close sent and confirmed, the issued document read back and its
// preview opened. A request that changes the ticket is sent once per
// attempt; only reads are repeated. On entry-only terminals "Fechar" commits
// the entry instead and "Quick" does nothing.
class ClassicCloseFlow {
  public:
    explicit ClassicCloseFlow(ClassicWorkspaceState& workspace)
        : m_workspace(workspace), m_readBack(workspace) {}

    // The whole close from the press to the end of the preview, or to the
    // first failure or stop; a ticket changed under the payment screen
    // starts it again.
    QCoro::Task<> _close(QString position, bool quick);
    // The ticket as the payment screen was opened on it: table, number, total
    // and the lines in an order that does not depend on the server's.
    QString _paymentTicketSnapshot() const;

  private:
    // What one close carries from the payment screen into its close step.
    struct CloseRun {
        bool quick = false;
        // The ticket as the payment screen was opened on it.
        QString ticket{};
        QString snapshot{};
        QString paymentCode{};
        std::optional<ClassicPaymentRequest> request{};
        // The ticket changed under the payment screen: the close starts again.
        bool changed = false;
    };

    QCoro::Task<> _closeStep(CloseRun& run);
    // Whether the ticket now differs from the one the payment screen was
    // opened on; when it does, the close is marked to start again, the parts
    // the server may hold for it are cleared, and the user is told.
    QCoro::Task<bool> changedUnder(CloseRun& run);

    ClassicWorkspaceState& m_workspace;
    ClassicCloseReadBack m_readBack;
    ClassicClosePayments m_payments;
};
