/*
 * Draws a scrolling list of ticket rows and answers the wheel and taps, keeping positions in
 * design pixels and bringing in the surface's scale only for drawing and input. Row tops are not
 * stored: each is summed from the heights of the rows before it, so painting, tapping and
 * revealing agree because they all use rowHeight(). The scroll position m_offset moves either by
 * the animation, whose ticks write it and repaint, or directly, with refresh() to follow. Both
 * ways end in the moved callback, so a listener can follow the position.
 */
#include "ui/classic_line_list.h"

#include "ui/classic_theme.h"
#include "ui/design_surface.h"
#include "ui/text_run.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QColor kHighlight(0xd7, 0xd9, 0xe2);
const QColor kDetailText(0x6b, 0x77, 0x85);
constexpr qreal kTextPixels = 12;
constexpr qreal kDetailPixels = 10;
constexpr qreal kFirstLineTop = 1.5;
constexpr qreal kDetailIndent = 10;

}  // namespace

ClassicLineList::ClassicLineList(qreal height, int scrollMs, QWidget* parent)
    : QWidget(parent), m_height(height) {
    m_scroll.setDuration(scrollMs);
    m_scroll.setEasingCurve(QEasingCurve::Linear);
    connect(&m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_offset = value.toReal();
        update();
        moved();
    });
}

void ClassicLineList::setRows(QList<Row> rows, std::optional<QString> selectedKey,
                              std::optional<qsizetype> revealed) {
    m_rows = std::move(rows);
    m_selected = std::move(selectedKey);
    // Needs the new rows in place, since range() sums their heights: a shorter list pulls the
    // position back, and an empty one sets it to 0.
    m_offset = std::clamp(m_offset, 0.0, qreal(range()));
    // An index outside the rows is ignored here, because reveal() reads the row without a check of
    // its own.
    if (revealed && *revealed >= 0 && *revealed < m_rows.size()) {
        reveal(*revealed);
    }
    refresh();
}

void ClassicLineList::setOnTap(std::function<void(const QString&)> onTap) {
    m_onTap = std::move(onTap);
}

void ClassicLineList::setOnMoved(std::function<void()> onMoved) {
    m_onMoved = std::move(onMoved);
}

int ClassicLineList::offset() const {
    return int(std::lround(m_offset));
}

// Ten plain rows of 18 make 180, so a list 100 high scrolls from 0 to 80; content that fits gives
// 0. The content is rounded up so that a last fraction of a pixel can still be reached.
int ClassicLineList::range() const {
    return std::max(0, int(std::ceil(contentHeight())) - int(m_height));
}

void ClassicLineList::scrollBy(int step) {
    // While a scroll is running, the step counts from its end and not from the position of the
    // moment, so quick steps add up: two of 36 from 0 end at 72, range permitting.
    const qreal from =
        m_scroll.state() == QAbstractAnimation::Running ? m_scroll.endValue().toReal() : m_offset;
    const qreal target = std::clamp(from + step, 0.0, qreal(range()));
    m_scroll.stop();
    // Starting from the position now shown lets an interrupted scroll go on without a jump.
    m_scroll.setStartValue(m_offset);
    m_scroll.setEndValue(target);
    m_scroll.start();
}

// Blank details take no lines; otherwise empty lines count too, so "a\n" gives 2, the same number
// of parts that paintRow() gets from its split.
int ClassicLineList::detailLines(const Row& row) {
    return row.details.trimmed().isEmpty() ? 0 : int(row.details.count(u'\n')) + 1;
}

// The first line takes 12 * 1.15 = 13.8, and the 3 added is kFirstLineTop above and as much below.
// That makes 16.8, raised to 18 for a plain row; each detail adds 11.5, so one detail gives 28.3.
qreal ClassicLineList::rowHeight(const Row& row) {
    return std::max(kRowHeight, kTextPixels * ClassicTheme::kLineHeight + 3 +
                                    detailLines(row) * kDetailPixels * ClassicTheme::kLineHeight);
}

QString ClassicLineList::numbered(qsizetype index) {
    return QString::number(index + 1) + QStringLiteral(". ");
}

qreal ClassicLineList::contentHeight() const {
    qreal height = 0;
    for (const Row& row : m_rows) {
        height += rowHeight(row);
    }
    return height;
}

// Has to walk the rows, as their heights differ with their details. The index may be at most the
// number of rows.
qreal ClassicLineList::topOf(qsizetype index) const {
    qreal top = 0;
    for (qsizetype i = 0; i < index; ++i) {
        top += rowHeight(m_rows.at(i));
    }
    return top;
}

qreal ClassicLineList::scale() const {
    return DesignSurface::scaleFor(this);
}

// The index must be a valid row. Quantity and amount are measured from the right end and the texts
// get the rest: 300 wide at scale 1, the amount spans 237 to 300, the quantity 202 to 237, and
// number and description share the first 202.
ClassicLineList::Cells ClassicLineList::cells(qsizetype index) const {
    const qreal s = scale();
    const Row& shownRow = m_rows.at(index);
    Cells at;
    at.row = QRectF(0, (topOf(index) - m_offset) * s, width(), rowHeight(shownRow) * s);
    const qreal first = kTextPixels * ClassicTheme::kLineHeight * s;
    const QRectF line(at.row.left(), at.row.top() + kFirstLineTop * s, at.row.width(), first);
    const qreal amount = kAmountWidth * s;
    const qreal quantity = kQuantityWidth * s;
    const QRectF texts = line.adjusted(0, 0, -(amount + quantity), 0);
    // The number's cell is as wide as its text in the font paintRow() uses, but never wider than
    // the room for both texts, so the description's width cannot fall below zero.
    const qreal number = std::min(
        texts.width(),
        QFontMetricsF(ClassicTheme::font(kTextPixels * s)).horizontalAdvance(numbered(index)));
    at.number = QRectF(texts.left(), texts.top(), number, first);
    at.description = texts.adjusted(number, 0, 0, 0);
    at.quantity = QRectF(line.right() - amount - quantity, line.top(), quantity, first);
    at.amount = QRectF(line.right() - amount, line.top(), amount, first);
    const qreal detailHeight = kDetailPixels * ClassicTheme::kLineHeight * s;
    qreal y = line.bottom();
    for (int i = 0; i < detailLines(shownRow); ++i) {
        at.details.append(QRectF(at.row.left() + kDetailIndent * s, y,
                                 texts.width() - kDetailIndent * s, detailHeight));
        y += detailHeight;
    }
    return at;
}

void ClassicLineList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    qreal top = -m_offset;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const qreal height = rowHeight(m_rows.at(i));
        // Both sides are in design pixels. With an offset of 27 and plain rows, the first row ends
        // at -9 and is skipped, while the second, from -9 to 9, is painted. shown() applies the
        // same limits, so change them together.
        if (top + height >= 0 && top <= m_height) {
            paintRow(painter, i);
        }
        top += height;
    }
}

void ClassicLineList::paintRow(QPainter& painter, qsizetype index) const {
    const qreal s = scale();
    const Row& row = m_rows.at(index);
    const Cells at = cells(index);
    // Filled before the texts, which it would otherwise cover. Without a selected key no row is
    // highlighted.
    if (m_selected && *m_selected == row.key) {
        painter.fillRect(at.row, kHighlight);
    }
    constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr int kRight = Qt::AlignRight | Qt::AlignVCenter;
    painter.setPen(ClassicTheme::text());
    painter.setFont(ClassicTheme::font(kTextPixels * s));
    TextRun::draw(painter, at.number, kLeft, numbered(index));
    // The text is shortened with the painter's current font, so the font must be set before this.
    TextRun::draw(painter, at.description, kLeft,
                  painter.fontMetrics().elidedText(row.description, Qt::ElideRight,
                                                   int(at.description.width())));
    TextRun::draw(painter, at.quantity, kRight, row.quantity);
    TextRun::draw(painter, at.amount, kRight, row.amount);
    if (at.details.isEmpty()) {
        return;
    }
    painter.setPen(kDetailText);
    painter.setFont(ClassicTheme::font(kDetailPixels * s));
    const QStringList details = row.details.split(u'\n');
    for (qsizetype i = 0; i < at.details.size() && i < details.size(); ++i) {
        TextRun::draw(painter, at.details.at(i), kLeft, details.at(i));
    }
}

// The wheel scrolls the list at once, a notch by the platform's rows; at an
// end the wheel goes on to what lies under the list.
void ClassicLineList::wheelEvent(QWheelEvent* event) {
    const qreal s = scale();
    // A pixel delta is in widget pixels and is divided by the scale; an angle delta counts 120 to
    // a notch, so -120 at three lines a notch gives 3 * 18 = 54. The sign is turned because a
    // negative delta means moving down the list.
    const qreal step = !event->pixelDelta().isNull()
                           ? -event->pixelDelta().y() / s
                           : -event->angleDelta().y() / qreal(QWheelEvent::DefaultDeltasPerStep) *
                                 QApplication::wheelScrollLines() * kRowHeight;
    const qreal target = std::clamp(m_offset + step, 0.0, qreal(range()));
    // The exact comparison works at the ends, since the clamp returns the limit itself when the
    // position already stands on it.
    if (m_rows.isEmpty() || target == m_offset) {
        event->ignore();
        return;
    }
    jumpTo(target);
    event->accept();
}

void ClassicLineList::mousePressEvent(QMouseEvent* event) {
    // Undoes the scale, then the scroll: a press at 40 with scale 2 and offset 30 lands at 50, in
    // the third plain row (36 to 54). A press below the last row matches nothing.
    const qreal y = event->position().y() / scale() + m_offset;
    qreal top = 0;
    for (const Row& row : std::as_const(m_rows)) {
        const qreal height = rowHeight(row);
        if (y >= top && y < top + height) {
            if (m_onTap) {
                m_onTap(row.key);
            }
            return;
        }
        top += height;
    }
}

void ClassicLineList::jumpTo(qreal offset) {
    // A scroll still running would overwrite the new position at its next tick. The caller passes
    // an offset already within the range.
    m_scroll.stop();
    m_offset = offset;
    refresh();
}

// Scrolls the row at the index into view when it is not wholly shown: its
// bottom to the list's bottom, or, above the shown ones or taller than the
// list, its top to the top.
void ClassicLineList::reveal(qsizetype index) {
    const qreal top = topOf(index);
    const qreal height = rowHeight(m_rows.at(index));
    qreal target = m_offset;
    if (top < m_offset || height > m_height) {
        target = top;
    } else if (top + height > m_offset + m_height) {
        // A row from 108 to 126 in a list 100 high moves the offset from 0 to 26. Repainting is
        // left to the caller.
        target = top + height - m_height;
    }
    if (target != m_offset) {
        m_scroll.stop();
        m_offset = std::clamp(target, 0.0, qreal(range()));
    }
}

void ClassicLineList::moved() const {
    if (m_onMoved) {
        m_onMoved();
    }
}

// Repaints when what the list shows has changed.
void ClassicLineList::refresh() {
    // Told before the comparison, because rows added below the visible part change the range while
    // the picture stays the same.
    moved();
    Shown now = shown();
    if (now == m_shown) {
        return;
    }
    m_shown = std::move(now);
    update();
}

// The rows inside the list's height at the scroll position, and what else
// their drawing depends on.
ClassicLineList::Shown ClassicLineList::shown() const {
    Shown out;
    out.selection = m_selected;
    out.offset = m_offset;
    qreal top = -m_offset;
    for (qsizetype i = 0; i < m_rows.size() && top <= m_height; ++i) {
        const qreal height = rowHeight(m_rows.at(i));
        if (top + height >= 0) {
            if (out.rows.isEmpty()) {
                // The index belongs to the comparison because the row's number is drawn from it:
                // equal rows at another place look different.
                out.first = i;
            }
            out.rows.append(m_rows.at(i));
        }
        top += height;
    }
    return out;
}
