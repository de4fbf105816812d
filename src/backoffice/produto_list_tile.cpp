/*
 * Paints a product found for the order as a card with a round add button, and tells which of the
 * two a point falls on. The list supplies the texts by role, and the tile reads them back through
 * the index to measure and draw them. Both paint and partAt take their rectangles from parts, so
 * the drawn button and its tap area stay together. The height is added up in cardHeight while the
 * lines are placed in parts: a line, font or gap changed in one must change in the other, or the
 * texts no longer fit the card.
 */
#include "backoffice/produto_list_tile.h"

#include "i18n/pos_text.h"
#include "ui/card_painter.h"
#include "ui/frame_locale.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPadLeft = 14;
constexpr int kPadRight = 10;
constexpr int kPadY = 10;
constexpr int kGap = 10;
constexpr int kLineGap = 2;
constexpr int kTitleLines = 2;
constexpr int kCardGap = 6;
// The round add button, and the icon on it.
constexpr int kAddSize = 28;
constexpr int kAddIconSize = 20;
// A tinted ground: the button's colour at this alpha.
constexpr int kAddTint = 30;
constexpr int kAddPressedTint = 70;

QString titleOf(const ProdutoPos& produto) {
    return produto.descricao.isEmpty() ? produto.referencia
                                       : QString(produto.descricao).replace(u'_', u' ');
}

QColor colour(PosTheme::Colour role) {
    return PosTheme::colour(role);
}

}  // namespace

ProdutoListTile::Lines ProdutoListTile::lines(const ProdutoPos& produto, const PosText& text,
                                              const QLocale& locale) {
    // The price line holds at least its slash, even with an empty price and unit, which is why the
    // measuring and placing code gives it room without a test.
    Lines out{.title = titleOf(produto),
              .reference = produto.descricao.isEmpty() ? QString() : produto.referencia,
              .price = produto.precoVenda + u" / "_s + produto.unidade,
              .stock = {}};
    if (const std::optional<double> quantity = produto.stockQuantity()) {
        out.stock = (text.ui(u"stock"_s) + u": "_s + stockNumber(*quantity, locale) + u' ' +
                     produto.unidade)
                        .trimmed();
    }
    return out;
}

RecordList<ProdutoPos>* ProdutoListTile::list(QObject* parent) {
    const PosText text = FrameLocale::text();
    const QLocale locale = FrameLocale::tag().toQLocale();
    // The callbacks keep their own copies of the text and locale, so the rows use the language and
    // number signs in force when the list was made.
    return new RecordList<ProdutoPos>(
        [text, locale](const ProdutoPos& produto) {
            const Lines shown = lines(produto, text, locale);
            QStringList said{shown.title};
            for (const QString& line : {shown.reference, shown.price, shown.stock}) {
                if (!line.isEmpty()) {
                    said.append(line);
                }
            }
            // The row carries three of the texts for drawing, but its accessible text includes the
            // stock as well, so a screen reader gets the whole card from one string.
            return RecordRow{.title = shown.title,
                             .detail = shown.reference,
                             .trailing = shown.price,
                             .accessible = said.join(u", "_s)};
        },
        [text, locale](const ProdutoPos& produto, int role) -> QVariant {
            if (role == StockRole) {
                return lines(produto, text, locale).stock;
            }
            return {};
        },
        parent);
}

// Fonts and icon are prepared once and reused for each card. Measuring and drawing must use these
// same fonts, since the wrapping and the line heights depend on them.
ProdutoListTile::ProdutoListTile(RecordListView* view)
    : RecordDelegate(view),
      m_title(fontOf(PosTheme::Font::body, QFont::Bold)),
      m_small(fontOf(PosTheme::Font::badge, QFont::Normal)),
      m_price(fontOf(PosTheme::Font::body, QFont::Medium)),
      m_add(PosIcon::pixmap(PosIcon::Kind::Add, kAddIconSize, colour(PosTheme::Colour::success))) {}

int ProdutoListTile::spacing() const {
    return kCardGap;
}

QStringList ProdutoListTile::titleLines(const QModelIndex& index, int width) const {
    QStringList shown = wrappedLines(index.data(RecordListModel::TitleRole).toString(), m_title,
                                     width, kTitleLines);
    // An empty title still counts as one blank line, so the card keeps the title's height and the
    // lines below it do not move up.
    if (shown.isEmpty()) {
        shown.append(QString());
    }
    return shown;
}

int ProdutoListTile::cardHeight(const QModelIndex& index, int columnWidth) const {
    // This width must equal the one parts works out, or the title could wrap into more lines than
    // the height allows for. A column of 300 loses 14 + 10 + 10 + 28 = 62 and leaves 238 for the
    // texts.
    const int textWidth = columnWidth - kPadLeft - kPadRight - kGap - kAddSize;
    int texts = int(titleLines(index, textWidth).size()) * QFontMetrics(m_title).lineSpacing();
    const int small = QFontMetrics(m_small).lineSpacing();
    if (!index.data(RecordListModel::DetailRole).toString().isEmpty()) {
        texts += kLineGap + small;
    }
    texts += kLineGap + QFontMetrics(m_price).lineSpacing();
    if (!index.data(StockRole).toString().isEmpty()) {
        texts += kLineGap + small;
    }
    // The button sets the least height, so a card is at least 28 + 2 * 10 = 48 high and the
    // button's centring in parts never starts above the padding.
    return std::max(texts, kAddSize) + 2 * kPadY;
}

ProdutoListTile::Parts ProdutoListTile::parts(const QRect& itemRect, const QModelIndex& index,
                                              Qt::LayoutDirection direction) const {
    const QRect column = view()->columnRect(itemRect);
    const QRect card(column.left(), column.top(), column.width(),
                     cardHeight(index, column.width()));
    const QRect inner = card.adjusted(kPadLeft, kPadY, -kPadRight, -kPadY);
    // Positions are worked out as if reading from left to right, and only the finished rectangle
    // is fitted to the layout direction within the card.
    const auto visual = [&](const QRect& logical) { return placed(direction, card, logical); };
    Parts at;
    at.card = card;
    // QRect's right edge is the last pixel inside, hence the added 1: with a card from 0 to 299
    // the inner right is 289 and the button covers 262 to 289.
    const QRect add(inner.right() + 1 - kAddSize, inner.top() + (inner.height() - kAddSize) / 2,
                    kAddSize, kAddSize);
    at.add = visual(add);
    // The unconverted button rectangle is used here, because at.add may already lie on the other
    // side of the card.
    const int textWidth = std::max(0, add.left() - kGap - inner.left());
    int top = inner.top();
    // Each call moves top down past the line it places, so the calls must follow the order of the
    // lines on the card. From a top of 10, a title 40 high puts the next line at 10 + 40 + 2 = 52.
    const auto next = [&](const QFont& font, int count, bool gapBefore) {
        top += gapBefore ? kLineGap : 0;
        const QRect logical(inner.left(), top, textWidth, count * QFontMetrics(font).lineSpacing());
        top += logical.height();
        return visual(logical);
    };
    at.title = next(m_title, int(titleLines(index, textWidth).size()), false);
    // A missing reference or stock takes neither height nor gap, and its rectangle stays null.
    if (!index.data(RecordListModel::DetailRole).toString().isEmpty()) {
        at.reference = next(m_small, 1, true);
    }
    at.price = next(m_price, 1, true);
    if (!index.data(StockRole).toString().isEmpty()) {
        at.stock = next(m_small, 1, true);
    }
    return at;
}

QSize ProdutoListTile::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // The gap between cards is part of the item's height but not of the card's, so it stays
    // unpainted below the card.
    return {view()->itemWidth(), cardHeight(index, view()->columnWidth()) + kCardGap};
}

int ProdutoListTile::partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                            const QPoint& point) const {
    const int part = RecordDelegate::partAt(option, index, point);
    // A point the base class places on no part is returned at once, so the widened button area
    // cannot claim it.
    if (part == RecordListView::kNoPart) {
        return part;
    }
    // The button takes a finger's tap around it, not only its small face.
    const QRect add = parts(option.rect, index, option.direction).add;
    // Half of what the button lacks is added on each side: if the minimum were 48, the reach would
    // be 10 and the 28 wide face would take taps over 48.
    const int reach = (PosTheme::minimumTouch - kAddSize) / 2;
    return add.adjusted(-reach, -reach, reach, reach).contains(point) ? kAddPart : part;
}

void ProdutoListTile::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    using C = PosTheme::Colour;
    const Qt::LayoutDirection direction = option.direction;
    const Parts at = parts(option.rect, index, direction);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The ground changes only for a press on the row itself; a press on the button shows in the
    // button's tint alone.
    CardPainter::paintCard(
        *painter, at.card,
        isPressed(index, RecordListView::kRowPart) ? C::primaryContainer : C::surface,
        showsFocus(option) ? C::primary : C::outlineVariant);

    const QStringList title = titleLines(index, at.title.width());
    const int titleLine = QFontMetrics(m_title).lineSpacing();
    // The step from line to line is the same line spacing that parts used for the title's height,
    // so the last line ends where its rectangle does.
    for (int i = 0; i < int(title.size()); ++i) {
        drawLine(
            *painter,
            QRect(at.title.left(), at.title.top() + i * titleLine, at.title.width(), titleLine),
            title.at(i), m_title, colour(C::onSurface), Qt::AlignLeft, direction);
    }
    drawLine(*painter, at.reference, index.data(RecordListModel::DetailRole).toString(), m_small,
             colour(C::mutedText), Qt::AlignLeft, direction);
    drawLine(*painter, at.price, index.data(RecordListModel::TrailingRole).toString(), m_price,
             colour(C::success), Qt::AlignLeft, direction);
    drawLine(*painter, at.stock, index.data(StockRole).toString(), m_small,
             colour(C::secondaryText), Qt::AlignLeft, direction);

    // The alpha runs to 255, so the button's ground is about 12% opaque at rest and about 27%
    // while pressed.
    QColor tint = colour(C::success);
    tint.setAlpha(isPressed(index, kAddPart) ? kAddPressedTint : kAddTint);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawEllipse(at.add);
    // The icon's rectangle is moved so that the two centres meet, which leaves (28 - 20) / 2 = 4
    // pixels of the round face on each side.
    const QRect icon(QPoint(), QSize(kAddIconSize, kAddIconSize));
    painter->drawPixmap(icon.translated(at.add.center() - icon.center()), m_add);
    painter->restore();
}

// Thousands grouped by three and at most three decimals, with the locale's
// own signs: QLocale alone leaves four-digit numbers ungrouped where the
// locale's data asks for two digits before a first separator.
QString ProdutoListTile::stockNumber(double quantity, const QLocale& locale) {
    const QLocale conventions =
        locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
    // Rounding comes before grouping, so a carry is grouped correctly: 999.9996 becomes
    // "1000.000", then "1000", and shows as "1,000" in English.
    QString digits = QString::number(std::abs(quantity), 'f', 3);
    while (digits.endsWith(u'0')) {
        digits.chop(1);
    }
    if (digits.endsWith(u'.')) {
        digits.chop(1);
    }
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    const QString group = conventions.groupSeparator();
    // The loop stops before position 0, so "123" gets no separator in front of it.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3) {
        whole.insert(at, group);
    }
    QString out = whole;
    if (point >= 0) {
        out += conventions.decimalPoint() + digits.mid(point + 1);
    }
    // The minus is added last, after the digits are grouped, so it is never counted as a digit:
    // -1234.5 becomes "1,234.5" and then takes the locale's sign.
    const bool negative = quantity < 0 && out != u"0";
    return negative ? conventions.negativeSign() + out : out;
}
