/*
 * Lays out the payment page once and then keeps it in step with its ClassicPaymentState. build()
 * places every widget at fixed design coordinates and wires taps and typing to the state; the
 * state's changed() signal runs redraw(), which writes selections, amounts and part rows back to
 * the widgets. The widgets hold no payment data of their own that counts: the state decides. The
 * page ends through finish(), with a request when the state yields one and with no result from the
 * back button.
 */
#include "sales/classic_payment_screen.h"

#include "client/pos_money.h"
#include "sales/classic_brand_header.h"
#include "ui/classic_button.h"
#include "ui/classic_canvas.h"
#include "ui/classic_field_frame.h"
#include "ui/classic_label.h"
#include "ui/classic_sprite.h"
#include "ui/classic_theme.h"
#include "ui/navigator.h"
#include "ui/text_run.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kGrey = QStringLiteral("pos_botoes_cinza_peq.png");
const QString kBlue = QStringLiteral("pos_botoes_azul_peq.png");
const QString kArrows = QStringLiteral("pos_setas.png");
constexpr int kArrowFrames = 4;
constexpr int kArrowUp = 2;
constexpr int kArrowDown = 3;
constexpr qreal kRowHeight = 17;
// The list order is the layout, three keys to a row, and each text is also what is passed to the
// state's press().
const QStringList kAmountKeys{"1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", ","};

// A plain QWidget paints no background of its own, so the line shows through the palette and
// auto-fill. Its thickness comes from the rectangle it is placed in.
QWidget* rule() {
    auto* line = new QWidget;
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, ClassicTheme::rule());
    line->setPalette(palette);
    return line;
}

// A blank white box that opens what it stands for.
class TapBox : public QAbstractButton {
  public:
    // The box shows no text, so the accessible name is what tells assistive tools its purpose.
    // Without focus, a tap does not take the cursor out of a text field.
    explicit TapBox(const QString& name) {
        setAccessibleName(name);
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintClassicFieldFrame(painter, rect(), DesignSurface::scaleFor(this));
    }
};

// An arrow of the sprite sheet, drawn and nothing more.
class ArrowIcon : public QWidget {
  public:
    explicit ArrowIcon(int frame) : m_frame(frame) {
        // Lets taps through to whatever lies beneath the icon.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        const ClassicSprite sprite = ClassicSprite::named(kArrows);
        // The arrow is kept square and centred: in a box of 34 by 32 pixels the side is 32 and the
        // left margin is 1.
        const int side = std::min(width(), height());
        QPainter painter(this);
        painter.drawPixmap(
            (width() - side) / 2, (height() - side) / 2,
            sprite.frame(m_frame, kArrowFrames, QSize(side, side), devicePixelRatioF()));
    }

  private:
    int m_frame;
};

// One row of the parts list: type code, method and amount; a tap removes it.
class PartRow : public QAbstractButton {
  public:
    PartRow() { setFocusPolicy(Qt::NoFocus); }

    // Copies the texts it needs, so the pointer is used only during the call. Null hides the row,
    // and a hidden row cannot be tapped. The amount is parsed and formatted again so that it looks
    // like the other amounts on the screen.
    void showPart(const PosInvoicePaymentPart* part) {
        m_shown = part != nullptr;
        if (part) {
            m_code = part->typeCode;
            m_label = part->methodLabel;
            m_amount =
                PosMoney::formatMoney(PosMoney::parseMoney(part->amount)) + QStringLiteral(" €");
            setAccessibleName(m_code + u' ' + m_label + u' ' + m_amount);
        }
        setVisible(m_shown);
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const qreal scale = DesignSurface::scaleFor(this);
        painter.fillRect(rect(),
                         isDown() ? ClassicTheme::listRowPressed() : ClassicTheme::listRow());
        painter.setPen(ClassicTheme::text());
        // The code takes a fixed column of 34 design units at the left and the label starts after
        // it, while the amount is aligned to the right edge of the whole box. Sizes are multiplied
        // by the surface's scale because the row paints itself.
        const QRectF box = QRectF(rect()).adjusted(2 * scale, 0, -2 * scale, 0);
        const qreal codeWidth = 34 * scale;
        const QFont bold = ClassicTheme::font(11 * scale, true);
        painter.setFont(bold);
        TextRun::draw(painter, QRectF(box.left(), box.top(), codeWidth, box.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, m_code);
        TextRun::draw(painter, box, Qt::AlignRight | Qt::AlignVCenter, m_amount);
        painter.setFont(ClassicTheme::font(11 * scale));
        TextRun::draw(painter, box.adjusted(codeWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      m_label);
    }

  private:
    bool m_shown = false;
    QString m_code;
    QString m_label;
    QString m_amount;
};

}  // namespace

// The order matters: build() creates the widgets that redraw() dereferences, so it runs before the
// signal is connected. The last redraw() fills the amounts and selections that build() leaves
// blank. The inputs are moved into the state and must be read from there afterwards.
ClassicPaymentScreen::ClassicPaymentScreen(ClassicPaymentInputs inputs, QWidget* parent)
    : NavigatorPage(parent), m_state(std::move(inputs)), m_canvas(new ClassicCanvas) {
    setObjectName(QStringLiteral("classicPaymentScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_canvas);
    showNotificationsOf(m_state);
    build();
    connect(&m_state, &ScreenState::changed, this, &ClassicPaymentScreen::redraw);
    redraw();
}

// Creates a button, places it on the canvas and returns it for callers that must reach it later,
// as redraw() does to show a selection. The place is in design coordinates.
ClassicButton* ClassicPaymentScreen::button(const QString& label, const QString& sprite,
                                            qreal fontSize, const QRectF& place,
                                            std::function<void()> onTap) {
    auto* out = new ClassicButton(label, sprite, fontSize);
    out->setOnTap(std::move(onTap));
    m_canvas->placeSelfDrawn(out, place);
    return out;
}

// Places a label with its font size given in design units. Callers keep the result only when
// redraw() has to change the text.
ClassicLabel* ClassicPaymentScreen::text(const QString& text, const QRectF& place, qreal pixels,
                                         bool bold, Qt::Alignment alignment) {
    auto* out = new ClassicLabel(text);
    out->setAlignment(alignment);
    out->setDesignFont(ClassicTheme::font(pixels, bold));
    m_canvas->placeSelfDrawn(out, place);
    return out;
}

// Builds a text field from two widgets in the same place: the drawn frame first, then a
// transparent line edit over it. The caption becomes both the accessible name and the object name,
// so changing it also changes how the field is looked up.
QLineEdit* ClassicPaymentScreen::field(const QString& caption, const QString& value,
                                       const QRectF& place) {
    auto* out = new QLineEdit(value);
    out->setAccessibleName(caption);
    out->setObjectName(caption);
    m_canvas->placeSelfDrawn(new ClassicFieldFrame, place);
    // A line edit is drawn by Qt, so it is given its font and style sheet here. Naming the focus
    // state as well keeps the look unchanged while the user types.
    m_canvas->place(
        out, place, ClassicTheme::font(ClassicTheme::kTextSize),
        QStringLiteral("QLineEdit, QLineEdit:focus { min-height: 0; background: transparent;"
                       " color: %1; border: none; padding: 0 4px; }")
            .arg(ClassicTheme::text().name()));
    return out;
}

// Does nothing while the page has no navigator.
void ClassicPaymentScreen::runPending(const QString& title) {
    if (Navigator* nav = navigator()) {
        runAction(m_state, [nav, title] { return ClassicPaymentState::pending(*nav, title); });
    }
}

// Called once, from the constructor. Widgets placed later lie over earlier ones, so a frame has to
// be placed before the text that belongs in it.
void ClassicPaymentScreen::build() {
    const ClassicPaymentInputs& in = m_state.inputs();
    constexpr qreal kLabel = ClassicTheme::kTextSize;

    m_canvas->placeSelfDrawn(new ClassicBrandHeader(in.brand), QRectF(10, 4, 255, 70));
    text(in.user, QRectF(14, 62, 250, 15), 11, false);
    addBackButton(button(QStringLiteral("Voltar"), kGrey, 15, QRectF(284, 20, 175, 45),
                         [this] { finish(); }));

    // Buttons are 75 wide at steps of 80, which leaves gaps of 5. redraw() matches these buttons
    // to documentChoices() by index, so the choices must keep their number and order while the
    // page lives. Each tap captures its own copy of the code because the list is local.
    const QList<ClassicPaymentState::Choice> documents = m_state.documentChoices();
    for (int i = 0; i < documents.size(); ++i) {
        const QString code = documents.at(i).code;
        m_documentButtons.append(button(documents.at(i).label, kGrey, 10,
                                        QRectF(480 + 80 * i, 14, 75, 25),
                                        [this, code] { m_state.selectDocumentType(code); }));
    }
    const QList<ClassicPaymentState::Choice> payments = ClassicPaymentState::paymentChoices();
    for (int i = 0; i < payments.size(); ++i) {
        const QString code = payments.at(i).code;
        // The preview is recognised by its label, not its code. It sits among the payment types
        // but calls selectPreview() in place of choosing a type, and redraw() uses the same test.
        const bool preview = payments.at(i).label == ClassicPaymentState::previewLabel();
        m_paymentButtons.append(button(payments.at(i).label, kGrey, 10,
                                       QRectF(480 + 80 * i, 44, 75, 25), [this, code, preview] {
                                           if (preview) {
                                               m_state.selectPreview();
                                           } else {
                                               m_state.selectPaymentType(code);
                                           }
                                       }));
    }
    // The choice of lines needs the navigator, so without one the tap does nothing. redraw() shows
    // the button selected for as long as the state holds partial lines.
    m_partial = button(QStringLiteral("Parcial"), kGrey, 15, QRectF(284, 94, 175, 45), [this] {
        if (Navigator* nav = navigator()) {
            runAction(m_state, [this, nav] { return m_state.selectPartial(*nav); });
        }
    });

    if (!in.hidePosition) {
        ClassicLabel* label = text(in.positionLabel, QRectF(14, 101, 65, 20), kLabel, true);
        label->setShrinkToFit(true);
        // The box is wider for a command: it runs from 81 to 161 there, and to 133 for a position.
        const qreal width = in.positionLabel == u"Comanda" ? 80 : 52;
        auto* box = new ClassicLabel(in.positionText);
        box->setObjectName(QStringLiteral("payment-position"));
        box->setAlignment(Qt::AlignCenter);
        box->setDesignFont(ClassicTheme::font(14, true));
        const QRectF place(81, 90, width, 25);
        m_canvas->placeSelfDrawn(new ClassicFieldFrame, place);
        m_canvas->placeSelfDrawn(box, place);
    }

    for (qreal y : {135, 181, 223, 294}) {
        m_canvas->placeSelfDrawn(rule(), QRectF(14, y, 250, 1));
    }
    text(QStringLiteral("Falta"), QRectF(14, 147, 250, 28), 16, true);
    // Shares its rectangle with the caption: "Falta" is aligned left and the amount right. It
    // stays empty until redraw(). The total below is made the same way.
    m_remaining = text({}, QRectF(14, 147, 250, 28), 18, true, Qt::AlignRight | Qt::AlignVCenter);
    text(QStringLiteral("TP  *               Valor"), QRectF(14, 194, 250, 20), 12, true);
    text(QStringLiteral("Descontos"), QRectF(14, 235, 250, 28), kLabel, false);
    text(QStringLiteral("Total"), QRectF(14, 260, 250, 28), 16, true);
    m_total = text({}, QRectF(14, 260, 250, 28), 18, true, Qt::AlignRight | Qt::AlignVCenter);
    // The rows lie over the labels below the heading, as the layout has them.
    for (int i = 0; i < ClassicPaymentState::kShownParts; ++i) {
        auto* row = new PartRow;
        // The row number is also the index of the part. redraw() shows a row only when a part with
        // that index exists, so a tap passes a valid index.
        connect(row, &QAbstractButton::clicked, this, [this, i] { m_state.removePart(i); });
        m_canvas->placeSelfDrawn(row, QRectF(14, 214 + kRowHeight * i, 250, kRowHeight));
        m_partRows.append(row);
    }

    text(QStringLiteral("Qtd."), QRectF(14, 307, 40, 22), 12, true);
    text(QStringLiteral("Descrição"), QRectF(56, 307, 130, 22), 12, true);
    text(QStringLiteral("%"), QRectF(186, 307, 30, 22), 12, true, Qt::AlignCenter);
    text(QStringLiteral("Val."), QRectF(216, 307, 48, 22), 12, true,
         Qt::AlignRight | Qt::AlignVCenter);
    m_canvas->placeSelfDrawn(new ArrowIcon(kArrowUp), QRectF(8, 528, 34, 32));
    m_canvas->placeSelfDrawn(new ArrowIcon(kArrowDown), QRectF(8, 565, 34, 32));

    m_canvas->placeSelfDrawn(rule(), QRectF(740, 90, 1, 321));
    const Qt::Alignment centred = Qt::AlignCenter;
    text(QStringLiteral("Nome"), QRectF(494, 91, 234, 20), kLabel, true, centred);
    QLineEdit* name = field(QStringLiteral("Nome"), m_state.name(), QRectF(494, 120, 175, 25));
    // The starting text is set before the connection is made, so it does not call the setter. From
    // then on each edit goes to the state, and redraw() never writes to the field, which keeps the
    // cursor where the user left it. Email and series work the same way.
    connect(name, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.setName(t); });
    text(QStringLiteral("Email"), QRectF(494, 151, 234, 20), kLabel, true, centred);
    QLineEdit* email = field(QStringLiteral("Email"), m_state.email(), QRectF(494, 180, 175, 25));
    // The hints shape the on-screen keyboard; they do not check that the text is an address.
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    connect(email, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_state.setEmail(t); });
    text(QStringLiteral("Detalhes do documento"), QRectF(494, 211, 234, 20), kLabel, true, centred);
    text(QStringLiteral("Vendedor"), QRectF(494, 243, 65, 20), 12, false);
    text(in.sellerText, QRectF(559, 238, 95, 20), 12, true);
    text(QStringLiteral("Armazém"), QRectF(494, 268, 65, 20), 12, false);
    text(in.warehouseText, QRectF(559, 263, 95, 20), 12, true);
    text(QStringLiteral("Série"), QRectF(494, 293, 40, 20), 12, false);
    QLineEdit* series = field(QStringLiteral("Série"), m_state.series(), QRectF(534, 287, 50, 24));
    connect(series, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_state.setSeries(t); });
    const QString notes = QStringLiteral("Observações");
    text(notes, QRectF(494, 317, 234, 20), kLabel, true, centred);
    auto* notesBox = new TapBox(notes);
    notesBox->setObjectName(QStringLiteral("payment-notes"));
    connect(notesBox, &QAbstractButton::clicked, this, [this, notes] { runPending(notes); });
    m_canvas->placeSelfDrawn(notesBox, QRectF(499, 336, 230, 55));
    text(QStringLiteral("Descontos"), QRectF(494, 402, 234, 20), kLabel, true, centred);
    text(QStringLiteral("%"), QRectF(489, 434, 15, 18), 12, true);
    button(QStringLiteral("0,0"), kGrey, 10, QRectF(505, 427, 50, 17),
           [this] { runPending(QStringLiteral("Desconto percentual")); });
    text(QStringLiteral("€"), QRectF(557, 434, 12, 18), 12, true);
    button(QStringLiteral("0"), kGrey, 10, QRectF(569, 427, 50, 17),
           [this] { runPending(QStringLiteral("Desconto em valor")); });
    button(QStringLiteral("Efectua"), kGrey, 10, QRectF(623, 427, 75, 17),
           [this] { m_state.addPaymentPart(); });

    text(QStringLiteral("Pagamento"), QRectF(760, 91, 175, 20), kLabel, true, centred);
    // Shows the state's amountBoxText() and takes no input itself: the keys below go to the state,
    // and redraw() brings the new text back. Frame and label share one rectangle, frame first.
    m_amountBox = new ClassicLabel;
    m_amountBox->setObjectName(QStringLiteral("payment-amount"));
    m_amountBox->setAccessibleName(QStringLiteral("Valor do pagamento"));
    m_amountBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amountBox->setContentsMargins(4, 0, 6, 0);
    m_amountBox->setDesignFont(ClassicTheme::font(17, true));
    m_canvas->placeSelfDrawn(new ClassicFieldFrame, QRectF(760, 120, 175, 25));
    m_canvas->placeSelfDrawn(m_amountBox, QRectF(760, 120, 175, 25));
    // Column is i % 3 and row is i / 3: the comma, at index 11, lands in column 2 of row 3, at
    // 880, 305. The last row ends at 350, just above the closing button at 355.
    for (int i = 0; i < kAmountKeys.size(); ++i) {
        const QString key = kAmountKeys.at(i);
        button(key, kBlue, 20, QRectF(760 + 60 * (i % 3), 155 + 50 * (i / 3), 55, 45),
               [this, key] { m_state.press(key); });
    }
    button(QStringLiteral("Inserir/Fechar"), kBlue, 15, QRectF(760, 355, 175, 45), [this] {
        // The page closes only when the state returns a request; otherwise it stays open with
        // everything entered. QVariant can carry the request because its header declares it as a
        // metatype.
        if (const std::optional<ClassicPaymentRequest> request = m_state.finish()) {
            finish(QVariant::fromValue(*request));
        }
    });
}

// Refreshes everything that can change, whatever the change was, so no caller has to say what to
// update. It relies on build() having filled the button lists and set the label pointers.
void ClassicPaymentScreen::redraw() {
    const QList<ClassicPaymentState::Choice> documents = m_state.documentChoices();
    for (int i = 0; i < m_documentButtons.size(); ++i) {
        m_documentButtons.at(i)->setSelected(m_state.isDocumentSelected(documents.at(i).code));
    }
    const QList<ClassicPaymentState::Choice> payments = ClassicPaymentState::paymentChoices();
    for (int i = 0; i < m_paymentButtons.size(); ++i) {
        const bool preview = payments.at(i).label == ClassicPaymentState::previewLabel();
        // The preview button is never shown selected, even if its code equals the current payment
        // type.
        m_paymentButtons.at(i)->setSelected(!preview &&
                                            payments.at(i).code == m_state.paymentType());
    }
    m_partial->setSelected(!m_state.partialLines().isEmpty());
    m_remaining->setText(PosMoney::formatMoney(m_state.remainingAmount()));
    m_total->setText(PosMoney::formatMoney(m_state.payableTotal()));
    m_amountBox->setText(m_state.amountBoxText());
    for (int i = 0; i < m_partRows.size(); ++i) {
        // The header knows the rows as QAbstractButton because PartRow is local to this source.
        // The cast holds as long as build() puts nothing but PartRow in the list.
        auto* row = static_cast<PartRow*>(m_partRows.at(i));
        // Rows past the last part get null and hide. Parts beyond the number of rows are not
        // listed, though they remain in the state.
        row->showPart(i < m_state.parts().size() ? &m_state.parts().at(i) : nullptr);
    }
}
