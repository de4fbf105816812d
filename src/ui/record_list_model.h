#pragma once

#include <QAbstractListModel>
#include <QString>

// What one row of a record list shows, every text drawn as its characters.
struct RecordRow {
    // The line in the row's strong font, and the one under it.
    QString title{};
    QString detail{};
    // At the row's end: an amount, a price.
    QString trailing{};
    // At the row's start: a code.
    QString leading{};
    // Picked by the user (a marked suggestion, a chosen line).
    bool chosen = false;
    // What a screen reader says; the shown texts, in order, when empty.
    QString accessible{};
};

// The base of the models under the kit's lists: a list of records seen as
// rows, each row's texts made from its record when it is drawn, so a list of
// thousands costs what its visible rows do. One row at most is the chosen
// one (the table typed, the address in the field); changing it redraws the
// two rows concerned and nothing else.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        DetailRole,
        TrailingRole,
        LeadingRole,
        ChosenRole,
        // Where the roles of a list of its own begin.
        FirstListRole = Qt::UserRole + 32,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const final;
    QVariant data(const QModelIndex& index, int role) const override;

    int chosenRow() const { return m_chosen; }
    // -1 for none.
    void setChosenRow(int row);
    // The rows from first to last are drawn again, their records kept.
    void refreshRows(int first, int last);

  protected:
    virtual int count() const = 0;
    virtual RecordRow shown(int row) const = 0;
    // A list's own roles; nothing by default.
    virtual QVariant extra(int row, int role) const;
    // To call inside a reset: the chosen row belongs to the records replaced.
    void forgetChosen() { m_chosen = -1; }

  private:
    int m_chosen = -1;
};
