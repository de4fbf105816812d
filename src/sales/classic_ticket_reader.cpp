/*
 * Brings the open ticket from the server and keeps it as raw lines, grouped lines and totals. Each
 * read takes a mark when it starts, and the result is applied only if isCurrent still accepts that
 * mark when the answer arrives. Entry-only kinds read the temporary entry; the others find the
 * ticket number first and then its lines. Whichever way the lines come, the fields are all
 * replaced before changed is emitted, so a listener does not see half a ticket.
 */
#include "sales/classic_ticket_reader.h"

#include "client/classic_pos_repository.h"
#include "client/pos_line_grouping.h"
#include "client/pos_temporary_service.h"
#include "foundation/pos_exception.h"
#include "sales/classic_terminal_kind.h"

#include <QPointer>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

const QString kNoTicket = u"Não foi possível confirmar o talão."_s;
const QString kNoLines = u"Não foi possível confirmar as linhas do talão."_s;

// The first of the names the row has, present even when empty.
std::optional<QString> firstOf(const PosFieldMap& row, std::initializer_list<QStringView> names) {
    // A column that exists but is empty ends the search: with "Flavours" empty and "Flavour"
    // filled, the result is the empty text.
    for (QStringView name : names) {
        if (std::optional<QString> value = row.value(name)) {
            return value;
        }
    }
    return std::nullopt;
}

// The ticket as one read found it.
struct TicketRead {
    QList<LinhaPos> raw;
    QString ticket;
    double net = 0;
    double tax = 0;
    double total = 0;
};

TicketRead readRows(const QList<PosFieldMap>& rows, QString ticket) {
    TicketRead read;
    read.ticket = std::move(ticket);
    for (const PosFieldMap& row : rows) {
        const QString reference = row.value(u"Referencia").value_or(QString());
        // The reference stands in only when the column is absent; a description that is present
        // but empty stays empty.
        const QString description = row.value(u"Descricao").value_or(reference);
        const QString flavours =
            firstOf(row, {u"Flavours", u"Flavour", u"Flavor"}).value_or(QString());
        // Taken before the skip below, so a row with nothing but a number still supplies it. The
        // last filled one replaces the number passed in.
        if (const QString talao = row.value(u"Talao").value_or(QString()); !talao.isEmpty()) {
            read.ticket = talao;
        }
        if (reference.isEmpty() && description.isEmpty() && flavours.isEmpty()) {
            continue;
        }
        // Skipped rows add nothing here, so the sums cover exactly the rows kept in raw.
        read.net += ClassicPosRepository::number(row.value(u"Valor_Linha"));
        read.tax += ClassicPosRepository::number(row.value(u"Valor_Imposto"));
        const std::optional<QString> lineTotal = row.value(u"Valor_Linha_Total");
        read.total += ClassicPosRepository::number(lineTotal);
        read.raw.append(LinhaPos{
            .numeroLinha = firstOf(row, {u"Numero_Linha", u"Numero_Linha_Talao", u"Linha"})
                               .value_or(QString()),
            .numeroLinhaDocumento = row.value(u"Numero_Linha_Documento").value_or(QString()),
            .referencia = reference,
            .descricao = description,
            .quantidade = row.value(u"Quantidade").value_or(u"0"_s),
            .valor = row.value(u"Valor").value_or(u"0"_s),
            .valorLinhaTotal = lineTotal.value_or(u"0"_s),
            .percentagemImposto = firstOf(row, {u"Iva", u"Taxa_Imposto"}).value_or(QString()),
            .flavours = flavours,
            .lei = QString(),
        });
    }
    return read;
}

}  // namespace

// The kind is reduced to three values used by read: varejo is entry-only with "-1", restaurante2
// entry-only with "00", and balcao command mode with "-1". activeTable is called again when
// results arrive, so it must stay callable as long as the reader lives.
ClassicTicketReader::ClassicTicketReader(GlobalData session, PosTerminal kind,
                                         std::function<QString()> activeTable, QObject* parent)
    : QObject(parent),
      m_session(std::move(session)),
      m_entryOnly(classicEntryOnly(kind)),
      m_commandMode(classicCommandMode(kind)),
      m_positionCode(classicPositionCode(kind)),
      m_activeTable(std::move(activeTable)) {}

QList<ClassicTicketLine> ClassicTicketReader::ticketLinesOf(const QList<LinhaPos>& raw) {
    QList<ClassicTicketLine> out;
    for (const LinhaUI& row : agruparLinhas(raw)) {
        out.append({row.referencia, row.descricao, row.detalhes, row.quantidade,
                    ClassicPosRepository::number(row.total)});
    }
    return out;
}

ClassicTicketReader::Mark ClassicTicketReader::begin(const QString& table) {
    // Serials start at 1 while m_appliedSerial starts at 0, so the first read can be applied.
    return {ClassicPosRepository::canonicalTable(table), ++m_readSerial};
}

bool ClassicTicketReader::isCurrent(const Mark& mark) const {
    // If reads 1 and 2 overlap and 2 is applied first, 1 fails the test 1 > 2 and is dropped. Both
    // tables are compared in canonical form.
    return mark.serial > m_appliedSerial &&
           ClassicPosRepository::canonicalTable(m_activeTable()) == mark.table;
}

void ClassicTicketReader::forgetReads() {
    // Uses up a serial of its own: after read 5 both counters become 6, so marks up to 5 are stale
    // and the next read gets 7.
    m_appliedSerial = ++m_readSerial;
}

QCoro::Task<> ClassicTicketReader::read() {
    const QString table = m_activeTable();
    if (table.isEmpty()) {
        co_return;
    }
    const Mark mark = begin(table);
    // The reader may be destroyed while an answer is awaited. What the later steps need is
    // therefore copied into locals, and members are reached only after self is checked.
    const QPointer<ClassicTicketReader> self(this);
    const GlobalData session = m_session;
    if (m_entryOnly) {
        QCoro::Task<PosTemporaryResult> reading =
            PosTemporaryService::readTemporary(session, table, m_positionCode);
        const PosTemporaryResult result = co_await reading;
        if (self) {
            applyEntryLines(result.lines(), mark);
        }
        co_return;
    }
    const PosReads reads = m_reads;
    const QString documentType = m_documentType;
    QCoro::Task<std::optional<QList<PosFieldMap>>> asking =
        reads.tableTickets(session, table, m_commandMode);
    const std::optional<QList<PosFieldMap>> tickets = co_await asking;
    // No answer is an error, whereas an empty list is an answer and leads to the search through
    // all open tables. If that search brings nothing, the ticket number stays empty.
    if (!tickets) {
        throw StateError(kNoTicket);
    }
    QList<PosFieldMap> rows = *tickets;
    if (rows.isEmpty()) {
        QCoro::Task<std::optional<QList<PosFieldMap>>> askingAll = reads.openTables(session);
        if (std::optional<QList<PosFieldMap>> all = co_await askingAll) {
            rows = std::move(*all);
        }
    }
    const std::optional<PosFieldMap> open =
        ClassicPosRepository::openTicket(rows, table, documentType);
    const QString ticket = open ? open->value(u"Talao").value_or(QString()) : QString();
    QList<PosFieldMap> lineRows;
    if (!ticket.isEmpty()) {
        QCoro::Task<std::optional<QList<PosFieldMap>>> whole = reads.wholeTicket(session, ticket);
        if (std::optional<QList<PosFieldMap>> wholeRows = co_await whole) {
            lineRows = std::move(*wholeRows);
        }
    }
    // Reached with no ticket number, or when the whole ticket came back missing or empty; the
    // lines are then asked for by table. An empty answer here is valid and shows an empty ticket
    // with totals of 0.
    if (lineRows.isEmpty()) {
        QCoro::Task<std::optional<QList<PosFieldMap>>> askingLines =
            reads.ticketLines(session, table);
        const std::optional<QList<PosFieldMap>> lines = co_await askingLines;
        if (!lines) {
            throw StateError(kNoLines);
        }
        lineRows = *lines;
    }
    const TicketRead found = readRows(lineRows, ticket);
    if (self) {
        apply(found.raw, found.ticket, found.net, found.tax, found.total, mark);
    }
}

void ClassicTicketReader::apply(const QList<LinhaPos>& raw, const QString& ticket, double net,
                                double tax, double total, const Mark& mark) {
    if (!isCurrent(mark)) {
        return;
    }
    // Recorded before the signal, so from here on an older answer is refused.
    m_appliedSerial = mark.serial;
    m_lines = ticketLinesOf(raw);
    m_rawLines = raw;
    m_ticketNumber = ticket;
    m_net = net;
    m_tax = tax;
    m_total = total;
    emit changed();
}

void ClassicTicketReader::applyEntryLines(const QList<LinhaPos>& lines, const Mark& mark) {
    if (!isCurrent(mark)) {
        return;
    }
    m_appliedSerial = mark.serial;
    m_rawLines = lines;
    m_lines = ticketLinesOf(lines);
    // The reply's lines are summed here: lines of 3 and 4.5 give 7.5. Net and tax are reset so
    // that those of an earlier ticket do not remain beside this total.
    double total = 0;
    for (const LinhaPos& line : lines) {
        total += ClassicPosRepository::number(line.valorLinhaTotal);
    }
    m_total = total;
    m_net.reset();
    m_tax.reset();
    emit changed();
}

// Leaves the serials alone, so a read already under way can still fill the ticket again; call
// forgetReads as well when it must not.
void ClassicTicketReader::clear(Totals totals) {
    m_lines.clear();
    m_rawLines.clear();
    m_ticketNumber.clear();
    const std::optional<double> zero =
        totals == Totals::unknown ? std::nullopt : std::optional(0.0);
    // For totalOnly, zero holds 0 but net and tax stay without a value; for unknown, all three
    // have none.
    m_net = totals == Totals::zero ? zero : std::nullopt;
    m_tax = m_net;
    m_total = zero;
    emit changed();
}
