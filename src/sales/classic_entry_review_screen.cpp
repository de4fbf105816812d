/*
 * Builds a page that shows a registered entry: a header with brand, title and user, a scrolling
 * list of lines and one button. Everything is made in the constructor from its arguments, with
 * small helpers for labels, rows and rules, and nothing is updated afterwards. The button finishes
 * the page, which lets the ClassicEntryCommit coroutine waiting on the push go on.
 */
#include "sales/classic_entry_review_screen.h"

#include "sales/classic_brand_header.h"
#include "ui/classic_button.h"
#include "ui/classic_theme.h"
#include "ui/pos_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize kBrandArea{255, 70};
constexpr QSize kButton{240, 50};
constexpr int kMargin = 16;

// The brand as the sales screen's artwork shows it: the piece of the canvas
// picture that lies under the brand area there.
class ArtworkBrand : public QWidget {
  public:
    ArtworkBrand() : m_base(u":/assets/classic/pos_base.png"_s) {
        // Mouse events pass through to the widget beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(rect());
        // The picture is scaled to the full 970 by 600 canvas and shifted left 14 and up 4. With
        // the fixed size of 255 by 70, the widget shows the canvas from x 14 to 269 and y 4 to 74.
        painter.drawPixmap(QRect(-14, -4, 970, 600), m_base);
    }

  private:
    QPixmap m_base;
};

// Table "12" gives "Mesa 12 · Entrada registada", or "Comanda 12 · Entrada registada" in command
// mode.
QString titleFor(const QString& table, bool commandMode) {
    return (commandMode ? u"Comanda "_s : u"Mesa "_s) + table + u" · Entrada registada"_s;
}

QLabel* label(const QString& text, int pixels, bool bold, const QString& name) {
    auto* out = new QLabel(text);
    out->setObjectName(name);
    // Texts such as descriptions are data: with automatic detection, one that looks like markup
    // would be rendered as rich text.
    out->setTextFormat(Qt::PlainText);
    // The application's style sheet sets the labels' font: a sheet of the
    // label's own is what overrides it.
    out->setStyleSheet(u"QLabel { font-size: %1px; font-weight: %2; color: %3; }"_s.arg(
        QString::number(pixels), bold ? u"bold"_s : u"normal"_s, ClassicTheme::text().name()));
    return out;
}

QWidget* lineRow(const ClassicTicketLine& line) {
    auto* row = new QWidget;
    row->setObjectName(u"reviewLine"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kMargin, 10, kMargin, 10);
    layout->setSpacing(kMargin);
    QLabel* quantity = label(line.quantity, 18, true, u"reviewQuantity"_s);
    // Gives short quantities a common width, so the descriptions of the rows start at the same x;
    // a wider quantity shifts its own row.
    quantity->setMinimumWidth(48);
    quantity->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(quantity);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(line.description, 18, true, u"reviewDescription"_s));
    // No label is made for empty details, so the row stays one line high.
    if (!line.details.isEmpty()) {
        QLabel* details = label(line.details, 14, false, u"reviewDetails"_s);
        details->setWordWrap(true);
        texts->addWidget(details);
    }
    layout->addLayout(texts, 1);
    return row;
}

QFrame* divider() {
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    // The line is this fill: a QFrame without a shape draws nothing by itself, and the palette
    // colour would not show without it.
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, ClassicTheme::rule());
    rule->setPalette(palette);
    return rule;
}

}  // namespace

ClassicEntryReviewScreen::ClassicEntryReviewScreen(QString table, QString user, bool commandMode,
                                                   QList<ClassicTicketLine> lines,
                                                   ClassicBrand brand, QWidget* parent)
    : NavigatorPage(parent) {
    setObjectName(u"classicEntryReview"_s);
    // The page paints the one background; the list and its viewport are left unfilled further down
    // so that it shows through.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ClassicTheme::listRow());
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, kMargin);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, kMargin, 0);
    header->setSpacing(kMargin);
    // The two branches have different pointer types, so one is cast to give the expression the
    // common type QWidget*.
    QWidget* brandArea = brand == ClassicBrand::zarozi ? static_cast<QWidget*>(new ArtworkBrand)
                                                       : new ClassicBrandHeader(brand);
    brandArea->setObjectName(u"reviewBrand"_s);
    brandArea->setFixedSize(kBrandArea);
    header->addWidget(brandArea);
    QLabel* title = label(titleFor(table, commandMode), 22, true, u"reviewTitle"_s);
    // The stretch hands the spare width to the title, which pushes the user's name to the right
    // edge.
    header->addWidget(title, 1);
    QLabel* who = label(user, 16, false, u"reviewUser"_s);
    who->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(who);
    layout->addLayout(header);
    layout->addWidget(divider());

    auto* list = new QWidget;
    list->setObjectName(u"reviewLines"_s);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Rules go between rows: three lines get two, a single line none.
        if (i > 0) {
            rows->addWidget(divider());
        }
        rows->addWidget(lineRow(lines[i]));
    }
    // Takes the spare height, so a few rows stay together at the top instead of spreading over the
    // page.
    rows->addStretch(1);
    auto* scroll = new QScrollArea;
    // The list follows the viewport's width, which is what lets the details wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which switches this fill on.
    list->setAutoFillBackground(false);
    // With the stretch the list takes the free height, and the button stays at the bottom outside
    // the scrolled part.
    layout->addWidget(scroll, 1);

    auto* next = new ClassicButton(u"Nova entrada"_s, u"pos_botoes_cinza_peq.png"_s, 12);
    next->setObjectName(u"reviewNext"_s);
    next->setFixedSize(kButton);
    next->setOnTap([this] { finish(); });
    layout->addSpacing(kMargin);
    layout->addWidget(next, 0, Qt::AlignHCenter);
}
