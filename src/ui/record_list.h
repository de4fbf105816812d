#pragma once

#include "ui/record_list_model.h"

#include <QList>

#include <functional>
#include <utility>

// A record list over a list of Record the screen's state holds, each row made
// by a function of its record, and the roles of a list of its own (from
// FirstListRole on) by another, when it has them.
template <typename Record>
class RecordList : public RecordListModel {
  public:
    using Shown = std::function<RecordRow(const Record&)>;
    using Extra = std::function<QVariant(const Record&, int role)>;

    explicit RecordList(Shown shownRow, QObject* parent = nullptr)
        : RecordListModel(parent), m_shown(std::move(shownRow)) {}
    RecordList(Shown shownRow, Extra extraRoles, QObject* parent = nullptr)
        : RecordListModel(parent), m_shown(std::move(shownRow)), m_extra(std::move(extraRoles)) {}

    // Resets the list only when records is not the list shown: the states
    // replace their lists as a whole, so the same shared list is the same
    // list. Whether it did.
    bool setRecords(const QList<Record>& records) {
        if (records.constData() == m_records.constData() && records.size() == m_records.size()) {
            return false;
        }
        beginResetModel();
        m_records = records;
        forgetChosen();
        endResetModel();
        return true;
    }

    const QList<Record>& records() const { return m_records; }
    const Record& record(int row) const { return m_records.at(row); }

  protected:
    int count() const override { return int(m_records.size()); }
    RecordRow shown(int row) const override { return m_shown(m_records.at(row)); }
    QVariant extra(int row, int role) const override {
        return m_extra ? m_extra(m_records.at(row), role) : QVariant();
    }

  private:
    Shown m_shown;
    Extra m_extra;
    QList<Record> m_records;
};
