#pragma once

#include "ui/record_list_model.h"

class PosPartialCloseState;

// The lines the partial-close view offers, in the ticket's order: the
// description, the reference and total, the flavours, the chosen quantity
// over "de" and the line's quantity. A line with a chosen quantity is a
// chosen row; a step redraws the rows of its key and no other.
class PartialCloseLines : public RecordListModel {
    Q_OBJECT

  public:
    enum Role { ChosenQuantityRole = FirstListRole, LineQuantityRole, FlavoursRole };

    PartialCloseLines(const PosPartialCloseState& state, QObject* parent = nullptr);

    // The word between the chosen and the whole quantity.
    void retranslate(const QString& of);

  protected:
    int count() const override;
    RecordRow shown(int row) const override;
    QVariant extra(int row, int role) const override;

  private:
    const PosPartialCloseState& m_state;
    QString m_of;
};
