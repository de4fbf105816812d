#pragma once

#include "client/linha_pos.h"
#include "client/pos_field_map.h"

#include <QList>
#include <QString>

// The confirmed outcome of one temporary-entry request: the operation the
// server confirmed and the entry's lines as it listed them, in reply order.
class PosTemporaryResult {
  public:
    PosTemporaryResult(QString operation, QList<PosFieldMap> rows);

    // "Read", "Insert" or "Commit".
    const QString& operation() const { return m_operation; }
    // Each line as element names and trimmed texts.
    const QList<PosFieldMap>& rows() const { return m_rows; }
    // The same lines as ticket lines. A missing quantity, unit value or line
    // total reads "0", another missing field ""; a present empty one stays empty.
    const QList<LinhaPos>& lines() const { return m_lines; }

  private:
    QString m_operation;
    QList<PosFieldMap> m_rows;
    QList<LinhaPos> m_lines;
};
