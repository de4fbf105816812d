/*
 * Shows one reference list either as a drop-down or, when no entry can be offered, as a read-only
 * field with a hint. The two sit in a stacked layout, and show() decides which is on top. It first
 * leaves early if nothing changed, then refills the drop-down only if the identity changed, and
 * last selects the current code. Choices and refresh taps leave as signals; the field changes no
 * state itself.
 */
#include "backoffice/salesperson_lookup_field.h"

#include "backoffice/salesperson_lookups.h"
#include "ui/focus_park.h"
#include "ui/pos_theme.h"
#include "ui/touch_combo_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

SalespersonLookupField::SalespersonLookupField(QWidget* parent)
    : QWidget(parent),
      m_caption(new QLabel(this)),
      m_combo(new TouchComboBox(this)),
      m_empty(new QLineEdit(this)),
      m_refresh(new QToolButton(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_caption->setProperty("role", "muted");
    column->addWidget(m_caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* holder = new QWidget(this);
    m_stack = new QStackedLayout(holder);
    // Its width comes from the form, never from measuring thousands of entries.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(8);
    m_stack->addWidget(m_combo);
    m_empty->setReadOnly(true);
    m_stack->addWidget(m_empty);
    row->addWidget(holder, 1);
    m_refresh->setText(QStringLiteral("↻"));
    m_refresh->setMinimumSize(PosTheme::minimumTouch, PosTheme::minimumTouch);
    row->addWidget(m_refresh);
    column->addLayout(row);
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0) {
            emit chosen(m_combo->itemData(index).toString());
        }
    });
    connect(m_refresh, &QToolButton::clicked, this, &SalespersonLookupField::refreshRequested);
}

// The label is part of the identity that show() builds, so it should be set before the first
// show(). A blank label hides the caption, so it takes no room.
void SalespersonLookupField::setLabel(const QString& label) {
    m_label = label;
    m_caption->setText(label);
    m_caption->setVisible(!label.trimmed().isEmpty());
}

void SalespersonLookupField::setRefreshEnabled(bool enabled) {
    FocusPark::setEnabled(m_refresh, enabled, this);
}

void SalespersonLookupField::setRefreshToolTip(const QString& tip) {
    m_refresh->setToolTip(tip);
}

void SalespersonLookupField::show(const QList<SalespersonLookup>& items, const QString& current,
                                  bool loading, const QString& loadingHint,
                                  const QString& retryHint) {
    // The state replaces a list as a whole, so the same shared list is the same list.
    if (m_shown && items.constData() == m_items.constData() && items.size() == m_items.size() &&
        current == m_current && loading == m_loading) {
        return;
    }
    // Without this flag a first call with an empty list, an empty code and no loading would equal
    // the untouched members, and the hint would never appear.
    m_shown = true;
    // Holding the list also keeps its buffer alive, so a different list cannot turn up at the same
    // address and pass the comparison above.
    m_items = items;
    m_current = current;
    m_loading = loading;
    const QString code = current.trimmed();
    const QList<SalespersonLookup> distinct = SalespersonLookups::distinct(items);
    QList<SalespersonLookup> offered;
    // An entry that only repeats its code is dropped here, such as the one
    // SalespersonLookups::withCurrent() adds.
    for (const SalespersonLookup& item : distinct) {
        if (!SalespersonLookups::visibleLabel(item).isEmpty()) {
            offered.append(item);
        }
    }
    QString identity;
    if (offered.isEmpty()) {
        identity = QStringLiteral("vendor-lookup-empty-") + m_label + u'-' + code;
    } else {
        QStringList codes;
        for (const SalespersonLookup& item : distinct) {
            codes.append(item.code.trimmed());
        }
        // For the label "State" and the codes SP and RJ this gives "vendor-lookup-State-SP|RJ".
        identity = QStringLiteral("vendor-lookup-") + m_label + u'-' + codes.join(u'|');
    }
    if (identity != m_identity) {
        m_identity = identity;
        setObjectName(identity);
        if (!offered.isEmpty()) {
            QList<std::pair<QString, QString>> entries;
            for (const SalespersonLookup& item : offered) {
                entries.append({SalespersonLookups::visibleLabel(item), item.code.trimmed()});
            }
            m_combo->setEntries(entries, code);
        }
    }
    // The hidden drop-down keeps its old entries. The empty identity has replaced theirs, so the
    // next list with entries fills it again.
    if (offered.isEmpty()) {
        m_empty->setPlaceholderText(loading ? loadingHint : retryHint);
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentWidget(m_combo);
    // The selection follows the state even when the entries stayed. A code that is not offered
    // gives -1, which leaves nothing selected.
    m_combo->setCurrentIndex(m_combo->findData(code));
}
