/*
 * Lays out, paints and hit-tests the cards of the history list. parts() is the one source of
 * geometry: paint() draws into its rects and editorEvent() tests taps against its card, so both
 * must pass it the same total and direction. A press stores its row in m_pressed, which paint()
 * shows as a highlight and the release compares with its own row before tapped() is emitted. The
 * event filter on the viewport repaints after a release so that the highlight goes away.
 */
#include "backoffice/history_card_delegate.h"

#include "backoffice/history_list_model.h"
#include "ui/card_painter.h"
#include "ui/centred_list_view.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kBadge = 44;
constexpr int kBadgeRadius = 10;
constexpr int kReceipt = 24;
constexpr int kChevron = 20;
constexpr int kPaddingX = 14;
constexpr int kPaddingY = 10;
constexpr int kGap = 12;
constexpr int kLineGap = 2;

}  // namespace

// The view becomes the delegate's parent, which ties the delegate's life to the view it keeps a
// plain pointer to. Fonts and icons are made once here, so later changes of the theme's fonts or
// colours do not reach them.
HistoryCardDelegate::HistoryCardDelegate(CentredListView* view)
    : QStyledItemDelegate(view),
      m_view(view),
      m_plain(PosTheme::font(PosTheme::Font::body)),
      m_bold(PosTheme::font(PosTheme::Font::body)),
      m_receipt(PosIcon::pixmap(PosIcon::Kind::Receipt, kReceipt,
                                PosTheme::colour(PosTheme::Colour::primary))),
      m_chevron(PosIcon::pixmap(PosIcon::Kind::ChevronRight, kChevron,
                                PosTheme::colour(PosTheme::Colour::secondaryText))) {
    m_bold.setBold(true);
    view->viewport()->installEventFilter(this);
}

int HistoryCardDelegate::textHeight() const {
    return QFontMetrics(m_bold).height() + kLineGap + QFontMetrics(m_plain).height();
}

// The tallest of badge, text lines and trailing end decides, plus the padding above and below.
// With both fonts 20 px high these are 44, 42 and 42, giving 44 + 20 = 64; with 24 px fonts the
// text wins with 50, giving 70.
int HistoryCardDelegate::cardHeight() const {
    const int end = QFontMetrics(m_bold).height() + kLineGap + kChevron;
    return std::max({kBadge, textHeight(), end}) + 2 * kPaddingY;
}

// Computes everything left to right and mirrors it at the end. The trailing end is measured first
// because the total is never cut; number and customer get the rest. For a card from 0 to 399 and a
// total 60 px wide, the badge takes 14 to 57, the text 70 to 313, the total 326 to 385 and the
// chevron 366 to 385.
HistoryCardDelegate::Parts HistoryCardDelegate::parts(const QRect& itemRect, const QString& total,
                                                      Qt::LayoutDirection direction) const {
    const QRect column = m_view->columnRect(itemRect);
    const QRect card(column.left(), column.top(), column.width(), cardHeight());
    const QRect inner = card.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    const int boldHeight = QFontMetrics(m_bold).height();
    // A total narrower than the chevron still reserves the chevron's 20 px.
    const int endWidth = std::max(QFontMetrics(m_bold).horizontalAdvance(total), kChevron);
    const int endHeight = boldHeight + kLineGap + kChevron;
    const int endTop = inner.top() + (inner.height() - endHeight) / 2;
    const int textLeft = inner.left() + kBadge + kGap;
    const int textRight = inner.right() + 1 - endWidth - kGap;
    const int textTop = inner.top() + (inner.height() - textHeight()) / 2;
    // Mirrors within the card, not the item, so a centred column keeps its place in a
    // right-to-left layout.
    const auto visual = [&](const QRect& logical) {
        return QStyle::visualRect(direction, card, logical);
    };
    // The values are matched to the members of Parts by position. All are QRects, so a swapped
    // pair would still compile. The max(0, ...) keeps a text width from going negative when a wide
    // total leaves no room.
    return {
        card,
        visual({inner.left(), inner.top() + (inner.height() - kBadge) / 2, kBadge, kBadge}),
        visual({textLeft, textTop, std::max(0, textRight - textLeft), boldHeight}),
        visual({textLeft, textTop + boldHeight + kLineGap, std::max(0, textRight - textLeft),
                QFontMetrics(m_plain).height()}),
        visual({inner.right() + 1 - endWidth, endTop, endWidth, boldHeight}),
        visual({inner.right() + 1 - kChevron, endTop + boldHeight + kLineGap, kChevron, kChevron}),
    };
}

QSize HistoryCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The gap between cards belongs to the item but lies below its card, so a press there hits no
    // card.
    return {m_view->itemWidth(), cardHeight() + kSpacing};
}

void HistoryCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    using Colour = PosTheme::Colour;
    const QString total = index.data(HistoryListModel::TotalRole).toString();
    const Parts at = parts(option.rect, total, option.direction);
    // m_pressed alone is not enough, as it can outlast a release that never came to editorEvent();
    // the live button state keeps such a card from being drawn as pressed.
    const bool pressed =
        index.row() == m_pressed && (QGuiApplication::mouseButtons() & Qt::LeftButton);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    painter->save();
    CardPainter::paintCard(*painter, at.card, pressed ? Colour::primaryContainer : Colour::surface,
                           focused ? Colour::primary : Colour::outlineVariant);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(PosTheme::colour(Colour::primaryContainer));
    painter->drawRoundedRect(at.badge, kBadgeRadius, kBadgeRadius);
    const QRect receipt(QPoint(), QSize(kReceipt, kReceipt));
    // Moves the icon's centre onto the badge's, leaving 10 px around a 24 px icon in a 44 px
    // badge.
    painter->drawPixmap(receipt.translated(at.badge.center() - receipt.center()), m_receipt);

    const Qt::Alignment leading = QStyle::visualAlignment(option.direction, Qt::AlignLeft);
    const Qt::Alignment trailing = QStyle::visualAlignment(option.direction, Qt::AlignRight);
    painter->setFont(m_bold);
    painter->setPen(PosTheme::colour(Colour::onSurface));
    const QString number = index.data(HistoryListModel::NumberLineRole).toString();
    painter->drawText(at.number, int(leading | Qt::AlignVCenter | Qt::TextSingleLine),
                      QFontMetrics(m_bold).elidedText(number, Qt::ElideRight, at.number.width()));
    painter->drawText(at.total, int(trailing | Qt::AlignVCenter | Qt::TextSingleLine), total);
    painter->setFont(m_plain);
    painter->setPen(PosTheme::colour(Colour::secondaryText));
    const QString customer = index.data(HistoryListModel::CustomerRole).toString();
    painter->drawText(
        at.customer, int(leading | Qt::AlignVCenter | Qt::TextSingleLine),
        QFontMetrics(m_plain).elidedText(customer, Qt::ElideRight, at.customer.width()));
    // The cached chevron points right; forward is left in a right-to-left layout, so it is flipped
    // as it is drawn.
    const QPixmap chevron = option.direction == Qt::RightToLeft
                                ? m_chevron.transformed(QTransform().scale(-1, 1))
                                : m_chevron;
    painter->drawPixmap(at.chevron, chevron);
    painter->restore();
}

bool HistoryCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) {
                return false;
            }
            const QString total = index.data(HistoryListModel::TotalRole).toString();
            const bool onCard = parts(option.rect, total, option.direction)
                                    .card.contains(mouse->position().toPoint());
            if (event->type() == QEvent::MouseButtonRelease) {
                // A tap needs press and release on the same card; sliding off or onto another card
                // cancels it.
                const bool tap = onCard && m_pressed == index.row();
                // Cleared before the signal, so whatever is connected to it already finds no card
                // pressed.
                m_pressed = -1;
                if (tap) {
                    emit tapped(index.row());
                }
                return tap;
            }
            // A press in the gap or beside the column also forgets an earlier row.
            m_pressed = onCard ? index.row() : -1;
            // A second press of a double tap is one more tap, as on a button.
            return event->type() == QEvent::MouseButtonDblClick;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Other keys are left to the view, which needs them for moving through the list.
            if (key != Qt::Key_Space && key != Qt::Key_Select) {
                return false;
            }
            emit tapped(index.row());
            return true;
        }
        default:
            return false;
    }
}

bool HistoryCardDelegate::eventFilter(QObject*, QEvent* event) {
    // A press let go anywhere, on a card or not, leaves no card pressed. The
    // viewport is no editor: none of its events go on to the editors' filter.
    if (event->type() == QEvent::MouseButtonRelease && m_pressed >= 0) {
        // The filter sees the release before the viewport does, but update() only queues the
        // repaint, which runs once the button is up.
        m_view->viewport()->update();
    }
    return false;
}
