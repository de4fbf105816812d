#pragma once

#include "client/classic_article.h"
#include "client/classic_category.h"
#include "client/classic_pos_repository.h"
#include "client/linha_pos.h"
#include "client/pos_entity_search_result.h"
#include "client/pos_fiscal_data.h"
#include "client/pos_invoice_payment_part.h"
#include "client/pos_iva_summary.h"
#include "client/pos_partial_close_line.h"
#include "client/pos_reads.h"
#include "sales/classic_brand.h"
#include "sales/classic_line_change_queue.h"
#include "sales/classic_payment_request.h"
#include "sales/classic_pending_mutation.h"
#include "sales/classic_pos_inputs.h"
#include "sales/classic_ticket_line.h"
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

// The business state of the selling terminal: the open ticket of one table
// or command as the server last confirmed it, the catalogue, and the serial
// queue through which every line change reaches the server. Server actions
// run as exclusive steps under the busy flag (one asked for while another
// runs is dropped); line changes bypass the steps and go through the queue
// in tap order. Every read and entry reply is applied only while its table
// is still the active one and no newer read has been applied.
class ClassicWorkspaceState : public ScreenState {
    Q_OBJECT

  public:
    using Step = std::function<QCoro::Task<>()>;

    ClassicWorkspaceState(GlobalData session, PosTerminal kind, QObject* parent = nullptr);

    // The page whose navigator shows the views and dialogs the workspace opens.
    void setPage(NavigatorPage* page);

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
    const QList<ClassicTicketLine>& lines() const { return m_lines; }
    const QList<LinhaPos>& rawLines() const { return m_rawLines; }
    const QString& tableText() const { return m_tableText; }
    const QString& ticketNumber() const { return m_ticketNumber; }
    const QString& nextCommand() const { return m_nextCommand; }
    const std::optional<PosEntitySearchResult>& customer() const { return m_customer; }
    const std::optional<QString>& error() const { return m_error; }
    int pendingCount() const { return m_queue->pending(); }
    const QString& taxId() const { return m_taxId; }
    const QString& documentType() const { return m_documentType; }
    std::optional<double> net() const { return m_net; }
    std::optional<double> tax() const { return m_tax; }
    std::optional<double> total() const { return m_total; }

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
    QCoro::Task<> _action(QString label, ClassicKeypad& keypad, QString position);
    QCoro::Task<> _editVat();
    QCoro::Task<> _saveVat();
    QCoro::Task<> _others();
    QCoro::Task<> _notice(QString title, QString text);
    QCoro::Task<> _eliminateAll();
    QCoro::Task<> _readBarcode(QPointer<ClassicKeypad> keypad, QString position);
    QCoro::Task<> _searchArticles(QPointer<ClassicKeypad> keypad, QString position);
    QCoro::Task<> _copyDocument();
    // The delivery view for the customer, or for none.
    QCoro::Task<> _delivery();
    // The entity search; a chosen customer and its tax id go on the ticket.
    QCoro::Task<> _selectEntity();
    // Shows a view of its own (reports, history), built straight into the
    // navigator, and waits until it closes.
    QCoro::Task<> _openAndWait(Navigator::PageFactory build);
    // Waits for every queued change; false when the workspace should not go on.
    QCoro::Task<bool> _drainServerQueueForClose();

    // "Fechar" (quick false) and "Quick": the open ticket becomes a document,
    // previewed at the end; on entry-only terminals "Fechar" commits the entry.
    QCoro::Task<> _close(QString position, bool quick);
    // The ticket as the payment screen was opened on it: table, number, total
    // and the lines in an order that does not depend on the server's.
    QString _paymentTicketSnapshot() const;
    QCoro::Task<> _prepareTicketPayments(QList<PosInvoicePaymentPart> parts, QString ticket);
    QCoro::Task<> _prepareTicketPayment(QString amount, QString paymentCode, QString ticket);
    // The issued document as the server reads it back after the close.
    struct IssuedDocument {
        PosFiscalData fiscal;
        // Its own lines when the read-back carries them, else none.
        QList<LinhaPos> lines;
    };
    QCoro::Task<IssuedDocument> _buscarDadosFiscaisAposFecho(QString documentId);
    QCoro::Task<QList<PosIvaSummary>> _buscarResumoIvaAposFecho(QString documentId);
    static QString _paymentLabel(const QString& code);
    static bool _soapOk(const QString& reply);
    static bool _temErroFecho(const QString& reply);
    static QString _mensagemErroFecho(const QString& reply);

    // "Fechar" on an entry-only terminal: the pending entry is committed and
    // its review shown; then the terminal waits for the next table or command.
    QCoro::Task<> _finishEntry();
    QCoro::Task<QList<ClassicTicketLine>> _commitTemporaryEntry();

    // The queue, shared with the sends still running.
    std::shared_ptr<ClassicLineChangeQueue> queue() const { return m_queue; }

  private:
    // Which read a result belongs to: the table active when it started and
    // its number on the one counter of reads.
    struct ReadMark {
        QString table;
        quint64 serial = 0;
    };

    // What one close carries from the payment screen into its close step.
    struct CloseRun {
        bool quick = false;
        QString snapshot{};
        QString paymentCode{};
        std::optional<ClassicPaymentRequest> request{};
        // The ticket changed under the payment screen: the close starts again.
        bool changed = false;
    };

    // What the reads after a whole close found of its ticket.
    enum class CloseConfirmation {
        closed,     // it left the table, or has no lines left
        stillOpen,  // still there with its lines
        unknown,    // no read came through
    };

    static QList<ClassicTicketLine> ticketLinesOf(const QList<LinhaPos>& raw);
    QCoro::Task<> _closeStep(CloseRun& run);
    // Whether the ticket now differs from the one the payment screen was
    // opened on; when it does, the close is marked to start again and told.
    bool changedUnder(CloseRun& run);
    // After a partial close that got no reply: the ticket as the server holds
    // it tells whether the document was issued (its record then goes), or the
    // outcome stays unknown.
    QCoro::Task<> readBackLostPartialClose(GlobalData session, QString ticket,
                                           QList<LinhaPos> before,
                                           QList<PosPartialCloseLine> chosen);
    // Up to three reads of the ticket, 350 ms apart; reads only.
    QCoro::Task<CloseConfirmation> confirmWholeClose(QString ticket);
    // Removes the ticket's partial-close record once its document is known;
    // a store that fails is told, and the close goes on.
    QCoro::Task<> forgetPartialAttempt(GlobalData session, QString ticket);

    static QCoro::Task<> _sendServerMutation(QPointer<ClassicWorkspaceState> state,
                                             GlobalData session, ClassicPendingMutation mutation);

    ReadMark beginRead(const QString& table);
    bool isCurrent(const ReadMark& mark) const;
    // Makes every read started before now stale.
    void forgetReads();
    void _applyTemporaryLines(const QList<LinhaPos>& lines, const ReadMark& mark);
    void applyTicket(const QList<LinhaPos>& raw, const QString& ticket, double net, double tax,
                     double total, const ReadMark& mark);
    void clearTicket();
    void setError(std::optional<QString> error);
    void showError(const QString& text);
    Navigator* navigator() const;
    ClassicPosRepository& repository();
    // Starts a flow of the screen without waiting for it.
    void launch(QCoro::Task<> task);
    void insertAdHoc(const QString& reference, const QString& description,
                     const QPointer<ClassicKeypad>& keypad, const QString& position);

    GlobalData m_session;
    PosTerminal m_kind;
    PosReads m_reads;
    QPointer<NavigatorPage> m_page;

    std::unique_ptr<ClassicPosRepository> m_repository;
    QList<ClassicCategory> m_categories;
    QList<ClassicArticle> m_articles;
    QList<ClassicTicketLine> m_lines;
    QList<LinhaPos> m_rawLines;
    QString m_tableText;
    QString m_ticketNumber;
    QString m_nextCommand = QStringLiteral("I");
    std::optional<PosEntitySearchResult> m_customer;
    std::optional<QString> m_error;
    std::shared_ptr<ClassicLineChangeQueue> m_queue;
    QString m_taxId;
    QString m_documentType;
    std::optional<double> m_net;
    std::optional<double> m_tax;
    std::optional<double> m_total;

    quint64 m_readSerial = 0;
    quint64 m_appliedSerial = 0;
};
