#pragma once

#include "client/linha_pos.h"
#include "client/pos_issued_document.h"
#include "client/pos_iva_summary.h"
#include "client/pos_partial_close_line.h"
#include "client/pos_reads.h"
#include "settings/global_data.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class ClassicWorkspaceState;

// What the server holds of a ticket once its close went out, read back on
// the workspace's ticket: whether a whole close left the table, whether a
// partial close whose reply was lost was carried out, and the issued
// document's fiscal data and VAT summary. Only reads go to the server; a
// read is repeated, never a write.
class ClassicCloseReadBack {
  public:
    // What the reads after a whole close found of its ticket.
    enum class Confirmation {
        closed,     // it left the table, or has no lines left
        stillOpen,  // still there with its lines
        unknown,    // no read came through
    };

    explicit ClassicCloseReadBack(ClassicWorkspaceState& workspace) : m_workspace(workspace) {}

    // Up to three reads of the ticket, 350 ms apart; the last read decides.
    QCoro::Task<Confirmation> confirmWholeClose(QString ticket);
    // After a partial close that got no reply: the ticket as the server holds
    // it tells whether the document was issued (its record then goes), or the
    // outcome stays unknown.
    QCoro::Task<> readBackLostPartialClose(GlobalData session, QString ticket,
                                           QList<LinhaPos> before,
                                           QList<PosPartialCloseLine> chosen);
    // Removes the ticket's partial-close record once its document is known;
    // a store that fails is told, and the close goes on.
    QCoro::Task<> forgetPartialAttempt(GlobalData session, QString ticket);
    // The issued document: up to six reads, 700 ms apart, until one carries
    // its fiscal identity; else the last that carried any field, or none.
    QCoro::Task<PosIssuedDocument> _buscarDadosFiscaisAposFecho(QString documentId);
    // Its VAT summary; none for no reply.
    QCoro::Task<QList<PosIvaSummary>> _buscarResumoIvaAposFecho(QString documentId);

  private:
    ClassicWorkspaceState& m_workspace;
    PosReads m_reads;
};
