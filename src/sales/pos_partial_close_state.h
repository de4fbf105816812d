#pragma once

#include "client/linha_pos.h"
#include "client/pos_partial_close_line.h"
#include "ui/screen_state.h"

#include <QHash>
#include <QList>
#include <QString>

// What the partial-close view chooses: per line key the quantity to bill now.
// Only lines that can be billed are offered; lines sharing a key move together,
// each capped at its own quantity.
class PosPartialCloseState : public ScreenState {
    Q_OBJECT

  public:
    PosPartialCloseState(QString reference, const QList<LinhaPos>& lines,
                         QObject* parent = nullptr);

    const QString& reference() const { return m_reference; }
    // The offered lines, in the ticket's order.
    const QList<LinhaPos>& lines() const { return m_lines; }

    // The document line number, else the line number, else reference,
    // description and unit value joined by "|".
    static QString keyOf(const LinhaPos& line);

    // One step (+1 or -1) on the offered line at index; nothing at a limit.
    void change(int index, int step);

    double lineQuantity(int index) const { return m_quantity.at(index); }
    // The quantity billed now of that line: its key's, never above its own.
    double chosenQuantity(int index) const;
    bool isChosen(int index) const { return chosenQuantity(index) > 0; }

    double allQuantity() const;
    double chosenQuantity() const;
    double chosenTotal() const;
    double leftOpen() const;
    int chosenLineCount() const;
    // Something and not everything.
    bool canContinue() const;
    QList<PosPartialCloseLine> selectedLines() const;

    // "5,00 €"
    static QString formatAmount(double value);
    // "3", "2,500"
    static QString formatQuantity(double value);

  signals:
    // The offered lines whose chosen quantity may have changed.
    void stepped(const QList<int>& indices);

  private:
    QString m_reference;
    QList<LinhaPos> m_lines;
    QList<QString> m_keys;
    QList<double> m_quantity;
    QList<double> m_total;
    QHash<QString, QList<int>> m_indicesOfKey;
    QHash<QString, double> m_chosen;
};
