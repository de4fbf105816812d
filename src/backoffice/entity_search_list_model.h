#pragma once

#include "client/pos_field_map.h"

#include <QAbstractListModel>
#include <QList>

// The rows of the last entity search, one list entry each, in reply order.
class EntitySearchListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role { CodeRole = Qt::UserRole + 1, NameRole, VatNumberRole };

    using QAbstractListModel::QAbstractListModel;

    // Resets the list only when the rows are not the ones shown.
    void setRows(const QList<PosFieldMap>& rows);
    const PosFieldMap& row(int index) const { return m_rows.at(index); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    QList<PosFieldMap> m_rows;
};
