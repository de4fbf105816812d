#pragma once

#include "client/linha_pos.h"
#include "client/pos_reads.h"
#include "sales/classic_ticket_line.h"
#include "settings/global_data.h"
#include "settings/pos_terminal.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The open ticket of the workspace's active table or command as the server
// last confirmed it, and the reads that bring it. Reads and entry replies may
// overlap (the line queue runs beside the workspace's steps): each is applied
// only while its table is still the active one and no newer one has been
// applied, so a late answer never shows under another table or over a newer
// read.
class ClassicTicketReader : public QObject {
    Q_OBJECT

  public:
    // Which read a result belongs to: the table active when it started and
    // its number on the one counter of reads.
    struct Mark {
        QString table;
        quint64 serial = 0;
    };

    // What an emptied ticket knows of its totals.
    enum class Totals {
        unknown,    // none until the next read
        zero,       // an empty ticket: net, tax and total 0
        totalOnly,  // an empty entry: only its total, 0
    };

    // activeTable gives the table or command active now, "" for none.
    ClassicTicketReader(GlobalData session, PosTerminal kind, std::function<QString()> activeTable,
                        QObject* parent = nullptr);

    // The company's document type, which picks the table's open ticket.
    void setDocumentType(QString documentType) { m_documentType = std::move(documentType); }

    const QList<ClassicTicketLine>& lines() const { return m_lines; }
    const QList<LinhaPos>& rawLines() const { return m_rawLines; }
    const QString& ticketNumber() const { return m_ticketNumber; }
    std::optional<double> net() const { return m_net; }
    std::optional<double> tax() const { return m_tax; }
    std::optional<double> total() const { return m_total; }

    // Reads the open ticket of the active table and shows it; nothing when
    // no table is active. A failure leaves the ticket as it was.
    QCoro::Task<> read();

    // Marks a read of the table that starts now.
    Mark begin(const QString& table);
    // Shows the lines of a temporary-entry reply: the entry's total, no net
    // or tax; the ticket number is left as it is.
    void applyEntryLines(const QList<LinhaPos>& lines, const Mark& mark);
    // Makes every read started before now stale.
    void forgetReads();
    // Empties the ticket: lines, raw lines and number.
    void clear(Totals totals);

    // The rows of the sales screen: the lines grouped, totals read as numbers.
    static QList<ClassicTicketLine> ticketLinesOf(const QList<LinhaPos>& raw);

  signals:
    void changed();

  private:
    bool isCurrent(const Mark& mark) const;
    void apply(const QList<LinhaPos>& raw, const QString& ticket, double net, double tax,
               double total, const Mark& mark);

    GlobalData m_session;
    bool m_entryOnly;
    bool m_commandMode;
    QString m_positionCode;
    std::function<QString()> m_activeTable;
    PosReads m_reads;
    QString m_documentType;

    QList<ClassicTicketLine> m_lines;
    QList<LinhaPos> m_rawLines;
    QString m_ticketNumber;
    std::optional<double> m_net;
    std::optional<double> m_tax;
    std::optional<double> m_total;

    quint64 m_readSerial = 0;
    quint64 m_appliedSerial = 0;
};
