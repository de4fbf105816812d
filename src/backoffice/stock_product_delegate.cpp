/*
 * Lays out and paints the product cards of the stock list, and tells which part of a card a point
 * falls on. Painting and hit testing both take their rectangles from parts(), and sizeHint()
 * shares cardHeight() with it, so what is drawn, what is pressed and the room a row gets agree.
 * All of them depend on the description's line breaks, which titleLines() keeps for one text width
 * at a time. The sending flag and the product's stock role together decide the icon, the fill and
 * whether a card takes a press.
 */
#include "backoffice/stock_product_delegate.h"

#include "backoffice/stock_product_list.h"
#include "ui/card_painter.h"
#include "ui/pos_icon.h"
#include "ui/record_list_view.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kCardGap = 8;
constexpr int kPadLeft = 16;
constexpr int kPadRight = 10;
constexpr int kPadY = 10;
constexpr int kGap = 6;
constexpr int kLineGap = 2;
constexpr int kTitleLines = 2;
constexpr int kIconSize = 24;
constexpr int kPressedRadius = 8;
// Descriptions kept broken into lines: the lists of a few searches.
constexpr qsizetype kWrappedKept = 1024;

QPixmap iconOf(PosIcon::Kind kind, bool stocked) {
    return PosIcon::pixmap(
        kind, kIconSize,
        PosTheme::colour(stocked ? PosTheme::Colour::success : PosTheme::Colour::disabledIcon));
}

}  // namespace

// Both icon pairs are indexed by stock: 0 is the grey picture, 1 the green one. They are made once
// here, so painting only picks one.
StockProductDelegate::StockProductDelegate(RecordListView* view)
    : RecordDelegate(view),
      m_title(fontOf(PosTheme::Font::body, QFont::Bold)),
      m_detail(fontOf(PosTheme::Font::body, QFont::Normal)),
      m_upload{iconOf(PosIcon::Kind::Upload, false), iconOf(PosIcon::Kind::Upload, true)},
      m_hourglass{iconOf(PosIcon::Kind::Hourglass, false), iconOf(PosIcon::Kind::Hourglass, true)} {
}

// The icon changes on every card at once, so the whole viewport is repainted. Row heights do not
// depend on the flag, so no new layout is asked for.
void StockProductDelegate::setSending(bool sending) {
    if (m_sending == sending) {
        return;
    }
    m_sending = sending;
    view()->viewport()->update();
}

bool StockProductDelegate::sends(const QModelIndex& index) const {
    return !m_sending && index.data(StockProductList::StockedRole).toBool();
}

int StockProductDelegate::spacing() const {
    return kCardGap;
}

// What is left for the text once the paddings, the send button and the gap before it are taken
// off: a 300 wide card leaves 300 - 16 - 10 - 6 = 268, less the touch size. A card too narrow
// gives 0, never a negative width.
int StockProductDelegate::textWidth(int cardWidth) const {
    return std::max(0, cardWidth - kPadLeft - kPadRight - PosTheme::minimumTouch - kGap);
}

QStringList StockProductDelegate::titleLines(const QModelIndex& index, int width) const {
    // The kept lines hold for one width only, so another width empties them. At 1024 descriptions
    // they are also dropped whole, which bounds the memory without tracking which are still in
    // use.
    if (width != m_wrappedWidth || m_wrapped.size() >= kWrappedKept) {
        m_wrapped.clear();
        m_wrappedWidth = width;
    }
    const QString title = index.data(RecordListModel::TitleRole).toString();
    // The key is the description itself and not the row, so the lines stay right when the list is
    // replaced or reordered, and products with equal descriptions share them.
    if (const auto known = m_wrapped.constFind(title); known != m_wrapped.cend()) {
        return *known;
    }
    QStringList lines = wrappedLines(title, m_title, width, kTitleLines);
    // A blank description still takes one line, so the card keeps its height and the detail its
    // place.
    if (lines.isEmpty()) {
        lines.append(QString());
    }
    m_wrapped.insert(title, lines);
    return lines;
}

int StockProductDelegate::cardHeight(const QModelIndex& index, int cardWidth) const {
    const int lines = int(titleLines(index, textWidth(cardWidth)).size());
    const int texts =
        lines * QFontMetrics(m_title).height() + kLineGap + QFontMetrics(m_detail).height();
    // The button needs the touch size even beside short text, so the taller of the two sets the
    // height, with padding above and below.
    return std::max(PosTheme::minimumTouch, texts) + 2 * kPadY;
}

StockProductDelegate::Parts StockProductDelegate::parts(const QRect& itemRect,
                                                        const QModelIndex& index,
                                                        Qt::LayoutDirection direction) const {
    const QRect column = view()->columnRect(itemRect);
    // The height comes from the content and not from the item's rect, which also holds the gap
    // that sizeHint() adds below the card.
    const QRect card(column.left(), column.top(), column.width(),
                     cardHeight(index, column.width()));
    const QRect inner = card.adjusted(kPadLeft, kPadY, -kPadRight, -kPadY);
    // The parts are worked out as for left-to-right and pass through placed() only at the end, so
    // the sums below need no case for the other direction.
    const auto visual = [&](const QRect& logical) { return placed(direction, card, logical); };
    const int touch = PosTheme::minimumTouch;
    // QRect::right() is left + width - 1, hence the + 1: with left 16 and width 274 it gives 289,
    // and the button must end at 290. The same holds for title.bottom() below.
    const QRect send(inner.right() + 1 - touch, inner.top() + (inner.height() - touch) / 2, touch,
                     touch);
    const int width = textWidth(card.width());
    const int titleHeight = int(titleLines(index, width).size()) * QFontMetrics(m_title).height();
    const int detailHeight = QFontMetrics(m_detail).height();
    // Title, line gap and detail are centred as one block, so a short text stands level with the
    // button.
    const int top = inner.top() + (inner.height() - titleHeight - kLineGap - detailHeight) / 2;
    const QRect title(inner.left(), top, width, titleHeight);
    const QRect detail(inner.left(), title.bottom() + 1 + kLineGap, width, detailHeight);
    return {card, visual(title), visual(detail), visual(send)};
}

const QPixmap& StockProductDelegate::icon(bool stocked) const {
    return m_sending ? m_hourglass[stocked ? 1 : 0] : m_upload[stocked ? 1 : 0];
}

void StockProductDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    using Colour = PosTheme::Colour;
    const Qt::LayoutDirection direction = option.direction;
    const Parts at = parts(option.rect, index, direction);
    const bool stocked = index.data(StockProductList::StockedRole).toBool();
    const bool usable = sends(index);
    // A press on the row tints the whole card. A press on the button leaves the card's fill alone
    // and tints only the button's square, further down.
    const Colour fill = usable && isPressed(index, RecordListView::kRowPart)
                            ? Colour::primaryContainer
                        : stocked ? Colour::surface
                                  : Colour::disabledSurface;
    // The view uses the same painter for the items that follow, so the hint, pen and brush set
    // here must not outlast this card.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    CardPainter::paintCard(*painter, at.card, fill,
                           showsFocus(option) ? Colour::primary : Colour::outlineVariant);
    if (usable && isPressed(index, kSendPart)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(PosTheme::colour(Colour::primaryContainer));
        painter->drawRoundedRect(at.send, kPressedRadius, kPressedRadius);
    }
    // The title's width is the one parts() has just used, so the lines come from those kept and
    // match the height laid out.
    const QStringList lines = titleLines(index, at.title.width());
    const int lineHeight = QFontMetrics(m_title).height();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRect line(at.title.left(), at.title.top() + int(i) * lineHeight, at.title.width(),
                         lineHeight);
        drawLine(*painter, line, lines.at(i), m_title, PosTheme::colour(Colour::onSurface),
                 Qt::AlignLeft, direction);
    }
    drawLine(*painter, at.detail, index.data(RecordListModel::DetailRole).toString(), m_detail,
             PosTheme::colour(Colour::mutedText), Qt::AlignLeft, direction);
    const QPixmap& shown = icon(stocked);
    const QRect face(QPoint(), QSize(kIconSize, kIconSize));
    // The button's square is the touch target and larger than the picture may be, so the icon is
    // centred in it at its own size.
    painter->drawPixmap(face.translated(at.send.center() - face.center()), shown);
    painter->restore();
}

QSize StockProductDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    return {view()->itemWidth(), cardHeight(index, view()->columnWidth()) + kCardGap};
}

int StockProductDelegate::partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                 const QPoint& point) const {
    // The base class has its say first: a point it counts as no part stays so, and only the others
    // are split between button and row.
    if (!sends(index) || RecordDelegate::partAt(option, index, point) == RecordListView::kNoPart) {
        return RecordListView::kNoPart;
    }
    return parts(option.rect, index, option.direction).send.contains(point)
               ? kSendPart
               : RecordListView::kRowPart;
}
