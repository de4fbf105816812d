/*
 * Finds what a tap hits, tells pressed and focused rows from the view's state, and draws and
 * breaks lines of text. partAt() tests the point against drawnRect(); both are virtual, so a
 * delegate that draws elsewhere can move its taps too. drawLine() cuts what does not fit, while
 * wrappedLines() breaks text beforehand into lines to be drawn one by one.
 */
#include "ui/record_delegate.h"

#include "ui/record_list_view.h"
#include "ui/text_run.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

// Whether the text cannot be wider than the width, told without laying it
// out: every character is one the font itself holds at most its widest
// advance, as Latin text is. Most rows' texts fit so, and are shaped once,
// to be drawn, instead of twice.
bool surelyFits(const QString& text, const QFontMetrics& metrics, int width) {
    // The end of the Latin Extended-B block; combining marks and the scripts that need joining lie
    // above it.
    constexpr char16_t kLatinEnd = 0x0250;
    // With a widest advance of 20, ten characters pass at a width of 200 and not at 199. A false
    // costs only the measuring in elidedText().
    if (text.size() * qsizetype(metrics.maxWidth()) > width) {
        return false;
    }
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < kLatinEnd && c.isPrint(); });
}

}  // namespace

RecordDelegate::RecordDelegate(RecordListView* view) : QStyledItemDelegate(view), m_view(view) {}

int RecordDelegate::partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                           const QPoint& point) const {
    return index.isValid() && drawnRect(option.rect).contains(point) ? RecordListView::kRowPart
                                                                     : RecordListView::kNoPart;
}

QRect RecordDelegate::drawnRect(const QRect& itemRect) const {
    if (m_view->tiled()) {
        return m_view->tileRect(itemRect);
    }
    return m_view->columnRect(itemRect).adjusted(0, 0, 0, -spacing());
}

QSize RecordDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return m_view->tiled() ? m_view->gridSize() : QStyledItemDelegate::sizeHint(option, index);
}

bool RecordDelegate::showsFocus(const QStyleOptionViewItem& option) const {
    return option.state.testFlag(QStyle::State_HasFocus) && m_view->showsFocus();
}

bool RecordDelegate::isPressed(const QModelIndex& index, int part) const {
    // Both must match, so pressing a button of a row does not also tint the row itself.
    return index.row() == m_view->pressedRow() && part == m_view->pressedPart();
}

QRect RecordDelegate::placed(Qt::LayoutDirection direction, const QRect& bounds,
                             const QRect& logical) {
    return QStyle::visualRect(direction, bounds, logical);
}

QFont RecordDelegate::fontOf(PosTheme::Font role, QFont::Weight weight) {
    QFont font = PosTheme::font(role);
    font.setWeight(weight);
    return font;
}

void RecordDelegate::drawLine(QPainter& painter, const QRect& rect, const QString& text,
                              const QFont& font, const QColor& colour, Qt::Alignment alignment,
                              Qt::LayoutDirection direction, Elide elide) {
    if (text.isEmpty() || rect.width() <= 0) {
        return;
    }
    // Resolved here against the row's direction: a left alignment becomes right in a right-to-left
    // row.
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(direction, alignment & Qt::AlignHorizontal_Mask);
    const Qt::Alignment vertical = alignment & Qt::AlignVertical_Mask;
    painter.setFont(font);
    painter.setPen(colour);
    const QFontMetrics metrics(font);
    const bool whole = elide == Elide::never || surelyFits(text, metrics, rect.width());
    // A run takes no markup: the text shows as the characters it holds, in
    // their own direction, at the side of the row's direction.
    TextRun::draw(painter, rect,
                  int(horizontal | (vertical ? vertical : Qt::AlignVCenter) | Qt::TextSingleLine),
                  whole ? text : metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

QStringList RecordDelegate::wrappedLines(const QString& text, const QFont& font, int width,
                                         int maxLines) {
    QStringList lines;
    // Callers get an empty list, not one empty line, and decide themselves whether the text keeps
    // its room.
    if (text.isEmpty() || width <= 0) {
        return lines;
    }
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line's length is known only once it has a width, and the next createLine() goes on
        // from where this line ended.
        line.setLineWidth(width);
        if (lines.size() + 1 == maxLines) {
            // The last line is given all the remaining text, not just its own share, so that
            // elidedText() sees whether more follows and adds the ellipsis only then. A maxLines
            // below 1 never matches and sets no limit.
            lines.append(
                metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QPixmap RecordDelegate::chevron(PosTheme::Colour colour, int size,
                                Qt::LayoutDirection direction) const {
    const bool mirrored = direction == Qt::RightToLeft;
    // Colour, size and direction take separate bits, so no two chevrons share a key: size 24
    // mirrored gives 49 in the low half.
    const quint64 key = (quint64(colour) << 32) | (quint64(size) << 1) | (mirrored ? 1 : 0);
    if (const auto found = m_chevrons.constFind(key); found != m_chevrons.cend()) {
        return *found;
    }
    // The icon follows the application's direction when it is drawn; the row's may differ.
    QPixmap drawn = PosIcon::pixmap(PosIcon::Kind::ChevronRight, size, PosTheme::colour(colour));
    // Flipped only where the two directions differ; a right-to-left row in a right-to-left
    // application already has the icon it needs.
    if (mirrored != (QGuiApplication::layoutDirection() == Qt::RightToLeft)) {
        const qreal ratio = drawn.devicePixelRatio();
        drawn = drawn.transformed(QTransform().scale(-1, 1));
        // Set again after the transform, so that the flipped pixmap keeps its logical size on a
        // high-density screen.
        drawn.setDevicePixelRatio(ratio);
    }
    m_chevrons.insert(key, drawn);
    return drawn;
}
