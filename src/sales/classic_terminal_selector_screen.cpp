#include "sales/classic_terminal_selector_screen.h"

#include "ui/progress_ring.h"

#include <QAbstractButton>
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
constexpr int kKeyWidth = (kColumnWidth - 2 * kPadGap) / 3;
const int kKeyHeight = std::max(PosTheme::minimumTouch, int(std::lround(kKeyWidth / kPadAspect)));
constexpr int kTileMaxWidth = 110;
constexpr int kTileGap = 6;
constexpr qreal kTileAspect = 1.15;

const QStringList kPadLabels{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s,
                             u"7"_s, u"8"_s, u"9"_s, u"C"_s, u"0"_s, u"⌫"_s};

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
// an open ticket, grey when it has none.
class TableTile : public QAbstractButton {
  public:
    TableTile(const QString& table, const std::optional<ClassicTableStatus>& status,
              QWidget* parent)
        : QAbstractButton(parent),
          m_number(ClassicTerminalSelectorState::tileNumber(table)),
          m_amount(ClassicTerminalSelectorState::tileAmount(status)),
          m_open(status.has_value()) {
        setObjectName(QStringLiteral("tableTile"));
        setProperty("table", table);
        setAccessibleName(ClassicTerminalSelectorState::tileAnnouncement(table, status));
        setCursor(Qt::PointingHandCursor);
    }

    bool open() const { return m_open; }
    const QString& amount() const { return m_amount; }

  protected:
    void paintEvent(QPaintEvent*) override {
        using C = PosTheme::Colour;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient ground(0, 0, 0, height());
        ground.setColorAt(0, PosTheme::colour(m_open ? C::openTableTop : C::freeTableTop));
        ground.setColorAt(1, PosTheme::colour(m_open ? C::openTableBottom : C::freeTableBottom));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(shape, ground);
        if (isDown()) {
            painter.fillPath(shape, PosTheme::colour(C::scrim));
        }
        painter.setPen(PosTheme::colour(C::onTable));
        QFont number = PosTheme::font(PosTheme::Font::body);
        number.setPixelSize(19);
        number.setBold(true);
        const QFontMetrics numberMetrics(number);
        QFont amount = number;
        amount.setPixelSize(12);
        // The amount line shrinks until it fits the tile.
        const int room = width() - 8;
        while (amount.pixelSize() > 7 && QFontMetrics(amount).horizontalAdvance(m_amount) > room) {
            amount.setPixelSize(amount.pixelSize() - 1);
        }
        const QFontMetrics amountMetrics(amount);
        const int total = numberMetrics.height() + amountMetrics.height();
        const int top = (height() - total) / 2;
        painter.setFont(number);
        painter.drawText(QRect(0, top, width(), numberMetrics.height()), Qt::AlignCenter, m_number);
        painter.setFont(amount);
        painter.drawText(QRect(0, top + numberMetrics.height(), width(), amountMetrics.height()),
                         Qt::AlignCenter, m_amount);
    }

  private:
    QString m_number;
    QString m_amount;
    bool m_open;
};

// The tiles in as many columns of at most kTileMaxWidth as fit, growing with
// the page; the grid itself does not scroll.
class TileGrid : public QWidget {
  public:
    using QWidget::QWidget;

    void setTiles(QList<TableTile*> tiles) {
        qDeleteAll(m_tiles);
        m_tiles = std::move(tiles);
        for (TableTile* tile : m_tiles) {
            tile->setParent(this);
            tile->show();
        }
        placeTiles();
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const Shape shape = shapeFor(width);
        const qsizetype rows = (m_tiles.size() + shape.columns - 1) / shape.columns;
        return rows == 0 ? 0 : int(rows * shape.tile.height() + (rows - 1) * kTileGap);
    }
    QSize sizeHint() const override {
        return {kTileMaxWidth * 4, heightForWidth(kTileMaxWidth * 4)};
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        placeTiles();
    }

  private:
    struct Shape {
        int columns;
        QSize tile;
    };

    static Shape shapeFor(int width) {
        const int columns =
            std::max(1, int(std::ceil(double(width + kTileGap) / (kTileMaxWidth + kTileGap))));
        const int tileWidth = std::max(1, (width - (columns - 1) * kTileGap) / columns);
        return {columns, QSize(tileWidth, int(std::lround(tileWidth / kTileAspect)))};
    }

    void placeTiles() {
        const Shape shape = shapeFor(width());
        for (qsizetype i = 0; i < m_tiles.size(); ++i) {
            const int column = int(i % shape.columns);
            const int row = int(i / shape.columns);
            m_tiles[i]->setGeometry(column * (shape.tile.width() + kTileGap),
                                    row * (shape.tile.height() + kTileGap), shape.tile.width(),
                                    shape.tile.height());
        }
    }

    QList<TableTile*> m_tiles;
};

// The entry column beside the tables on a wide page, above them on a narrow one.
class SelectorBody : public QWidget {
  public:
    SelectorBody(QWidget* column, QWidget* tables, QWidget* parent)
        : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->addWidget(column, 0, Qt::AlignTop | Qt::AlignHCenter);
        m_layout->addWidget(tables, 1);
        arrange(kMaxBodyWidth);
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        arrange(event->size().width());
    }

  private:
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
    m_number->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,10}"_s), m_number));
    m_number->setInputMethodHints(Qt::ImhDigitsOnly);
    m_number->setMinimumHeight(PosTheme::tallTouch);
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
        button->setFocusPolicy(Qt::NoFocus);
        if (key == u"⌫") {
            button->setAccessibleName(QStringLiteral("Apagar"));
        }
        connect(button, &QPushButton::clicked, this, [this, key] { m_state.press(key); });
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
    m_tiles = new TileGrid;
    area->addWidget(m_tiles);
    m_empty = new QLabel(QStringLiteral("Sem mesas disponíveis."));
    m_empty->setObjectName(QStringLiteral("noTables"));
    m_empty->setAlignment(Qt::AlignCenter);
    area->addWidget(m_empty);
    area->addStretch();

    contentLayout()->addWidget(new SelectorBody(column, tables, this));
    contentLayout()->addStretch();

    connect(&m_state, &ScreenState::changed, this, &ClassicTerminalSelectorScreen::redraw);
    showNotificationsOf(m_state);
    redraw();
    runAction(m_state, [this] { return m_state.loadTables(); });
}

void ClassicTerminalSelectorScreen::choose(const std::optional<QString>& table) {
    if (const std::optional<QString> chosen = m_state.select(table)) {
        finish(*chosen);
    }
}

void ClassicTerminalSelectorScreen::redraw() {
    const bool loading = m_state.loading();
    m_refresh->setEnabled(!loading);
    m_number->setEnabled(!loading);
    m_open->setEnabled(!loading);
    if (m_number->text() != m_state.number()) {
        m_number->setText(m_state.number());
    }
    m_error->setVisible(m_state.error().has_value());
    m_error->setText(m_state.error().value_or(QString()));

    m_spinner->setVisible(loading);
    m_empty->setVisible(!loading && m_state.tables().isEmpty());
    m_tiles->setVisible(!loading && !m_state.tables().isEmpty());
    QList<TableTile*> tiles;
    for (const QString& table : m_state.tables()) {
        const auto found = m_state.statuses().constFind(table);
        auto* tile = new TableTile(
            table, found == m_state.statuses().cend() ? std::nullopt : std::optional(found.value()),
            nullptr);
        connect(tile, &QAbstractButton::clicked, this, [this, table] { choose(table); });
        tiles.append(tile);
    }
    static_cast<TileGrid*>(m_tiles)->setTiles(std::move(tiles));
}
