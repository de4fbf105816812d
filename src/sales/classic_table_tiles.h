#pragma once

#include "sales/classic_table_status.h"
#include "ui/record_list_model.h"

#include <QHash>
#include <QStringList>

// The server's tables as the selector's tiles, in its order: the padded
// number over the open amount, warm for a table with an open ticket. A new
// list resets the tiles; the table the number field names is the chosen one,
// so a typed digit redraws at most two tiles.
class ClassicTableTiles : public RecordListModel {
    Q_OBJECT

  public:
    enum Role { OpenRole = FirstListRole, TableRole };

    using RecordListModel::RecordListModel;

    // Resets the tiles only when the lists are not the ones shown.
    void setTables(const QStringList& tables, const QHash<QString, ClassicTableStatus>& statuses);
    // The row of a table, -1 for none.
    int rowOf(const QString& table) const;
    const QString& table(int row) const { return m_tables.at(row); }

  protected:
    int count() const override { return int(m_tables.size()); }
    RecordRow shown(int row) const override;
    QVariant extra(int row, int role) const override;

  private:
    std::optional<ClassicTableStatus> statusOf(const QString& table) const;

    QStringList m_tables;
    QHash<QString, ClassicTableStatus> m_statuses;
};
