/*
 * Lays out the table page and turns typing, pad presses and tile taps into calls on m_state, which
 * holds the number, the tables and the error. State changes come back through the changed signal
 * to redraw, which copies the state into the widgets; the input handlers do not touch the widgets
 * themselves. Enter, the open button and a tapped tile meet in choose, which closes the page when
 * the state accepts the table. The constructor connects redraw before it starts the first load, so
 * the load's progress reaches the page.
 */
#include "sales/classic_terminal_selector_screen.h"

#include "sales/classic_table_tiles.h"

#include "ui/progress_ring.h"
#include "ui/record_delegate.h"
#include "ui/record_list_view.h"
#include "ui/text_run.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxBodyWidth = 980;
constexpr int kBodyMargin = 20;
constexpr int kColumnWidth = 280;
constexpr int kWideAbove = 600;
constexpr int kWideGap = 26;
constexpr int kNarrowGap = 24;
constexpr int kColumnSpacing = 12;
constexpr int kPadGap = 5;
constexpr qreal kPadAspect = 1.35;
// Three keys and two gaps fill the column exactly: (280 - 2 * 5) / 3 = 90.
constexpr int kKeyWidth = (kColumnWidth - 2 * kPadGap) / 3;
// 90 / 1.35 rounds to 67, and the theme's minimum touch size wins when it is larger. The style
// sheet gets the same value, so the two heights agree.
const int kKeyHeight = std::max(PosTheme::minimumTouch, int(std::lround(kKeyWidth / kPadAspect)));
constexpr int kTileMaxWidth = 110;
constexpr int kTileGap = 6;
constexpr qreal kTileAspect = 1.15;

// In reading order for a grid of three columns; the position in this list decides the cell. Each
// label is also the text handed to the state's press, so "C" and "⌫" must match the strings
// compared there.
const QStringList kPadLabels{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s,
                             u"7"_s, u"8"_s, u"9"_s, u"C"_s, u"0"_s, u"⌫"_s};

// The height goes into the text first, where %1 stands for both the minimum and the maximum, and
// the theme then receives the finished sheet with its @ names. The rules find their widgets by the
// key property and the object names set in the constructor, so a renamed one loses its style
// without an error.
QString keySheet() {
    return PosTheme::styleSheet(
        QStringLiteral(
            "QPushButton[key=\"pad\"] { min-height: %1px; max-height: %1px; padding: 0;"
            " border: 1px solid @outline; border-radius: 12px;"
            " color: @onSurface; font-size: 18px; font-weight: bold;"
            " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @keyTop, stop:1 "
            "@keyBottom); }"
            " QPushButton[key=\"pad\"]:pressed { background: @keyBottom; }"
            " QPushButton[key=\"confirm\"] { border: none; border-radius: 12px; color: @onPrimary;"
            " font-size: 18px; font-weight: bold; background: qlineargradient(x1:0, y1:0, x2:0,"
            " y2:1, stop:0 @confirmKeyTop, stop:1 @confirmKeyBottom); }"
            " QPushButton[key=\"confirm\"]:pressed { background: @confirmKeyBottom; }"
            " QPushButton[key=\"confirm\"]:disabled { color: @disabledText;"
            " background: @disabledSurface; }"
            " #positionField { background: @surface; border: 1px solid @control; border-radius: "
            "8px;"
            " padding: 6px; font-size: 32px; color: @onSurface; }"
            " #positionField:focus { border: 2px solid @primary; }"
            " #positionField:disabled { color: @disabledText; }"
            " #positionLabel { color: @secondaryText; font-size: @captionSize; }"
            " #selectorError { color: @error; font-size: @bodySize; }"
            " #noTables { color: @mutedText; font-size: @bodySize; }")
            .arg(kKeyHeight));
}

// One table: its padded number over its open amount, warm when the table has
// an open ticket, grey when it has none; outlined while the number field
// names it.
class TableTileDelegate : public RecordDelegate {
  public:
    using RecordDelegate::RecordDelegate;

    // Paints from the back to the front: ground, pressed shade, outline, then the two texts, so
    // the shade never dims the number or the amount.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        using C = PosTheme::Colour;
        const QRect tile = drawnRect(option.rect);
        const bool open = index.data(ClassicTableTiles::OpenRole).toBool();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // QRect::bottom() is top + height - 1, so the 1 added makes the gradient span the full
        // height.
        QLinearGradient ground(0, tile.top(), 0, tile.bottom() + 1);
        ground.setColorAt(0, PosTheme::colour(open ? C::openTableTop : C::freeTableTop));
        ground.setColorAt(1, PosTheme::colour(open ? C::openTableBottom : C::freeTableBottom));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        painter->fillPath(shape, ground);
        if (isPressed(index, RecordListView::kRowPart)) {
            painter->fillPath(shape, PosTheme::colour(C::scrim));
        }
        // The chosen colour wins over the focus ring when a tile has both, so the table named by
        // the field stays recognisable during keyboard use.
        const bool chosen = index.data(RecordListModel::ChosenRole).toBool();
        if (chosen || showsFocus(option)) {
            painter->setPen(QPen(PosTheme::colour(chosen ? C::primary : C::focusRing), kOutline));
            painter->setBrush(Qt::NoBrush);
            // The pen is centred on its path: moving the path in by half of the 3 pixels keeps the
            // whole stroke inside the tile.
            const qreal inset = kOutline / 2.0;
            painter->drawRoundedRect(QRectF(tile).adjusted(inset, inset, -inset, -inset), kRadius,
                                     kRadius);
        }
        const QString amount = index.data(RecordListModel::DetailRole).toString();
        QFont numberFont = PosTheme::font(PosTheme::Font::body);
        numberFont.setPixelSize(19);
        numberFont.setBold(true);
        const QFontMetrics numberMetrics(numberFont);
        QFont amountFont = numberFont;
        amountFont.setPixelSize(12);
        // The amount line shrinks until it fits the tile.
        const int room = tile.width() - 8;
        // Steps down from 12 one pixel at a time and stops at 7 even if the text is still too
        // wide, so the loop ends for an amount of any length.
        while (amountFont.pixelSize() > 7 &&
               QFontMetrics(amountFont).horizontalAdvance(amount) > room) {
            amountFont.setPixelSize(amountFont.pixelSize() - 1);
        }
        const QFontMetrics amountMetrics(amountFont);
        // Centres the two lines as one block. In a tile 95 high with lines of 23 and 15, the block
        // starts (95 - 38) / 2 = 28 below the top edge.
        const int top =
            tile.top() + (tile.height() - numberMetrics.height() - amountMetrics.height()) / 2;
        painter->setPen(PosTheme::colour(C::onTable));
        painter->setFont(numberFont);
        TextRun::draw(*painter, QRect(tile.left(), top, tile.width(), numberMetrics.height()),
                      Qt::AlignCenter, index.data(RecordListModel::TitleRole).toString());
        painter->setFont(amountFont);
        TextRun::draw(
            *painter,
            QRect(tile.left(), top + numberMetrics.height(), tile.width(), amountMetrics.height()),
            Qt::AlignCenter, amount);
        // Pairs with the save above; without it the pen, font and antialiasing would carry over to
        // whatever the view paints next.
        painter->restore();
    }

  private:
    static constexpr int kRadius = 12;
    static constexpr int kOutline = 3;
};

// The entry column beside the tables on a wide page, above them on a narrow one.
class SelectorBody : public QWidget {
  public:
    // Adding both widgets to the layout makes this body their parent, so it deletes them. The
    // column keeps its own width and the tables take the remaining space.
    SelectorBody(QWidget* column, QWidget* tables, QWidget* parent)
        : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->addWidget(column, 0, Qt::AlignTop | Qt::AlignHCenter);
        m_layout->addWidget(tables, 1);
        // Gives the layout a direction and spacing before the first resize event brings the real
        // width.
        arrange(kMaxBodyWidth);
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        arrange(event->size().width());
    }

  private:
    // The limit itself counts as narrow: a width of 600 stacks the parts with a gap of 24, and 601
    // puts them side by side with a gap of 26.
    void arrange(int width) {
        const bool wide = width > kWideAbove;
        m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_layout->setSpacing(wide ? kWideGap : kNarrowGap);
    }

    QBoxLayout* m_layout;
};

}  // namespace

ClassicTerminalSelectorScreen::ClassicTerminalSelectorScreen(
    GlobalData session, PosTerminal kind, QString initialPosition,
    std::shared_ptr<const SoapTransport> transport, QWidget* parent)
    : TitleBarPage(kMaxBodyWidth, parent),
      m_state(std::move(session), kind, std::move(initialPosition), std::move(transport)) {
    setObjectName(QStringLiteral("terminalSelector"));
    setContentMargin(kBodyMargin);
    setTitle(m_state.title());
    setStyleSheet(keySheet());
    m_refresh = addBarAction(PosIcon::Kind::Refresh, QStringLiteral("Atualizar mesas"));
    // The button and the first load share the same call; a press during a load ends at once,
    // because loadTables gives up when it cannot take the busy scope.
    connect(m_refresh, &QToolButton::clicked, this,
            [this] { runAction(m_state, [this] { return m_state.loadTables(); }); });

    auto* column = new QWidget;
    column->setFixedWidth(kColumnWidth);
    auto* entry = new QVBoxLayout(column);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(kColumnSpacing);

    auto* fieldBox = new QVBoxLayout;
    fieldBox->setSpacing(4);
    auto* label = new QLabel(QStringLiteral("Mesa"));
    label->setObjectName(QStringLiteral("positionLabel"));
    m_number = new QLineEdit(m_state.number());
    m_number->setObjectName(QStringLiteral("positionField"));
    m_number->setAccessibleName(QStringLiteral("terminal-position"));
    m_number->setProperty("identifier", QStringLiteral("terminal-position"));
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setMaxLength(ClassicTerminalSelectorState::kMaximumDigits);
    // The 10 in the pattern repeats kMaximumDigits, so change both together. The empty text is
    // valid too, which lets Enter reach choose on an empty field and show the error there.
    m_number->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,10}"_s), m_number));
    m_number->setInputMethodHints(Qt::ImhDigitsOnly);
    m_number->setMinimumHeight(PosTheme::tallTouch);
    // textEdited fires for the user's edits and not for setText, so the text written by redraw
    // does not come back here as typing.
    connect(m_number, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.numberChanged(text); });
    connect(m_number, &QLineEdit::returnPressed, this, [this] { choose(std::nullopt); });
    fieldBox->addWidget(label);
    fieldBox->addWidget(m_number);
    entry->addLayout(fieldBox);

    auto* padKeys = new QWidget;
    // 1-2-3 from the left in every direction, as on phones and payment terminals.
    padKeys->setLayoutDirection(Qt::LeftToRight);
    auto* pad = new QGridLayout(padKeys);
    pad->setContentsMargins(0, 0, 0, 0);
    pad->setSpacing(kPadGap);
    for (qsizetype i = 0; i < kPadLabels.size(); ++i) {
        const QString key = kPadLabels.at(i);
        auto* button = new QPushButton(key);
        button->setProperty("key", u"pad"_s);
        button->setFixedSize(kKeyWidth, kKeyHeight);
        // Keeps the keyboard focus in the number field while the pad is used.
        button->setFocusPolicy(Qt::NoFocus);
        // The symbol alone says little to a screen reader, so this key gets a spoken name.
        if (key == u"⌫") {
            button->setAccessibleName(QStringLiteral("Apagar"));
        }
        connect(button, &QPushButton::clicked, this, [this, key] { m_state.press(key); });
        // Index 9, the "C", lands in row 3, column 0, and index 11, the "⌫", in row 3, column 2.
        pad->addWidget(button, int(i / 3), int(i % 3));
    }
    entry->addWidget(padKeys);

    m_open = new QPushButton(QStringLiteral("Abrir"));
    m_open->setProperty("key", u"confirm"_s);
    m_open->setFixedHeight(PosTheme::largeTouch);
    connect(m_open, &QPushButton::clicked, this, [this] { choose(std::nullopt); });
    entry->addWidget(m_open);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("selectorError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    entry->addWidget(m_error);

    auto* tables = new QWidget;
    auto* area = new QVBoxLayout(tables);
    area->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ProgressRing(40, PosTheme::colour(PosTheme::Colour::primary));
    area->addWidget(m_spinner, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The grid grows with the page and does not scroll: the page does.
    m_tiles = new RecordListView;
    m_tiles->setObjectName(QStringLiteral("tableTiles"));
    m_tiles->setTiles(kTileMaxWidth, kTileGap, kTileAspect);
    m_tiles->setFitsRows(true);
    m_tiles->setRecordDelegate(new TableTileDelegate(m_tiles));
    m_model = new ClassicTableTiles(m_tiles);
    m_tiles->setModel(m_model);
    // The row is looked up in the model at the time of the tap, so the table comes from the list
    // now shown. It then passes the same check as a typed number.
    connect(m_tiles, &RecordListView::tapped, this,
            [this](int row) { choose(m_model->table(row)); });
    area->addWidget(m_tiles);
    m_empty = new QLabel(QStringLiteral("Sem mesas disponíveis."));
    m_empty->setObjectName(QStringLiteral("noTables"));
    m_empty->setAlignment(Qt::AlignCenter);
    area->addWidget(m_empty);
    area->addStretch();

    contentLayout()->addWidget(new SelectorBody(column, tables, this));
    contentLayout()->addStretch();

    // Connected before the load starts; the direct redraw below fills the widgets once from the
    // initial state, including the number the page was opened with.
    connect(&m_state, &ScreenState::changed, this, &ClassicTerminalSelectorScreen::redraw);
    showNotificationsOf(m_state);
    redraw();
    runAction(m_state, [this] { return m_state.loadTables(); });
}

// With no table given, the state takes the typed number. A refusal keeps the page open; for an
// unknown table the state has then set its error, which redraw shows.
void ClassicTerminalSelectorScreen::choose(const std::optional<QString>& table) {
    if (const std::optional<QString> chosen = m_state.select(table)) {
        finish(*chosen);
    }
}

// Safe to repeat at any time, since it derives what it shows from the state and keeps nothing of
// its own.
void ClassicTerminalSelectorScreen::redraw() {
    const bool loading = m_state.loading();
    m_refresh->setEnabled(!loading);
    m_number->setEnabled(!loading);
    m_open->setEnabled(!loading);
    // setText moves the cursor to the end, so it is skipped when the field already holds the
    // number. Otherwise a digit typed in the middle would throw the cursor out of place.
    if (m_number->text() != m_state.number()) {
        m_number->setText(m_state.number());
    }
    m_error->setVisible(m_state.error().has_value());
    m_error->setText(m_state.error().value_or(QString()));

    // Exactly one of the spinner, the empty notice and the tiles is visible. After a failed
    // refresh the earlier tables come back, because the state replaces them only once both reads
    // have ended.
    m_spinner->setVisible(loading);
    m_empty->setVisible(!loading && m_state.tables().isEmpty());
    m_tiles->setVisible(!loading && !m_state.tables().isEmpty());
    m_model->setTables(m_state.tables(), m_state.statuses());
    // Must follow setTables, as the row is searched in the new list. Typing "07" gives table "7"
    // and its row; a number that names no table gives -1, which leaves no tile chosen.
    m_model->setChosenRow(m_model->rowOf(m_state.typedTable()));
}
