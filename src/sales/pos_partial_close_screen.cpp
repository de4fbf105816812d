#include "sales/pos_partial_close_screen.h"

#include "sales/partial_close_lines.h"

#include "ui/clamped_label.h"
#include "ui/frame_locale.h"
#include "ui/pos_theme.h"
#include "ui/record_delegate.h"
#include "ui/record_list_view.h"
#include "ui/text_run.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace partial_close_view {

namespace {

constexpr int kMaxWidth = 760;
constexpr int kSideMargin = 16;
constexpr int kBodyTop = 16;
constexpr int kCardGap = 10;
constexpr int kRadius = 12;
// The round face of a step button; its tap area is a full touch target.
constexpr int kQtyFace = 38;
// Wide enough for "2,500" in the large quantity font, so a step never
// changes a card's size and the list is never laid out again.
constexpr int kQtyColumn = 76;

QColor colour(PosTheme::Colour role) {
    return PosTheme::colour(role);
}

QFont sized(PosTheme::Font role, int pixels) {
    QFont font = PosTheme::font(role);
    font.setPixelSize(pixels);
    return font;
}

QFont weighted(QFont font, QFont::Weight weight) {
    font.setWeight(weight);
    return font;
}

// The application style sheet sizes every label: the font goes in a sheet of its own.
QLabel* label(const QString& text, const QFont& font, PosTheme::Colour role, QWidget* parent) {
    auto* out = new QLabel(text, parent);
    out->setTextFormat(Qt::PlainText);
    out->setFont(font);
    out->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: %2px; font-weight: %3; }")
                           .arg(colour(role).name())
                           .arg(font.pixelSize())
                           .arg(font.weight() >= QFont::Medium ? 600 : 400));
    return out;
}

}  // namespace

// A small caption over a large value.
class SummaryValue : public QWidget {
  public:
    explicit SummaryValue(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        m_caption =
            label({}, PosTheme::font(PosTheme::Font::caption), PosTheme::Colour::mutedText, this);
        m_value = label({}, sized(PosTheme::Font::title, 20), PosTheme::Colour::onSurface, this);
        layout->addWidget(m_caption);
        layout->addWidget(m_value);
    }
    void setCaption(const QString& text) { m_caption->setText(text); }
    void setValue(const QString& text) { m_value->setText(text); }
    QString value() const { return m_value->text(); }

  private:
    QLabel* m_caption;
    QLabel* m_value;
};

// What is chosen: its total, what stays open, and how many lines.
class SummaryCard : public QFrame {
  public:
    explicit SummaryCard(QWidget* parent) : QFrame(parent) {
        setObjectName(QStringLiteral("partialSummary"));
        setProperty("role", "card");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 14, 16, 14);
        layout->setSpacing(10);
        m_heading =
            label({}, PosTheme::font(PosTheme::Font::section), PosTheme::Colour::onSurface, this);
        m_heading->setWordWrap(true);
        layout->addWidget(m_heading);
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        for (SummaryValue** value : {&selected, &remainsOpen, &lines}) {
            *value = new SummaryValue(this);
            row->addWidget(*value, 1);
        }
        layout->addLayout(row);
    }
    void retranslate(const PosText& text) {
        m_heading->setText(text.ui(QStringLiteral("selectPartialItems")));
        selected->setCaption(text.ui(QStringLiteral("selected")));
        remainsOpen->setCaption(text.ui(QStringLiteral("remainsOpen")));
        lines->setCaption(text.ui(QStringLiteral("lines")));
    }

    SummaryValue* selected = nullptr;
    SummaryValue* remainsOpen = nullptr;
    SummaryValue* lines = nullptr;

  private:
    QLabel* m_heading;
};

// One offered line as a card: the "−" and "+" at its ends, between them the
// chosen quantity (large) over "de" and the line's quantity, then the
// description (two lines at most), the reference and total, and the
// flavours (two lines at most). A chosen line is orange, the others white.
class LineCardDelegate : public RecordDelegate {
  public:
    static constexpr int kMinusPart = 1;
    static constexpr int kPlusPart = 2;

    struct Parts {
        QRect card;
        QRect minus;
        QRect plus;
        QRect chosen;
        QRect whole;
        QRect texts;
    };

    explicit LineCardDelegate(RecordListView* view)
        : RecordDelegate(view),
          m_large(weighted(sized(PosTheme::Font::title, 24), QFont::DemiBold)),
          m_caption(PosTheme::font(PosTheme::Font::caption)),
          m_description(sized(PosTheme::Font::section, PosTheme::fontSize(PosTheme::Font::body))),
          m_flavours(PosTheme::font(PosTheme::Font::body)) {}

    Parts parts(const QRect& itemRect, const QModelIndex& index,
                Qt::LayoutDirection direction) const {
        const QRect column = view()->columnRect(itemRect);
        const QRect card(column.left(), column.top(), column.width(),
                         cardHeight(index, column.width()));
        // The padding stays where it is in either direction, as a layout's margins do.
        const bool mirrored = direction == Qt::RightToLeft;
        const QRect inner = card.adjusted(mirrored ? kPadRight : kPadLeft, kPadY,
                                          -(mirrored ? kPadLeft : kPadRight), -kPadY);
        const auto visual = [&](const QRect& logical) { return placed(direction, card, logical); };
        const int touch = PosTheme::minimumTouch;
        const int middle = inner.top() + inner.height() / 2;
        const QRect minus(inner.left(), middle - touch / 2, touch, touch);
        const QRect plus(inner.right() + 1 - touch, middle - touch / 2, touch, touch);
        const int quantityLeft = minus.right() + 1 + kGap;
        const int quantitiesHeight =
            QFontMetrics(m_large).height() + QFontMetrics(m_caption).height();
        const int quantitiesTop = middle - quantitiesHeight / 2;
        const QRect chosen(quantityLeft, quantitiesTop, kQtyColumn, QFontMetrics(m_large).height());
        const QRect whole(quantityLeft, chosen.bottom() + 1, kQtyColumn,
                          QFontMetrics(m_caption).height());
        const int textsLeft = quantityLeft + kQtyColumn + kGap;
        const int textsWidth = std::max(0, plus.left() - kGap - textsLeft);
        const QRect texts(textsLeft, inner.top(), textsWidth, inner.height());
        return {card, visual(minus), visual(plus), visual(chosen), visual(whole), visual(texts)};
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return {view()->itemWidth(), cardHeight(index, view()->columnWidth()) + kCardGap};
    }

    int partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
               const QPoint& point) const override {
        if (RecordDelegate::partAt(option, index, point) == RecordListView::kNoPart) {
            return RecordListView::kNoPart;
        }
        const Parts at = parts(option.rect, index, option.direction);
        return at.minus.contains(point)  ? kMinusPart
               : at.plus.contains(point) ? kPlusPart
                                         : RecordListView::kRowPart;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        using C = PosTheme::Colour;
        const Qt::LayoutDirection direction = option.direction;
        const Parts at = parts(option.rect, index, direction);
        const bool highlighted = index.data(RecordListModel::ChosenRole).toBool();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPen pen(colour(highlighted ? C::chosenOutline : C::outline), highlighted ? 2 : 1);
        painter->setPen(pen);
        painter->setBrush(colour(highlighted ? C::chosenSurface : C::surface));
        const qreal inset = pen.widthF() / 2;
        painter->drawRoundedRect(QRectF(at.card).adjusted(inset, inset, -inset, -inset), kRadius,
                                 kRadius);
        paintStep(*painter, at.minus, false, isPressed(index, kMinusPart));
        paintStep(*painter, at.plus, true, isPressed(index, kPlusPart));

        painter->setFont(m_large);
        painter->setPen(colour(C::onSurface));
        TextRun::draw(*painter, at.chosen, Qt::AlignCenter,
                      index.data(PartialCloseLines::ChosenQuantityRole).toString());
        painter->setFont(m_caption);
        painter->setPen(colour(C::mutedText));
        TextRun::draw(*painter, at.whole, Qt::AlignCenter,
                      index.data(PartialCloseLines::LineQuantityRole).toString());

        // The texts share the card's height as a column of labels would: each
        // block its own height and an even part of what is left, its lines in
        // the middle of that.
        const Blocks shown = blocks(index, at.texts.width());
        const int spare = std::max(0, at.texts.height() - height(shown));
        const int blockCount = shown.flavours.isEmpty() ? 2 : 3;
        int top = at.texts.top();
        const auto block = [&](const QStringList& lines, const QFont& font, C role) {
            const int share = spare / blockCount;
            top += share / 2;
            for (const QString& text : lines) {
                const QRect logical(at.texts.left(), top, at.texts.width(),
                                    QFontMetrics(font).lineSpacing());
                drawLine(*painter, logical, text, font, colour(role), Qt::AlignLeft, direction);
                top += QFontMetrics(font).lineSpacing();
            }
            top += share - share / 2 + kLineGap;
        };
        block(shown.description, m_description, C::onSurface);
        block({index.data(RecordListModel::DetailRole).toString()}, m_caption, C::secondaryText);
        if (!shown.flavours.isEmpty()) {
            block(shown.flavours, m_flavours, C::onSurface);
        }
        painter->restore();
    }

  protected:
    int spacing() const override { return kCardGap; }

  private:
    static constexpr int kPadLeft = 10;
    static constexpr int kPadRight = 14;
    static constexpr int kPadY = 10;
    static constexpr int kGap = 10;
    static constexpr int kLineGap = 2;
    static constexpr int kTextLines = 2;

    struct Blocks {
        QStringList description;
        QStringList flavours;
    };

    Blocks blocks(const QModelIndex& index, int width) const {
        Blocks out{wrappedLines(index.data(RecordListModel::TitleRole).toString(), m_description,
                                width, kTextLines),
                   wrappedLines(index.data(PartialCloseLines::FlavoursRole).toString(), m_flavours,
                                width, kTextLines)};
        if (out.description.isEmpty()) {
            out.description.append(QString());
        }
        return out;
    }

    int height(const Blocks& shown) const {
        int out = int(shown.description.size()) * QFontMetrics(m_description).lineSpacing() +
                  kLineGap + QFontMetrics(m_caption).lineSpacing();
        if (!shown.flavours.isEmpty()) {
            out += kLineGap + int(shown.flavours.size()) * QFontMetrics(m_flavours).lineSpacing();
        }
        return out;
    }

    int cardHeight(const QModelIndex& index, int columnWidth) const {
        const int textsWidth =
            columnWidth - kPadLeft - kPadRight - 2 * PosTheme::minimumTouch - kQtyColumn - 3 * kGap;
        const int quantities = QFontMetrics(m_large).height() + QFontMetrics(m_caption).height();
        return std::max({PosTheme::minimumTouch, quantities, height(blocks(index, textsWidth))}) +
               2 * kPadY;
    }

    // A round face with a minus or a plus, in the middle of its touch target.
    static void paintStep(QPainter& painter, const QRect& target, bool plus, bool pressed) {
        using C = PosTheme::Colour;
        const QRectF face(
            QPointF(target.center()) - QPointF(kQtyFace, kQtyFace) / 2 + QPointF(0.5, 0.5),
            QSizeF(kQtyFace, kQtyFace));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour(pressed ? C::primary : C::primaryContainer));
        painter.drawEllipse(face);
        QPen pen(colour(pressed ? C::onPrimary : C::primary), 2.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QPointF centre = face.center();
        constexpr qreal arm = 7;
        painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
        if (plus) {
            painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
        }
    }

    QFont m_large;
    QFont m_caption;
    QFont m_description;
    QFont m_flavours;
};

}  // namespace partial_close_view

using namespace partial_close_view;

PosPartialCloseScreen::PosPartialCloseScreen(const QString& reference, const QList<LinhaPos>& lines,
                                             QWidget* parent)
    : TitleBarPage(kMaxWidth, parent), m_state(reference, lines) {
    setObjectName(QStringLiteral("partialCloseScreen"));
    showNotificationsOf(m_state);

    m_summary = new SummaryCard(this);
    setHeader(m_summary);

    // The lines scroll under the summary; only those in sight are drawn.
    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, kBodyTop, 0, 0);
    m_list = new RecordListView(body);
    m_list->setObjectName(QStringLiteral("partialLines"));
    m_list->setColumn(kMaxWidth, kSideMargin);
    // A card is as tall as its description and flavours.
    m_list->setUniformItemSizes(false);
    m_cards = new LineCardDelegate(m_list);
    m_list->setRecordDelegate(m_cards);
    m_lines = new PartialCloseLines(m_state, m_list);
    m_list->setModel(m_lines);
    connect(m_list, &RecordListView::tapped, this, [this](int row, int part) {
        if (part == LineCardDelegate::kMinusPart || part == LineCardDelegate::kPlusPart) {
            m_state.change(row, part == LineCardDelegate::kPlusPart ? +1 : -1);
        }
    });
    bodyLayout->addWidget(m_list, 1);
    setBody(body);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("partialBottomBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(PosTheme::styleSheet(QStringLiteral(
        "#partialBottomBar { background: @surface; border-top: 1px solid @outline; }")));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 10, 16, 10);
    m_continue = new QPushButton(bar);
    m_continue->setProperty("role", "primary");
    m_continue->setMinimumHeight(PosTheme::comfortableTouch);
    m_continue->setMaximumWidth(kMaxWidth);
    connect(m_continue, &QPushButton::clicked, this, [this] {
        if (m_state.canContinue()) {
            finish(QVariant::fromValue(m_state.selectedLines()));
        }
    });
    barLayout->addWidget(m_continue);
    setFooter(bar);

    connect(&m_state, &PosPartialCloseState::stepped, this, [this](const QList<int>& indices) {
        for (const int index : indices) {
            m_lines->refreshRows(index, index);
        }
        redrawSummary();
    });
    retranslate();
}

QRect PosPartialCloseScreen::stepRect(int index, int step) const {
    const QModelIndex line = m_lines->index(index, 0);
    const LineCardDelegate::Parts at =
        m_cards->parts(m_list->visualRect(line), line, m_list->layoutDirection());
    return step > 0 ? at.plus : at.minus;
}

void PosPartialCloseScreen::retranslate() {
    const PosText text = FrameLocale::text();
    setTitle(text.ui(QStringLiteral("partialIssue"),
                     {{QStringLiteral("reference"), m_state.reference()}}));
    m_summary->retranslate(text);
    m_continue->setText(text.ui(QStringLiteral("continuePayment")));
    m_lines->retranslate(text.ui(QStringLiteral("of")));
    redrawSummary();
}

void PosPartialCloseScreen::redrawSummary() {
    m_summary->selected->setValue(PosPartialCloseState::formatAmount(m_state.chosenTotal()));
    m_summary->remainsOpen->setValue(PosPartialCloseState::formatAmount(m_state.leftOpen()));
    m_summary->lines->setValue(QString::number(m_state.chosenLineCount()));
    m_continue->setEnabled(m_state.canContinue());
}
