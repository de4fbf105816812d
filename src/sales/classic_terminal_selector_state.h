#pragma once

#include "client/pos_reads.h"
#include "sales/classic_table_status.h"
#include "settings/global_data.h"
#include "settings/pos_terminal.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>

// The table selector of the table terminals: the server's tables with their
// open amounts, the typed number and its pad, and the choice of a table.
// While the tables load (busy) nothing can be chosen.
class ClassicTerminalSelectorState : public ScreenState {
    Q_OBJECT

  public:
    static constexpr int kMaximumDigits = 10;

    ClassicTerminalSelectorState(
        GlobalData session, PosTerminal kind, QString initialPosition,
        std::shared_ptr<const SoapTransport> transport = SoapTransport::standard(),
        QObject* parent = nullptr);

    // "POS 1 · Mesa" or "POS 2 · Mesa".
    QString title() const;
    bool loading() const { return busy(); }
    const QString& number() const { return m_number; }
    const QStringList& tables() const { return m_tables; }
    const QHash<QString, ClassicTableStatus>& statuses() const { return m_statuses; }
    const std::optional<QString>& error() const { return m_error; }

    // Reads the tables and then their open tickets, and shows both at once.
    QCoro::Task<> loadTables();
    // A key of the pad: "C", "⌫" or a digit.
    void press(const QString& label);
    // What the user typed in the field.
    void numberChanged(const QString& text);
    // The loaded table the typed number names, "" while it names none.
    QString typedTable() const;
    // The table of text (the typed number when none), in canonical decimal;
    // none, with the error set, when it is no loaded table or tables load.
    std::optional<QString> select(const std::optional<QString>& text = std::nullopt);

    // A tile's texts: the number padded to 2 digits, the open amount or "Livre",
    // and both as the tile is announced.
    static QString tileNumber(const QString& table);
    static QString tileAmount(const std::optional<ClassicTableStatus>& status);
    static QString tileAnnouncement(const QString& table,
                                    const std::optional<ClassicTableStatus>& status);

  private:
    void setError(std::optional<QString> error);

    GlobalData m_session;
    PosTerminal m_kind;
    PosReads m_reads;
    QString m_number;
    QString m_lastSeen;
    QStringList m_tables;
    QHash<QString, ClassicTableStatus> m_statuses;
    std::optional<QString> m_error;
};
