/*
 * Draws a combo box by hand and gives its list finger-high rows when it is first opened. The two
 * static functions do the work on a box passed in, so another QComboBox can use them as well; the
 * class calls them from showPopup() and paintEvent() and adds the arrow. Width never follows the
 * labels: both size hints return a fixed width and take only the height from QComboBox.
 */
#include "ui/touch_combo_box.h"

#include "ui/pos_theme.h"
#include "ui/text_run.h"
#include "ui/text_run_item_delegate.h"

#include <QListView>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

constexpr int kArrowWidth = 40;
constexpr int kMinimumWidth = 120;

}  // namespace

void TouchComboBox::showTouchPopup(QComboBox& box, bool& rowsReady) {
    // The flag belongs to the caller and has to last as long as the box; if it were reset, the
    // next opening would build another list and delegate.
    if (!rowsReady) {
        auto* list = new QListView(&box);
        list->setTextElideMode(Qt::ElideRight);
        list->setStyleSheet(PosTheme::styleSheet(
            QStringLiteral("QListView::item { min-height: @minimumTouch; padding: 0 12px; }")));
        box.setView(list);
        box.setItemDelegate(new TextRunItemDelegate(&box));
        rowsReady = true;
    }
    // The qualified call skips the virtual override. A plain box.showPopup() on a TouchComboBox
    // would come back here without end.
    box.QComboBox::showPopup();
    // After the toolkit has placed the list: no wider than the box, however
    // long its labels.
    QWidget* popup = box.view()->window();
    // A view that lies in the box's own window has no popup to resize, and setting the geometry
    // would move the whole form.
    if (popup == box.window() || popup->width() <= box.width()) {
        return;
    }
    const QPoint origin = box.mapToGlobal(QPoint(0, 0));
    popup->setGeometry(origin.x(), popup->y(), box.width(), popup->height());
}

void TouchComboBox::paintElided(QComboBox& box, int arrowWidth) {
    QStylePainter painter(&box);
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.frame = box.hasFrame();
    // The arrow is left out of the parts the style draws; the strip of arrowWidth stays free for
    // the caller's own.
    option.subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxEditField;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Drawn here rather than by the style, which neither cuts a long label nor
    // puts it on the leading side of a right-to-left interface.
    const bool shown = box.currentIndex() >= 0;
    const QString label = shown ? box.currentText() : box.placeholderText();
    const bool rtl = box.isRightToLeft();
    constexpr int kPadding = 12;
    // With a box 200 wide and an arrow of 40, the label gets x from 12 to 160, or from 40 to 188
    // when read from right to left.
    const QRect field =
        box.rect().adjusted(rtl ? arrowWidth : kPadding, 0, rtl ? -kPadding : -arrowWidth, 0);
    painter.setPen(box.palette().color(box.isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       shown ? QPalette::ButtonText : QPalette::PlaceholderText));
    // AlignAbsolute stops Qt from swapping left and right a second time, as rtl has already chosen
    // the side. A box narrower than 52 gives a negative field width, hence the floor of 0.
    TextRun::draw(painter, field,
                  Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                  box.fontMetrics().elidedText(label, Qt::ElideRight, std::max(field.width(), 0)));
}

QSize TouchComboBox::minimumSizeHint() const {
    // Any label is cut to fit: the form, not the longest label, sets the width.
    return {kMinimumWidth, QComboBox::minimumSizeHint().height()};
}

QSize TouchComboBox::sizeHint() const {
    return {kMinimumWidth, QComboBox::sizeHint().height()};
}

void TouchComboBox::showPopup() {
    showTouchPopup(*this, m_touchRows);
}

TouchComboBox::TouchComboBox(QWidget* parent) : QComboBox(parent) {
    // The style sheet's frame leaves the arrow to us: drawn in paintEvent.
    setStyleSheet(PosTheme::styleSheet(
        QStringLiteral("QComboBox { padding-right: %1px; }"
                       " QComboBox::drop-down { border: none; width: %1px; }"
                       " QComboBox::down-arrow { image: none; }"
                       " QComboBox:disabled { color: @disabledText; background: @disabledSurface;"
                       " border-color: @outlineVariant; }")
            .arg(kArrowWidth)));
    // The base hint then follows the minimum length set below instead of measuring each entry.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TouchComboBox::setEntries(const QList<std::pair<QString, QString>>& entries,
                               const QString& current) {
    // Neither the rebuild nor the new selection emits a signal, so a caller that must react to the
    // change has to do so itself.
    const QSignalBlocker blocker(this);
    // Order counts: the same entries in another order are rebuilt. Equal sizes are established
    // first, which keeps entries[i] in range.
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
    // findData() gives the first match, or -1 when there is none; -1 clears the selection and the
    // placeholder is drawn.
    setCurrentIndex(findData(current));
}

void TouchComboBox::paintEvent(QPaintEvent*) {
    // Its painter ends on return, before the one below starts: a widget takes one active painter
    // at a time.
    paintElided(*this, kArrowWidth);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour =
        PosTheme::colour(isEnabled() ? PosTheme::Colour::ink : PosTheme::Colour::disabledIcon);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF centre(width() - kArrowWidth / 2.0, height() / 2.0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a box 200 wide the arrow is centred on x = 180, or on x = 20 when read from right to
    // left.
    const QPointF at = rtl ? QPointF(kArrowWidth / 2.0, centre.y()) : centre;
    p.drawPolyline(
        QList<QPointF>{at + QPointF(-5, -2.5), at + QPointF(0, 2.5), at + QPointF(5, -2.5)});
}
