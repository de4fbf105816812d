#include "sales/pos_partial_close_screen.h"

#include "ui/clamped_label.h"
#include "ui/frame_locale.h"
#include "ui/pos_theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace partial_close_view {

namespace {

constexpr int kMaxWidth = 760;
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

// A round icon button with a minus or a plus.
class QtyButton : public QAbstractButton {
  public:
    QtyButton(int step, QWidget* parent) : QAbstractButton(parent), m_step(step) {
        setFixedSize(PosTheme::minimumTouch, PosTheme::minimumTouch);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(step > 0 ? QStringLiteral("+") : QStringLiteral("−"));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF face(QPointF(width() - kQtyFace, height() - kQtyFace) / 2,
                          QSizeF(kQtyFace, kQtyFace));
        painter.setPen(Qt::NoPen);
        painter.setBrush(
            colour(isDown() ? PosTheme::Colour::primary : PosTheme::Colour::primaryContainer));
        painter.drawEllipse(face);
        QPen pen(colour(isDown() ? PosTheme::Colour::onPrimary : PosTheme::Colour::primary), 2.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QPointF centre = face.center();
        constexpr qreal arm = 7;
        painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
        if (m_step > 0) {
            painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
        }
    }

  private:
    int m_step;
};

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

// One offered line: its chosen quantity between the two step buttons.
class LineSelectorCard : public QWidget {
  public:
    LineSelectorCard(const LinhaPos& line, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("partialLine"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 10, 14, 10);
        layout->setSpacing(10);
        minus = new QtyButton(-1, this);
        plus = new QtyButton(+1, this);

        auto* quantities = new QWidget(this);
        quantities->setFixedWidth(kQtyColumn);
        auto* column = new QVBoxLayout(quantities);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        const QFont large = sized(PosTheme::Font::title, 24);
        m_chosen = label({}, large, PosTheme::Colour::onSurface, quantities);
        m_chosen->setObjectName(QStringLiteral("chosenQuantity"));
        m_chosen->setAlignment(Qt::AlignCenter);
        m_chosen->setFixedSize(kQtyColumn, QFontMetrics(large).height());
        m_of = label({}, PosTheme::font(PosTheme::Font::caption), PosTheme::Colour::mutedText,
                     quantities);
        m_of->setObjectName(QStringLiteral("lineQuantity"));
        m_of->setAlignment(Qt::AlignCenter);
        column->addWidget(m_chosen);
        column->addWidget(m_of);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* description = new ClampedLabel(2, this);
        description->setObjectName(QStringLiteral("lineDescription"));
        description->setFont(PosTheme::font(PosTheme::Font::section));
        description->setFullText(line.descricao);
        texts->addWidget(description);
        texts->addWidget(label(line.referencia + QStringLiteral(" • ") + line.valorLinhaTotal,
                               PosTheme::font(PosTheme::Font::caption),
                               PosTheme::Colour::secondaryText, this));
        if (!line.flavours.trimmed().isEmpty()) {
            auto* flavours = new ClampedLabel(2, this);
            flavours->setFont(PosTheme::font(PosTheme::Font::caption));
            flavours->setFullText(line.flavours);
            texts->addWidget(flavours);
        }

        layout->addWidget(minus, 0, Qt::AlignVCenter);
        layout->addWidget(quantities, 0, Qt::AlignVCenter);
        layout->addLayout(texts, 1);
        layout->addWidget(plus, 0, Qt::AlignVCenter);
    }

    void retranslate(const QString& of) { m_ofWord = of; }

    void showQuantities(double chosen, double whole) {
        m_chosen->setText(PosPartialCloseState::formatQuantity(chosen));
        m_of->setText(m_ofWord + u' ' + PosPartialCloseState::formatQuantity(whole));
        const bool highlighted = chosen > 0;
        if (highlighted != property("highlighted").toBool()) {
            setProperty("highlighted", highlighted);
            update();
        }
    }

    QtyButton* minus;
    QtyButton* plus;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool highlighted = property("highlighted").toBool();
        QPen pen(colour(highlighted ? PosTheme::Colour::chosenOutline : PosTheme::Colour::outline),
                 highlighted ? 2 : 1);
        painter.setPen(pen);
        painter.setBrush(
            colour(highlighted ? PosTheme::Colour::chosenSurface : PosTheme::Colour::surface));
        const qreal inset = pen.widthF() / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius,
                                kRadius);
    }

  private:
    QLabel* m_chosen;
    QLabel* m_of;
    QString m_ofWord;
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

    QVBoxLayout* list = contentLayout();
    list->setSpacing(kCardGap);
    for (int i = 0; i < m_state.lines().size(); ++i) {
        auto* card = new LineSelectorCard(m_state.lines().at(i), this);
        connect(card->minus, &QAbstractButton::clicked, this, [this, i] { m_state.change(i, -1); });
        connect(card->plus, &QAbstractButton::clicked, this, [this, i] { m_state.change(i, +1); });
        list->addWidget(card);
        m_cards.append(card);
    }
    list->addStretch();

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
        redrawLines(indices);
        redrawSummary();
    });
    retranslate();
}

QAbstractButton* PosPartialCloseScreen::stepButton(int index, int step) const {
    LineSelectorCard* card = m_cards.value(index);
    if (!card) {
        return nullptr;
    }
    return step > 0 ? static_cast<QAbstractButton*>(card->plus) : card->minus;
}

void PosPartialCloseScreen::retranslate() {
    const PosText text = FrameLocale::text();
    setTitle(text.ui(QStringLiteral("partialIssue"),
                     {{QStringLiteral("reference"), m_state.reference()}}));
    m_summary->retranslate(text);
    m_continue->setText(text.ui(QStringLiteral("continuePayment")));
    const QString of = text.ui(QStringLiteral("of"));
    QList<int> all;
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards.at(i)->retranslate(of);
        all.append(i);
    }
    redrawLines(all);
    redrawSummary();
}

void PosPartialCloseScreen::redrawLines(const QList<int>& indices) {
    for (int i : indices) {
        m_cards.at(i)->showQuantities(m_state.chosenQuantity(i), m_state.lineQuantity(i));
    }
}

void PosPartialCloseScreen::redrawSummary() {
    m_summary->selected->setValue(PosPartialCloseState::formatAmount(m_state.chosenTotal()));
    m_summary->remainsOpen->setValue(PosPartialCloseState::formatAmount(m_state.leftOpen()));
    m_summary->lines->setValue(QString::number(m_state.chosenLineCount()));
    m_continue->setEnabled(m_state.canContinue());
}
