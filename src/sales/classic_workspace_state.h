#pragma once

#include "client/classic_article.h"
#include "client/classic_category.h"
#include "client/classic_pos_repository.h"
#include "client/linha_pos.h"
#include "client/pos_entity_search_result.h"
#include "client/pos_reads.h"
#include "client/pos_ticket_changes.h"
#include "sales/classic_brand.h"
#include "sales/classic_close_flow.h"
#include "sales/classic_entry_commit.h"
#include "sales/classic_line_change_queue.h"
#include "sales/classic_pending_mutation.h"
#include "sales/classic_pos_inputs.h"
#include "sales/classic_ticket_line.h"
#include "sales/classic_ticket_reader.h"
#include "sales/classic_workspace_actions.h"
#include "settings/global_data.h"
#include "settings/pos_terminal.h"
#include "ui/navigator.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ClassicKeypad;

// The business state of the selling terminal: the table or command, the
// customer, the catalogue, the open ticket as the server last confirmed it
// (its reader), and the serial queue through which every line change
// reaches the server. Server actions run as exclusive steps under the busy
// flag (one asked for while another runs is dropped); line changes bypass
// the steps and go through the queue in tap order. The screen's actions and
// the close are parts of their own that work on this state.
class ClassicWorkspaceState : public ScreenState {
    Q_OBJECT

  public:
    using Step = std::function<QCoro::Task<>()>;

    ClassicWorkspaceState(GlobalData session, PosTerminal kind, QObject* parent = nullptr);

    // The page whose navigator shows the views and dialogs the workspace opens.
    void setPage(NavigatorPage* page);
    NavigatorPage* page() const { return m_page; }
    Navigator* navigator() const;

    const GlobalData& session() const { return m_session; }
    PosTerminal kind() const { return m_kind; }
    // balcao and varejo: a typed command instead of a chosen table.
    bool commandMode() const;
    // restaurante2 and varejo: the lines go to the temporary entry.
    bool entryOnly() const;
    bool mesaZero() const { return m_kind == PosTerminal::mesaZero; }

    // "0" on mesaZero, else the table text trimmed; "" when none is active.
    QString _activeMesa() const;
    QString _entityLabel() const;
    // "-1" in command mode, else "00".
    QString positionCode() const;
    // "2.0" in command mode, else "1.0".
    QString insertVersion() const;
    // "Comanda" in command mode, else "Posição".
    QString positionLabel() const;
    // The brand of the session's server.
    ClassicBrand brand() const;

    const QList<ClassicCategory>& categories() const { return m_categories; }
    const QList<ClassicArticle>& articles() const { return m_articles; }
    const QList<ClassicTicketLine>& lines() const { return m_ticket.lines(); }
    const QList<LinhaPos>& rawLines() const { return m_ticket.rawLines(); }
    const QString& tableText() const { return m_tableText; }
    const QString& ticketNumber() const { return m_ticket.ticketNumber(); }
    const QString& nextCommand() const { return m_nextCommand; }
    const std::optional<PosEntitySearchResult>& customer() const { return m_customer; }
    const std::optional<QString>& error() const { return m_error; }
    int pendingCount() const { return m_queue->pending(); }
    const QString& taxId() const { return m_taxId; }
    const QString& documentType() const { return m_documentType; }
    std::optional<double> net() const { return m_ticket.net(); }
    std::optional<double> tax() const { return m_ticket.tax(); }
    std::optional<double> total() const { return m_ticket.total(); }

    // The changes this workspace sends to the open ticket.
    const PosTicketChanges& changes() const { return m_changes; }

    // The parts that work on this state.
    ClassicTicketReader& ticket() { return m_ticket; }
    ClassicWorkspaceActions& actions() { return m_actions; }
    ClassicCloseFlow& close() { return m_close; }
    ClassicEntryCommit& entryCommit() { return m_entryCommit; }

    // Each redraws the screen.
    void setTableText(QString text);
    void setNextCommand(QString command);
    // The customer on the ticket, or none, and the tax id that goes with it.
    void setCustomer(std::optional<PosEntitySearchResult> customer, QString taxId);
    // The error line and a notification bar show the text.
    void showError(const QString& text);

    // What the sales screen draws now, with its callbacks into this state.
    ClassicPosInputs inputs();

    // One exclusive step; its completion never fails.
    QCoro::Task<> _run(Step step);
    // The start-up as one exclusive step, then the table selector on a
    // table terminal without a table.
    QCoro::Task<> _start();
    // Reads the open ticket of the active table and shows it.
    QCoro::Task<> _ticket();
    void _category(const QString& categoryId);
    QCoro::Task<> _choosePosition();
    // Makes one line change and queues it; refusals show like a failed step.
    void _insert(const ClassicArticle& article, ClassicKeypad& keypad, const QString& position);
    void _enqueueServerMutation(ClassicPendingMutation mutation);
    // The submitted command field: the table text becomes text, then the read.
    QCoro::Task<> _submitPosition(QString text);
    // Waits for every queued change; false when the workspace should not go on.
    QCoro::Task<bool> _drainServerQueueForClose();
    // A message with its title and one "OK".
    QCoro::Task<> _notice(QString title, QString text);
    // The screen's actions and the tax number dialog, routed to their part.
    QCoro::Task<> _action(QString label, ClassicKeypad& keypad, QString position);
    QCoro::Task<> _editVat();

    // The queue, shared with the sends still running.
    std::shared_ptr<ClassicLineChangeQueue> queue() const { return m_queue; }

  private:
    static QCoro::Task<> _sendServerMutation(QPointer<ClassicWorkspaceState> state,
                                             GlobalData session, PosTicketChanges changes,
                                             ClassicPendingMutation mutation);

    void setError(std::optional<QString> error);
    ClassicPosRepository& repository();
    // Starts a flow of the screen without waiting for it.
    void launch(QCoro::Task<> task);

    GlobalData m_session;
    PosTerminal m_kind;
    PosReads m_reads;
    PosTicketChanges m_changes;
    QPointer<NavigatorPage> m_page;

    std::unique_ptr<ClassicPosRepository> m_repository;
    QList<ClassicCategory> m_categories;
    QList<ClassicArticle> m_articles;
    QString m_tableText;
    QString m_nextCommand = QStringLiteral("I");
    std::optional<PosEntitySearchResult> m_customer;
    std::optional<QString> m_error;
    std::shared_ptr<ClassicLineChangeQueue> m_queue;
    QString m_taxId;
    QString m_documentType;

    ClassicTicketReader m_ticket;
    ClassicWorkspaceActions m_actions;
    ClassicCloseFlow m_close;
    ClassicEntryCommit m_entryCommit;
};
