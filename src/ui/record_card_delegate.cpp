/*
 * Lays out, paints and hit-tests cards described by one Look. cardHeight() sizes a card from its
 * wrapped texts, its figures and its ends; parts() turns the same measures into rects, which
 * paint() draws in and partAt() tests points against, so the two agree on where an end stands.
 * linesOf() feeds the heights, the places and the drawn lines, and keeps its results for one text
 * width at a time. Places are worked out left to right and mirrored last, by placed().
 */
#include "ui/record_card_delegate.h"

#include "ui/card_painter.h"
#include "ui/record_list_view.h"
#include "ui/text_run.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace {

using Colour = PosTheme::Colour;
using End = RecordCardDelegate::End;

// The corners of an outlined card and of an icon's pressed tint.
constexpr int kOutlinedRadius = 12;
constexpr int kPressedRadius = 8;
// A round face's tint, its colour at this alpha, and while pressed.
constexpr int kRoundTint = 30;
constexpr int kRoundPressedTint = 70;
// Half the bar of a minus or a plus, and its stroke.
constexpr qreal kStepArm = 7;
constexpr qreal kStepStroke = 2.5;
// Each block's lines kept for the texts of a few searches.
constexpr qsizetype kWrappedKept = 1024;

QFont fontOf(const RecordCardDelegate::TextStyle& style) {
    QFont font = PosTheme::font(style.font);
    if (style.pixels > 0) {
        font.setPixelSize(style.pixels);
    }
    font.setWeight(style.weight);
    return font;
}

QList<QFont> fontsOf(const QList<RecordCardDelegate::Block>& blocks) {
    QList<QFont> fonts;
    for (const RecordCardDelegate::Block& block : blocks) {
        fonts.append(fontOf(block.style));
    }
    return fonts;
}

}  // namespace

// m_look is declared before the lists built from it, so their initialisers read the look already
// moved in; that order of members must stay. The fonts, the icons and the line caches are sized
// here once and indexed by the position of a block, figure or end in the look.
RecordCardDelegate::RecordCardDelegate(Look look, RecordListView* view)
    : RecordDelegate(view),
      m_look(std::move(look)),
      m_textFonts(fontsOf(m_look.texts)),
      m_figureFonts(fontsOf(m_look.figures)),
      m_wrapped(m_look.texts.size()) {
    for (const End& end : m_look.ends) {
        const QColor enabled = PosTheme::colour(end.colour);
        const QColor disabled = PosTheme::colour(end.disabledColour);
        // paintEnd() picks from these four by position, 2 for a disabled card plus 1 while busy,
        // so a disabled card in a busy list takes the last.
        m_icons.append({PosIcon::pixmap(end.icon, end.iconSize, enabled),
                        PosIcon::pixmap(end.busyIcon, end.iconSize, enabled),
                        PosIcon::pixmap(end.icon, end.iconSize, disabled),
                        PosIcon::pixmap(end.busyIcon, end.iconSize, disabled)});
    }
}

void RecordCardDelegate::setBusy(bool busy) {
    if (m_busy == busy) {
        return;
    }
    m_busy = busy;
    // A repaint is enough: no height or place depends on m_busy.
    view()->viewport()->update();
}

bool RecordCardDelegate::usable(const QModelIndex& index) const {
    // A model that holds nothing under the enabled role yields an invalid variant, which reads as
    // false, so such a card takes no press.
    return !m_busy && (m_look.enabledRole < 0 || index.data(m_look.enabledRole).toBool());
}

// Heights are measured with this and paint() steps from line to line by it, so both must keep
// using the same value.
int RecordCardDelegate::lineHeight(const QFont& font) const {
    const QFontMetrics metrics(font);
    return m_look.lineHeight == Look::LineHeight::fontHeight ? metrics.height()
                                                             : metrics.lineSpacing();
}

QStringList RecordCardDelegate::linesOf(qsizetype block, const QModelIndex& index,
                                        int width) const {
    // Kept lines hold only for the width they were broken at, so another width empties every
    // block's hash. This pays off because cardHeight(), parts() and paint() arrive at the same
    // width for one column.
    if (width != m_wrappedWidth) {
        for (QHash<QString, QStringList>& known : m_wrapped) {
            known.clear();
        }
        m_wrappedWidth = width;
    }
    const Block& shown = m_look.texts.at(block);
    const QString text = index.data(shown.role).toString();
    // The key is the text, not the row: a changed record simply looks up another text, and rows
    // with equal texts share one entry.
    QHash<QString, QStringList>& known = m_wrapped[block];
    if (const auto found = known.constFind(text); found != known.cend()) {
        return *found;
    }
    // A full hash is emptied as a whole; texts still on screen are broken again when next asked
    // for.
    if (known.size() >= kWrappedKept) {
        known.clear();
    }
    // A one-line block stays uncut here, since drawLine() shortens it to its rect when it is
    // painted.
    QStringList lines = shown.maxLines > 1
                            ? wrappedLines(text, m_textFonts.at(block), width, shown.maxLines)
                            : QStringList{text};
    // wrappedLines() gives no lines for an empty text or a width of 0. A dropping block then stays
    // without lines, while another gets one empty line and so keeps its height.
    if (shown.dropsWhenEmpty && (text.isEmpty() || lines.isEmpty())) {
        lines.clear();
    } else if (lines.isEmpty()) {
        lines.append(QString());
    }
    known.insert(text, lines);
    return lines;
}

int RecordCardDelegate::textsHeight(const QModelIndex& index, int width) const {
    int height = 0;
    for (qsizetype block = 0; block < m_look.texts.size(); ++block) {
        const qsizetype lines = linesOf(block, index, width).size();
        if (lines > 0) {
            height +=
                (height > 0 ? m_look.lineGap : 0) + int(lines) * lineHeight(m_textFonts.at(block));
        }
    }
    return height;
}

int RecordCardDelegate::figuresHeight() const {
    int height = 0;
    for (const QFont& font : m_figureFonts) {
        height += QFontMetrics(font).height();
    }
    return height;
}

// Each end and the figures' column bring their own gap, whichever side they stand on. An inner
// width of 300 with two ends of 48 and a gap of 10 leaves 300 - 116 = 184 for the texts.
int RecordCardDelegate::textWidth(int innerWidth) const {
    int taken = 0;
    for (const End& end : m_look.ends) {
        taken += end.size + m_look.gap;
    }
    if (!m_look.figures.isEmpty()) {
        taken += m_look.figureWidth + m_look.gap;
    }
    return std::max(0, innerWidth - taken);
}

int RecordCardDelegate::cardHeight(const QModelIndex& index, int columnWidth) const {
    const QMargins& padding = m_look.padding;
    int content = std::max(m_look.minimumContent, figuresHeight());
    for (const End& end : m_look.ends) {
        content = std::max(content, end.size);
    }
    // This must equal the width parts() takes from inner(), or the texts would break into more
    // lines than the card has room for. Swapping the paddings in inner() keeps their sum, so it
    // holds in both directions.
    const int width = textWidth(columnWidth - padding.left() - padding.right());
    return std::max(content, textsHeight(index, width)) + padding.top() + padding.bottom();
}

QRect RecordCardDelegate::inner(const QRect& card, Qt::LayoutDirection direction) const {
    QMargins padding = m_look.padding;
    // Kept on the screen's sides: the logical layout, mirrored later, takes
    // them from the other sides.
    if (!m_look.mirroredPadding && direction == Qt::RightToLeft) {
        // The default 16 on the left and 10 on the right become 10 and 16 here, and the mirroring
        // puts the 16 back on the screen's left.
        padding = QMargins(padding.right(), padding.top(), padding.left(), padding.bottom());
    }
    return card.marginsRemoved(padding);
}

// Each list gets one rect for each entry of the look, in the look's order, because callers index
// both by the same number. The card is as high as its content and padding, so the spacing under it
// stays outside.
RecordCardDelegate::Parts RecordCardDelegate::parts(const QRect& itemRect, const QModelIndex& index,
                                                    Qt::LayoutDirection direction) const {
    const QRect column = view()->columnRect(itemRect);
    Parts at;
    at.card = QRect(column.left(), column.top(), column.width(), cardHeight(index, column.width()));
    const QRect area = inner(at.card, direction);
    const auto visual = [&](const QRect& logical) { return placed(direction, at.card, logical); };
    int leading = area.left();
    // QRect::right() is the last column inside the rect, so one more gives the edge that widths
    // are subtracted from.
    int trailing = area.right() + 1;
    for (const End& end : m_look.ends) {
        const int top = area.top() + (area.height() - end.size) / 2;
        if (end.side == End::Side::leading) {
            at.ends.append(visual(QRect(leading, top, end.size, end.size)));
            leading += end.size + m_look.gap;
        } else {
            // Trailing ends are placed from the edge inwards, so the first one listed stands
            // outermost, as the first leading one does.
            trailing -= end.size;
            at.ends.append(visual(QRect(trailing, top, end.size, end.size)));
            trailing -= m_look.gap;
        }
    }
    if (!m_look.figures.isEmpty()) {
        // All ends have been placed by now, so leading is past the last leading end and its gap.
        int top = area.top() + area.height() / 2 - figuresHeight() / 2;
        for (const QFont& font : m_figureFonts) {
            const int height = QFontMetrics(font).height();
            at.figures.append(visual(QRect(leading, top, m_look.figureWidth, height)));
            top += height;
        }
        leading += m_look.figureWidth + m_look.gap;
    }
    const int width = textWidth(area.width());
    const int height = textsHeight(index, width);
    int top = area.top();
    if (m_look.arrangement == Look::Arrangement::middle) {
        top += (area.height() - height) / 2;
    }
    QList<qsizetype> counts;
    for (qsizetype block = 0; block < m_look.texts.size(); ++block) {
        counts.append(linesOf(block, index, width).size());
    }
    // Spread, each block takes its own height and an even part of what is
    // left, its lines in the middle of that, as a column of labels would.
    const qsizetype shown = counts.size() - counts.count(0);
    // A spread area of 100 with two shown blocks that take 62, gap included, leaves 38, a share of
    // 19 each. What the division leaves over stays at the bottom.
    const int share = m_look.arrangement == Look::Arrangement::spread && shown > 0
                          ? std::max(0, area.height() - height) / int(shown)
                          : 0;
    bool first = true;
    for (qsizetype block = 0; block < m_look.texts.size(); ++block) {
        if (counts.at(block) == 0) {
            // The empty rect keeps the later blocks at their own positions in the list.
            at.texts.append(QRect());
            continue;
        }
        top += (first ? 0 : m_look.lineGap) + share / 2;
        first = false;
        const QRect logical(leading, top, width,
                            int(counts.at(block)) * lineHeight(m_textFonts.at(block)));
        at.texts.append(visual(logical));
        // The second half of the share is taken as a remainder, so an odd share is not lost: 19
        // goes 9 above the block and 10 below.
        top += logical.height() + share - share / 2;
    }
    return at;
}

QRect RecordCardDelegate::endOf(const Parts& parts, int part) const {
    for (qsizetype i = 0; i < m_look.ends.size(); ++i) {
        if (m_look.ends.at(i).part == part) {
            // The first end listed with this part wins.
            return parts.ends.value(i);
        }
    }
    return {};
}

QRect RecordCardDelegate::textOf(const Parts& parts, int role) const {
    for (qsizetype i = 0; i < m_look.texts.size(); ++i) {
        if (m_look.texts.at(i).role == role) {
            return parts.texts.value(i);
        }
    }
    return {};
}

void RecordCardDelegate::paintCard(QPainter& painter, const QRect& card,
                                   const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    if (m_look.frame == Look::Frame::outlined) {
        const bool chosen = index.data(RecordListModel::ChosenRole).toBool();
        const QPen pen(PosTheme::colour(chosen ? Colour::chosenOutline : Colour::outline),
                       chosen ? 2 : 1);
        painter.setPen(pen);
        painter.setBrush(PosTheme::colour(chosen ? Colour::chosenSurface : Colour::surface));
        // A pen is drawn half to each side of its path. Moving the path in by half the pen, 1 for
        // the chosen outline and 0.5 otherwise, keeps the line inside the card.
        const qreal inset = pen.widthF() / 2;
        painter.drawRoundedRect(QRectF(card).adjusted(inset, inset, -inset, -inset),
                                kOutlinedRadius, kOutlinedRadius);
        return;
    }
    // Kept apart from usable(): a busy list stops the pressed tint but leaves an enabled card its
    // normal surface.
    const bool enabled = m_look.enabledRole < 0 || index.data(m_look.enabledRole).toBool();
    const Colour fill = usable(index) && isPressed(index, RecordListView::kRowPart)
                            ? Colour::primaryContainer
                        : enabled ? Colour::surface
                                  : Colour::disabledSurface;
    CardPainter::paintCard(painter, card, fill,
                           showsFocus(option) ? Colour::primary : Colour::outlineVariant);
}

void RecordCardDelegate::paintEnd(QPainter& painter, qsizetype which, const QRect& place,
                                  bool enabled, bool pressed) const {
    const End& end = m_look.ends.at(which);
    const auto icon = [&] {
        const QPixmap& shown = m_icons.at(which).at((enabled ? 0 : 2) + (m_busy ? 1 : 0));
        const QRect face(QPoint(), QSize(end.iconSize, end.iconSize));
        // The pixmap is fitted into a rect of iconSize, moved so that its centre meets the end's.
        painter.drawPixmap(face.translated(place.center() - face.center()), shown);
    };
    painter.setPen(Qt::NoPen);
    switch (end.face) {
        case End::Face::icon:
            if (pressed) {
                painter.setBrush(PosTheme::colour(Colour::primaryContainer));
                painter.drawRoundedRect(place, kPressedRadius, kPressedRadius);
            }
            icon();
            return;
        case End::Face::round: {
            QColor tint = PosTheme::colour(end.colour);
            tint.setAlpha(pressed ? kRoundPressedTint : kRoundTint);
            painter.setBrush(tint);
            painter.drawEllipse(place);
            icon();
            return;
        }
        // These two leave the switch for the key drawn below, where a plus is a minus with an
        // upright bar added.
        case End::Face::minus:
        case End::Face::plus:
            break;
    }
    // QRect::center() names a whole pixel, and the added half moves the circle to the middle of
    // that pixel.
    const QRectF face(
        QPointF(place.center()) - QPointF(end.faceSize, end.faceSize) / 2 + QPointF(0.5, 0.5),
        QSizeF(end.faceSize, end.faceSize));
    painter.setBrush(PosTheme::colour(pressed ? Colour::primary : Colour::primaryContainer));
    painter.drawEllipse(face);
    QPen pen(PosTheme::colour(pressed ? Colour::onPrimary : Colour::primary), kStepStroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QPointF centre = face.center();
    painter.drawLine(centre - QPointF(kStepArm, 0), centre + QPointF(kStepArm, 0));
    if (end.face == End::Face::plus) {
        painter.drawLine(centre - QPointF(0, kStepArm), centre + QPointF(0, kStepArm));
    }
}

void RecordCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const Qt::LayoutDirection direction = option.direction;
    const Parts at = parts(option.rect, index, direction);
    const bool enabled = m_look.enabledRole < 0 || index.data(m_look.enabledRole).toBool();
    const bool takesPresses = usable(index);
    // The helpers change pen, brush and font freely; the restore at the end keeps that from the
    // next item.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintCard(*painter, at.card, option, index);
    for (qsizetype i = 0; i < m_look.ends.size(); ++i) {
        paintEnd(*painter, i, at.ends.at(i), enabled,
                 takesPresses && isPressed(index, m_look.ends.at(i).part));
    }
    for (qsizetype i = 0; i < m_look.figures.size(); ++i) {
        painter->setFont(m_figureFonts.at(i));
        painter->setPen(PosTheme::colour(m_look.figures.at(i).style.colour));
        TextRun::draw(*painter, at.figures.at(i), Qt::AlignCenter,
                      index.data(m_look.figures.at(i).role).toString());
    }
    // The same width as in parts(), so the lines drawn are as many as each block's rect was made
    // for.
    const int width = textWidth(inner(at.card, direction).width());
    for (qsizetype block = 0; block < m_look.texts.size(); ++block) {
        const QFont& font = m_textFonts.at(block);
        const QColor colour = PosTheme::colour(m_look.texts.at(block).style.colour);
        const int height = lineHeight(font);
        // A block that takes no room has an empty rect here, but it also has no lines, so nothing
        // is drawn from it.
        QRect line(at.texts.at(block).topLeft(), QSize(at.texts.at(block).width(), height));
        for (const QString& text : linesOf(block, index, width)) {
            drawLine(*painter, line, text, font, colour, Qt::AlignLeft, direction);
            line.translate(0, height);
        }
    }
    painter->restore();
}

QSize RecordCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // The card is measured at the column's width though the item may be wider, and its spacing is
    // part of the item's height.
    return {view()->itemWidth(), cardHeight(index, view()->columnWidth()) + m_look.spacing};
}

int RecordCardDelegate::partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                               const QPoint& point) const {
    // The base class first decides whether the point is on the card at all, so the wider reach of
    // an end below does not extend past the card's edge.
    if (!usable(index) || RecordDelegate::partAt(option, index, point) == RecordListView::kNoPart) {
        return RecordListView::kNoPart;
    }
    const Parts at = parts(option.rect, index, option.direction);
    for (qsizetype i = 0; i < m_look.ends.size(); ++i) {
        // A small button takes a finger's tap around it, not only its face.
        const int reach = std::max(0, (PosTheme::minimumTouch - m_look.ends.at(i).size) / 2);
        // An end 12 short of the touch size gains 6 on each side. Where two reaches overlap, the
        // end listed first takes the tap.
        if (at.ends.at(i).adjusted(-reach, -reach, reach, reach).contains(point)) {
            return m_look.ends.at(i).part;
        }
    }
    return RecordListView::kRowPart;
}
