/*
 * Holds the number being entered, the loaded tables with their open tickets and the current error,
 * and decides whether a number is a table that can be chosen. Pad and field both edit m_number,
 * and typedTable and select read it through the same conversion, so the highlighted tile and the
 * accepted table agree. A load replaces the tables and blocks the pad and the choice until it
 * ends.
 */
#include "sales/classic_terminal_selector_state.h"

#include "foundation/pos_exception.h"
#include "sales/classic_table_numbers.h"

namespace {

const QString kLoadFailed = QStringLiteral("Não foi possível ler as mesas. Volte a tentar.");
const QString kUnknownTable = QStringLiteral("Selecione uma mesa cadastrada.");

// The typed number as a table: optional sign, then digits, within 64 bits.
std::optional<qint64> integerOf(const QString& text) {
    // Text too large for 64 bits clears ok. Leading zeros vanish in the conversion, so "007"
    // becomes 7.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    const bool plain = !text.isEmpty() && !text.contains(u' ');
    return ok && plain ? std::optional(value) : std::nullopt;
}

}  // namespace

// m_number takes a copy before m_lastSeen takes the original by move. This depends on the order in
// which the two are declared.
ClassicTerminalSelectorState::ClassicTerminalSelectorState(
    GlobalData session, PosTerminal kind, QString initialPosition,
    std::shared_ptr<const SoapTransport> transport, QObject* parent)
    : ScreenState(parent),
      m_session(std::move(session)),
      m_kind(kind),
      m_reads(std::move(transport)),
      m_number(initialPosition),
      m_lastSeen(std::move(initialPosition)) {}

QString ClassicTerminalSelectorState::title() const {
    const QString terminal =
        m_kind == PosTerminal::restaurante2 ? QStringLiteral("POS 2") : QStringLiteral("POS 1");
    return terminal + QStringLiteral(" · Mesa");
}

// The alive guard is checked after each await, because the page may have closed in the meantime
// and its members must not be touched then.
QCoro::Task<> ClassicTerminalSelectorState::loadTables() {
    const BusyScope loading = holdBusy();
    if (!loading) {
        co_return;
    }
    setError(std::nullopt);
    const AliveGuard alive = aliveGuard();
    bool failed = false;
    try {
        QCoro::Task<std::optional<QList<PosFieldMap>>> readingTables = m_reads.tables(m_session);
        const std::optional<QList<PosFieldMap>> tableRows = co_await readingTables;
        if (!alive) {
            co_return;
        }
        if (!tableRows) {
            throw FormatException(QStringLiteral("Sem resposta do servidor."));
        }
        QCoro::Task<std::optional<QList<PosFieldMap>>> readingOpen = m_reads.openTables(m_session);
        // A missing answer here is no failure: the statuses become empty and tileAmount gives
        // "Livre". An exception does fail the load, with the earlier tables still in place.
        const std::optional<QList<PosFieldMap>> openRows = co_await readingOpen;
        if (!alive) {
            co_return;
        }
        const QStringList candidate = classicTableNumbers(*tableRows);
        m_tables = candidate;
        m_statuses =
            openRows ? classicOpenTableStatuses(*openRows) : QHash<QString, ClassicTableStatus>();
    } catch (...) {
        failed = true;
    }
    if (alive && failed) {
        // Set directly rather than through setError, since the update below already reports it.
        m_error = kLoadFailed;
    }
    if (alive) {
        update();
    }
}

// Deleting from an empty number leaves it empty, and a digit beyond the tenth is dropped. Any key
// accepted here also clears the error.
void ClassicTerminalSelectorState::press(const QString& label) {
    if (loading()) {
        return;
    }
    if (label == u"C") {
        m_number.clear();
    } else if (label == u"⌫") {
        m_number.chop(1);
    } else if (m_number.size() < kMaximumDigits) {
        m_number += label;
    }
    m_lastSeen = m_number;
    m_error.reset();
    update();
}

void ClassicTerminalSelectorState::numberChanged(const QString& text) {
    // Text already recorded, whether from the pad or the field, is no edit and so leaves the error
    // standing.
    if (text == m_lastSeen) {
        return;
    }
    m_number = text;
    m_lastSeen = text;
    m_error.reset();
    update();
}

QString ClassicTerminalSelectorState::typedTable() const {
    const std::optional<qint64> value = integerOf(m_number.trimmed());
    const QString table = value ? QString::number(*value) : QString();
    return value && m_tables.contains(table) ? table : QString();
}

std::optional<QString> ClassicTerminalSelectorState::select(const std::optional<QString>& text) {
    if (loading()) {
        return std::nullopt;
    }
    // A tile's table takes the same path as typed text: " 07 " is trimmed, read as 7 and looked up
    // as "7".
    const std::optional<qint64> value = integerOf(text.value_or(m_number).trimmed());
    const QString table = value ? QString::number(*value) : QString();
    if (!value || !m_tables.contains(table)) {
        setError(kUnknownTable);
        return std::nullopt;
    }
    return table;
}

void ClassicTerminalSelectorState::setError(std::optional<QString> error) {
    // An unchanged error causes no update.
    if (m_error != error) {
        m_error = std::move(error);
        update();
    }
}

QString ClassicTerminalSelectorState::tileNumber(const QString& table) {
    return table.rightJustified(2, u'0');
}

QString ClassicTerminalSelectorState::tileAmount(const std::optional<ClassicTableStatus>& status) {
    // A ticket with a total of zero or less also reads "Livre"; 12.5 becomes "12,50 €".
    if (!status || status->total <= 0) {
        return QStringLiteral("Livre");
    }
    return QString::number(status->total, 'f', 2).replace(u'.', u',') + QStringLiteral(" €");
}

QString ClassicTerminalSelectorState::tileAnnouncement(
    const QString& table, const std::optional<ClassicTableStatus>& status) {
    return QStringLiteral("Mesa ") + tileNumber(table) + QStringLiteral(", ") + tileAmount(status);
}
