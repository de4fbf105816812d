/*
 * Lays out the partial-close page: a summary card as header, the line cards as body and a continue
 * button as footer. A tap on a card's minus or plus asks the state for a step; the state answers
 * with the stepped signal, and only then are the named cards and the summary redrawn. The widgets
 * keep no quantities of their own: figures, totals and the button's enabled state are read back
 * from the state. Continue closes the page with the state's selected lines.
 */
#include "sales/pos_partial_close_screen.h"

#include "sales/partial_close_lines.h"

#include "ui/clamped_label.h"
#include "ui/frame_locale.h"
#include "ui/pos_theme.h"
#include "ui/record_card_delegate.h"
#include "ui/record_list_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace partial_close_view {

namespace {

// Shared by the page, the list's column and the continue button, so a change here keeps all three
// at the same maximum width.
constexpr int kMaxWidth = 760;
constexpr int kSideMargin = 16;
constexpr int kBodyTop = 16;
constexpr int kCardGap = 10;
// The step buttons' parts.
constexpr int kMinusPart = 1;
// The card's look, the tap handler and stepRect() all know the buttons by these numbers, so the
// two must differ. Taps that report another part change nothing.
constexpr int kPlusPart = 2;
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

// The application style sheet sizes every label: the font goes in a sheet of its own.
QLabel* label(const QString& text, const QFont& font, PosTheme::Colour role, QWidget* parent) {
    auto* out = new QLabel(text, parent);
    // By default QLabel guesses the format, and a text that looks like HTML would be rendered as
    // markup.
    out->setTextFormat(Qt::PlainText);
    out->setFont(font);
    // Weights are reduced to two: Medium (500) and above become 600, lighter ones 400. The font
    // needs a size in pixels, because pixelSize() is -1 for one sized in points.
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
        // Looping over the addresses of the three members creates and places them in one go. The
        // order in the braces is their order in the row, and the equal stretch shares out spare
        // width evenly.
        for (SummaryValue** value : {&selected, &remainsOpen, &lines}) {
            *value = new SummaryValue(this);
            row->addWidget(*value, 1);
        }
        layout->addLayout(row);
    }
    // Sets the heading and captions only; the values come from the page's redrawSummary().
    void retranslate(const PosText& text) {
        m_heading->setText(text.ui(QStringLiteral("selectPartialItems")));
        selected->setCaption(text.ui(QStringLiteral("selected")));
        remainsOpen->setCaption(text.ui(QStringLiteral("remainsOpen")));
        lines->setCaption(text.ui(QStringLiteral("lines")));
    }

    // Public because redrawSummary() writes the values straight into them. The card is their
    // parent and deletes them.
    SummaryValue* selected = nullptr;
    SummaryValue* remainsOpen = nullptr;
    SummaryValue* lines = nullptr;

  private:
    QLabel* m_heading;
};

namespace {

// One offered line as a card: the "−" and "+" at its ends, between them the
// chosen quantity (large) over "de" and the line's quantity, then the
// description (two lines at most), the reference and total, and the
// flavours (two lines at most). A chosen line is orange, the others white.
RecordCardDelegate::Look lineCard() {
    using Block = RecordCardDelegate::Block;
    using End = RecordCardDelegate::End;
    using C = PosTheme::Colour;
    using F = PosTheme::Font;
    RecordCardDelegate::Look look;
    look.frame = RecordCardDelegate::Look::Frame::outlined;
    look.spacing = kCardGap;
    look.padding = QMargins(10, 10, 14, 10);
    // The padding stays where it is in either direction, as a layout's margins do.
    look.mirroredPadding = false;
    look.arrangement = RecordCardDelegate::Look::Arrangement::spread;
    // Each block names the model role it draws. Title and detail come from
    // PartialCloseLines::shown(), the flavours from extra(), which trims them so that flavours
    // made of blanks count as empty for dropsWhenEmpty.
    look.texts = {
        Block{.role = RecordListModel::TitleRole,
              .style = {.font = F::section,
                        .pixels = PosTheme::fontSize(F::body),
                        .weight = QFont::Medium,
                        .colour = C::onSurface},
              .maxLines = 2},
        Block{.role = RecordListModel::DetailRole,
              .style = {.font = F::caption, .weight = QFont::Normal, .colour = C::secondaryText}},
        Block{.role = PartialCloseLines::FlavoursRole,
              .style = {.font = F::body, .weight = QFont::Normal, .colour = C::onSurface},
              .maxLines = 2,
              .dropsWhenEmpty = true},
    };
    // The second figure arrives as one string with the translated word already in front of the
    // quantity, so the look adds no text of its own.
    look.figures = {
        Block{.role = PartialCloseLines::ChosenQuantityRole,
              .style = {.font = F::title,
                        .pixels = 24,
                        .weight = QFont::DemiBold,
                        .colour = C::onSurface}},
        Block{.role = PartialCloseLines::LineQuantityRole,
              .style = {.font = F::caption, .weight = QFont::Normal, .colour = C::mutedText}},
    };
    look.figureWidth = kQtyColumn;
    look.ends = {
        End{.part = kMinusPart, .side = End::Side::leading, .face = End::Face::minus},
        End{.part = kPlusPart, .side = End::Side::trailing, .face = End::Face::plus},
    };
    return look;
}

}  // namespace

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
    m_cards = new RecordCardDelegate(lineCard(), m_list);
    m_list->setRecordDelegate(m_cards);
    // The model reads the page's own m_state by reference, so a step needs no copying into the
    // list, only a refresh of rows. The list is its parent and deletes it.
    m_lines = new PartialCloseLines(m_state, m_list);
    m_list->setModel(m_lines);
    // Nothing is redrawn here: the stepped signal handled below reports which rows changed, and
    // those can include more than the tapped one.
    connect(m_list, &RecordListView::tapped, this, [this](int row, int part) {
        if (part == kMinusPart || part == kPlusPart) {
            // Passes on only the direction; what a step amounts to for this line is left to the
            // state.
            m_state.change(row, part == kPlusPart ? +1 : -1);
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
        // The enabled state comes from the same test, but asking again at the click means the
        // result does not rely on the last redraw.
        if (m_state.canContinue()) {
            // The list travels inside a QVariant, so whoever reads the result must ask for exactly
            // this list type.
            finish(QVariant::fromValue(m_state.selectedLines()));
        }
    });
    barLayout->addWidget(m_continue);
    setFooter(bar);

    connect(&m_state, &PosPartialCloseState::stepped, this, [this](const QList<int>& indices) {
        // The rows need not be neighbours, so each is refreshed as a range of one: {0, 3} redraws
        // rows 0 and 3 and leaves 1 and 2 alone.
        for (const int index : indices) {
            m_lines->refreshRows(index, index);
        }
        redrawSummary();
    });
    // Fills the texts left empty while building, so it must follow the creation of the summary,
    // the model and the button. Through redrawSummary() it also sets the first totals and whether
    // the button is enabled.
    retranslate();
}

// Computes the place from the card's current rectangle, so the result moves as the list scrolls
// and should not be kept. A step above zero gives the plus button, anything else the minus. The
// layout direction goes along because the buttons are declared as leading and trailing, not left
// and right.
QRect PosPartialCloseScreen::stepRect(int index, int step) const {
    const QModelIndex line = m_lines->index(index, 0);
    const RecordCardDelegate::Parts at =
        m_cards->parts(m_list->visualRect(line), line, m_list->layoutDirection());
    return m_cards->endOf(at, step > 0 ? kPlusPart : kMinusPart);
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

// Brings the summary and the continue button in line with the state together, so the totals shown
// and the permission to continue cannot drift apart. It runs after each stepped signal and at the
// end of retranslate().
void PosPartialCloseScreen::redrawSummary() {
    m_summary->selected->setValue(PosPartialCloseState::formatAmount(m_state.chosenTotal()));
    m_summary->remainsOpen->setValue(PosPartialCloseState::formatAmount(m_state.leftOpen()));
    m_summary->lines->setValue(QString::number(m_state.chosenLineCount()));
    m_continue->setEnabled(m_state.canContinue());
}
