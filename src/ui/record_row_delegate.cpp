/*
 * Lays out and draws one record row in the shape its Look describes, with the texts read from the
 * model's roles. The geometry is worked out in parts(), which both paint() and partAt() call, so
 * the action is tapped where it is drawn. Heights come from the fonts and the Look, not from a
 * row's own texts, which makes all rows equally high. The row fonts and the leading icons are made
 * in the constructor and reused for each row.
 */
#include "ui/record_row_delegate.h"

#include "ui/card_painter.h"
#include "ui/record_list_model.h"
#include "ui/record_list_view.h"
#include "ui/text_run.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kBadgeRadius = 10;
constexpr int kActionRadius = 8;

}  // namespace

// The fonts are read from m_look because look has been moved from by then. Members are initialised
// in the order the class declares them, so m_look must stay declared before the fonts.
RecordRowDelegate::RecordRowDelegate(Look look, RecordListView* view)
    : RecordDelegate(view),
      m_look(std::move(look)),
      m_title(fontOf(m_look.title.font, m_look.title.weight)),
      m_detail(fontOf(m_look.detail.font, m_look.detail.weight)),
      m_trailing(fontOf(m_look.trailing.font, m_look.trailing.weight)),
      m_code(fontOf(m_look.code.font, m_look.code.weight)) {
    // Only the pixmaps that this kind of leading piece draws are made; the others stay null.
    if (m_look.leading == Look::Leading::badge) {
        m_badge = PosIcon::pixmap(m_look.icon, m_look.iconSize,
                                  PosTheme::colour(PosTheme::Colour::primary));
    } else if (m_look.leading == Look::Leading::mark) {
        m_mark = PosIcon::pixmap(m_look.icon, m_look.iconSize, PosTheme::colour(m_look.markColour));
        m_chosenMark = PosIcon::pixmap(m_look.chosenIcon, m_look.iconSize,
                                       PosTheme::colour(m_look.chosenMarkColour));
    }
}

// The detail line is counted even for a row without a detail, so a title stands at the same height
// in every row.
int RecordRowDelegate::textHeight() const {
    return QFontMetrics(m_title).height() + m_look.lineGap + QFontMetrics(m_detail).height();
}

// An action takes the end of the row for itself. Otherwise the trailing text stands above the
// chevron, with lineGap between them only when both are there: a text 20 high, a chevron of 16 and
// a gap of 4 make 40, the chevron alone 16.
int RecordRowDelegate::endHeight(bool withText) const {
    if (!m_look.action.isEmpty()) {
        return m_look.actionSize.height();
    }
    const int text = withText ? QFontMetrics(m_trailing).height() : 0;
    const int chevron = m_look.chevron ? m_look.chevronSize : 0;
    return text + chevron + (text > 0 && chevron > 0 ? m_look.lineGap : 0);
}

int RecordRowDelegate::rowHeight() const {
    int leading = 0;
    if (m_look.leading == Look::Leading::badge) {
        leading = m_look.badgeSize;
    } else if (m_look.leading == Look::Leading::mark) {
        leading = m_look.iconSize;
    }
    // The tallest of the three columns sets the height, and endHeight(true) keeps room for a
    // trailing text in rows that have none. With a badge of 40, texts of 44, an end of 20 and
    // padding of 8 above and below, the row is 60 high, or 64 if minimumHeight is 64.
    const int content = std::max({leading, textHeight(), endHeight(true)});
    return std::max(m_look.minimumHeight, content + m_look.padding.top() + m_look.padding.bottom());
}

// The space between cards belongs to the item above it. parts() cuts the row back to rowHeight(),
// so that space stays outside the card.
int RecordRowDelegate::itemHeight() const {
    return rowHeight() + (m_look.frame == Look::Frame::card ? m_look.spacing : 0);
}

// Every rect is first worked out as for left-to-right text, then passed once through visual(),
// which hands it to placed() with the direction. Mixing the two kinds of rect in one sum would
// misplace pieces in a right-to-left layout. A piece the row doesn't have keeps its empty rect,
// which paint() takes as nothing to draw.
RecordRowDelegate::Parts RecordRowDelegate::parts(const QRect& itemRect, const QModelIndex& index,
                                                  Qt::LayoutDirection direction) const {
    const QRect column = view()->columnRect(itemRect);
    const QRect row(column.left(), column.top(), column.width(), rowHeight());
    const QMargins& padding = m_look.padding;
    const QRect inner(row.left() + padding.left(), row.top() + padding.top(),
                      row.width() - padding.left() - padding.right(),
                      row.height() - padding.top() - padding.bottom());
    const auto visual = [&](const QRect& logical) { return placed(direction, row, logical); };
    Parts at;
    at.row = row;

    int leadingWidth = 0;
    switch (m_look.leading) {
        case Look::Leading::none:
            break;
        case Look::Leading::badge:
        case Look::Leading::mark: {
            const int side =
                m_look.leading == Look::Leading::badge ? m_look.badgeSize : m_look.iconSize;
            leadingWidth = side;
            at.leading =
                visual({inner.left(), inner.top() + (inner.height() - side) / 2, side, side});
            break;
        }
        case Look::Leading::code:
            leadingWidth = m_look.codeWidth;
            at.leading = visual({inner.left(), inner.top(), leadingWidth, inner.height()});
            break;
    }

    const QString trailing = index.data(RecordListModel::TrailingRole).toString();
    const bool withText = !trailing.isEmpty();
    int endWidth = 0;
    if (!m_look.action.isEmpty()) {
        endWidth = m_look.actionSize.width();
        const QSize size = m_look.actionSize;
        // QRect::right() is the last pixel inside, so the edge is right() + 1: an inner rect from
        // 10, 100 wide, has right() 109, and an action 30 wide starts at 110 - 30 = 80.
        at.action = visual({inner.right() + 1 - size.width(),
                            inner.top() + (inner.height() - size.height()) / 2, size.width(),
                            size.height()});
    } else {
        // The trailing text gets its full measured width, and the title and detail make do with
        // what is left.
        const int textWidth = withText ? QFontMetrics(m_trailing).horizontalAdvance(trailing) : 0;
        endWidth = std::max(textWidth, m_look.chevron ? m_look.chevronSize : 0);
        // Centred by what this row really holds, so a chevron without a text sits in the middle of
        // the row.
        const int endTop = inner.top() + (inner.height() - endHeight(withText)) / 2;
        const int textHeightOfEnd = QFontMetrics(m_trailing).height();
        if (withText) {
            at.trailing = visual({inner.right() + 1 - endWidth, endTop, endWidth, textHeightOfEnd});
        }
        if (m_look.chevron) {
            const int top = endTop + (withText ? textHeightOfEnd + m_look.lineGap : 0);
            at.chevron = visual({inner.right() + 1 - m_look.chevronSize, top, m_look.chevronSize,
                                 m_look.chevronSize});
        }
    }

    // A gap is kept only beside a column that is there. With inner from 10 and 300 wide, a badge
    // of 40, an end of 60 and a gap of 12, the texts run from 62 to 310 - 72 = 238, which is 176
    // wide. A long trailing text may leave less than nothing, hence the floor of 0.
    const int textLeft = inner.left() + (leadingWidth > 0 ? leadingWidth + m_look.gap : 0);
    const int textRight = inner.right() + 1 - (endWidth > 0 ? endWidth + m_look.gap : 0);
    const int textWidth = std::max(0, textRight - textLeft);
    const int titleHeight = QFontMetrics(m_title).height();
    const int textTop = inner.top() + (inner.height() - textHeight()) / 2;
    at.title = visual({textLeft, textTop, textWidth, titleHeight});
    at.detail = visual({textLeft, textTop + titleHeight + m_look.lineGap, textWidth,
                        QFontMetrics(m_detail).height()});
    return at;
}

QPixmap RecordRowDelegate::mark(bool chosen) const {
    return chosen ? m_chosenMark : m_mark;
}

void RecordRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    using Colour = PosTheme::Colour;
    const Qt::LayoutDirection direction = option.direction;
    const Parts at = parts(option.rect, index, direction);
    const bool chosen = index.data(RecordListModel::ChosenRole).toBool();
    const bool marked = m_look.leading == Look::Leading::mark;
    // A leading mark shows the choice by its own icon, so only rows without one are tinted.
    const bool tinted = chosen && !marked;
    const bool focused = showsFocus(option);
    // A press outranks the choice, and the choice outranks the look's own fill. A press on the
    // action leaves this fill alone, as the button shows it itself.
    const Colour fill = isPressed(index, RecordListView::kRowPart) ? Colour::primaryContainer
                        : tinted                                   ? Colour::chosenSurface
                                                                   : m_look.fill;
    // The view paints several rows with one painter, so the pen, brush, font and hints set here
    // must not leak into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_look.frame == Look::Frame::card) {
        CardPainter::paintCard(*painter, at.row, fill,
                               focused  ? Colour::primary
                               : tinted ? Colour::chosenOutline
                                        : Colour::outlineVariant);
    } else {
        painter->fillRect(at.row, PosTheme::colour(fill));
        const bool last = index.row() == index.model()->rowCount(index.parent()) - 1;
        if (m_look.ruleUnderLast || !last) {
            painter->setPen(PosTheme::colour(Colour::outlineVariant));
            painter->drawLine(at.row.bottomLeft(), at.row.bottomRight());
        }
        if (focused) {
            painter->setPen(QPen(PosTheme::colour(Colour::primary), 2));
            painter->setBrush(Qt::NoBrush);
            // A pen 2 wide reaches 1 to each side of its path; moved in by 1, the frame stays
            // within the row and off its neighbours.
            painter->drawRect(QRectF(at.row).adjusted(1, 1, -1, -1));
        }
    }

    switch (m_look.leading) {
        case Look::Leading::none:
            break;
        case Look::Leading::badge: {
            painter->setPen(Qt::NoPen);
            painter->setBrush(PosTheme::colour(Colour::primaryContainer));
            painter->drawRoundedRect(at.leading, kBadgeRadius, kBadgeRadius);
            const QRect icon(QPoint(), QSize(m_look.iconSize, m_look.iconSize));
            // Moves the icon's centre onto the badge's: for a badge of 40 at 0 the centre is 19,
            // for an icon of 24 it is 11, so the icon starts at 8.
            painter->drawPixmap(icon.translated(at.leading.center() - icon.center()), m_badge);
            break;
        }
        case Look::Leading::mark:
            painter->drawPixmap(at.leading, mark(chosen));
            break;
        case Look::Leading::code:
            drawLine(*painter, at.leading, index.data(RecordListModel::LeadingRole).toString(),
                     m_code, PosTheme::colour(m_look.code.colour), Qt::AlignLeft, direction);
            break;
    }

    drawLine(*painter, at.title, index.data(RecordListModel::TitleRole).toString(), m_title,
             PosTheme::colour(m_look.title.colour), Qt::AlignLeft, direction);
    drawLine(*painter, at.detail, index.data(RecordListModel::DetailRole).toString(), m_detail,
             PosTheme::colour(m_look.detail.colour), Qt::AlignLeft, direction);
    if (!at.trailing.isEmpty()) {
        // Needs no eliding, as parts() measured the rect with this same text and font.
        drawLine(*painter, at.trailing, index.data(RecordListModel::TrailingRole).toString(),
                 m_trailing, PosTheme::colour(m_look.trailing.colour), Qt::AlignRight, direction,
                 Elide::never);
    }
    if (!at.chevron.isEmpty()) {
        painter->drawPixmap(at.chevron,
                            chevron(m_look.chevronColour, m_look.chevronSize, direction));
    }
    if (!at.action.isEmpty()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(PosTheme::colour(isPressed(index, kActionPart) ? Colour::primaryPressed
                                                                         : Colour::primary));
        painter->drawRoundedRect(at.action, kActionRadius, kActionRadius);
        painter->setFont(fontOf(PosTheme::Font::body, QFont::Bold));
        painter->setPen(PosTheme::colour(Colour::onPrimary));
        TextRun::draw(*painter, at.action, Qt::AlignCenter, m_look.action);
    }
    painter->restore();
}

// The same for every index, which the view relies on: with uniform item sizes it asks for the
// first row's height and multiplies.
QSize RecordRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {view()->itemWidth(), itemHeight()};
}

// The base class decides first, and only a hit on the row itself is narrowed to the action.
// option.rect and option.direction must be those the row is painted with, or the action would be
// looked for away from where it is seen.
int RecordRowDelegate::partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                              const QPoint& point) const {
    const int part = RecordDelegate::partAt(option, index, point);
    if (part == RecordListView::kRowPart && !m_look.action.isEmpty() &&
        parts(option.rect, index, option.direction).action.contains(point)) {
        return kActionPart;
    }
    return part;
}
