#pragma once

#include "client/salesperson_lookup.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QStackedLayout;
class QToolButton;
class TouchComboBox;

// One reference list of the customer card: a drop-down of the entries that
// have a visible label, or, when none has, an empty read-only field saying
// that the list loads or can be asked again; a refresh button at its end.
// Its entries are set again only when its identity (the label and the codes
// it lists) changes, so a redraw of the card costs nothing per entry.
class SalespersonLookupField : public QWidget {
    Q_OBJECT

  public:
    explicit SalespersonLookupField(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setRefreshEnabled(bool enabled);
    void setRefreshToolTip(const QString& tip);
    // The list and its current code; loading chooses the empty field's hint.
    void show(const QList<SalespersonLookup>& items, const QString& current, bool loading,
              const QString& loadingHint, const QString& retryHint);

    const QString& identity() const { return m_identity; }
    TouchComboBox* comboBox() const { return m_combo; }

  signals:
    void chosen(const QString& code);
    void refreshRequested();

  private:
    QString m_label;
    bool m_shown = false;
    QList<SalespersonLookup> m_items;
    QString m_current;
    bool m_loading = false;
    QString m_identity;
    QLabel* m_caption;
    QStackedLayout* m_stack;
    TouchComboBox* m_combo;
    QLineEdit* m_empty;
    QToolButton* m_refresh;
};
