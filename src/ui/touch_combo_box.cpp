#include "ui/touch_combo_box.h"

#include "ui/pos_theme.h"

#include <QListView>
#include <QPainter>
#include <QSignalBlocker>

namespace {

constexpr int kArrowWidth = 40;

}  // namespace

void TouchComboBox::useTouchRows(QComboBox* box) {
    auto* list = new QListView(box);
    list->setTextElideMode(Qt::ElideRight);
    list->setStyleSheet(PosTheme::styleSheet(
        QStringLiteral("QListView::item { min-height: @minimumTouch; padding: 0 12px; }")));
    box->setView(list);
}

TouchComboBox::TouchComboBox(QWidget* parent) : QComboBox(parent) {
    useTouchRows(this);
    // The style sheet's frame leaves the arrow to us: drawn in paintEvent.
    setStyleSheet(PosTheme::styleSheet(
        QStringLiteral("QComboBox { padding-right: %1px; }"
                       " QComboBox::drop-down { border: none; width: %1px; }"
                       " QComboBox::down-arrow { image: none; }"
                       " QComboBox:disabled { color: @disabledText; background: @disabledSurface;"
                       " border-color: @outlineVariant; }")
            .arg(kArrowWidth)));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TouchComboBox::setEntries(const QList<std::pair<QString, QString>>& entries,
                               const QString& current) {
    const QSignalBlocker blocker(this);
    bool same = count() == entries.size();
    for (int i = 0; same && i < count(); ++i) {
        same = itemText(i) == entries[i].first && itemData(i).toString() == entries[i].second;
    }
    if (!same) {
        clear();
        for (const auto& [label, value] : entries) {
            addItem(label, value);
        }
    }
    setCurrentIndex(findData(current));
}

void TouchComboBox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour =
        PosTheme::colour(isEnabled() ? PosTheme::Colour::ink : PosTheme::Colour::control);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF centre(width() - kArrowWidth / 2.0, height() / 2.0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QPointF at = rtl ? QPointF(kArrowWidth / 2.0, centre.y()) : centre;
    p.drawPolyline(
        QList<QPointF>{at + QPointF(-5, -2.5), at + QPointF(0, 2.5), at + QPointF(5, -2.5)});
}
