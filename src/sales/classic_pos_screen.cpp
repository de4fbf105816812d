/*
 * Builds the sales screen once on a canvas of fixed design size and afterwards only brings its
 * widgets up to date. The constructor runs build(), then ties the state's changed signal to
 * redraw(), which copies inputs, keypad and clock into the widgets. Taps travel the other way,
 * into the state's actions or the callbacks held in its inputs. redraw() remembers what it last
 * showed, so that unchanged parts are not painted, rewired or refilled. While a step runs, a veil
 * covers the controls that are out of use.
 */
#include "sales/classic_pos_screen.h"

#include "foundation/edge_runner.h"
#include "sales/classic_article_grid.h"
#include "sales/classic_brand_header.h"
#include "sales/classic_category_grid.h"
#include "ui/classic_button.h"
#include "ui/classic_canvas.h"
#include "ui/classic_field_frame.h"
#include "ui/classic_label.h"
#include "ui/classic_line_list.h"
#include "ui/classic_sprite.h"
#include "ui/classic_theme.h"
#include "ui/message_dialog.h"
#include "ui/navigator.h"
#include "ui/text_run.h"

#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kGrey = u"pos_botoes_cinza_peq.png"_s;
const QString kBlue = u"pos_botoes_azul_peq.png"_s;
const QString kClose = u"pos_botoes_linha_c_peq.png"_s;
const QString kQuick = u"pos_botoes_linha_e_peq.png"_s;
const QString kArrows = u"pos_setas.png"_s;
const QString kWaitingText = u"A aguardar resposta do servidor…"_s;
// The number of frames in the arrow picture; the scroll keys use frames 2 and 3.
constexpr int kArrowFrames = 4;
// A part drawn in code that cannot act now shows it so.
constexpr qreal kDisabledOpacity = 0.35;
// Top of the totals block in design units. Without lines the list is hidden and the block moves up
// into its place, which starts at 286.
constexpr qreal kTotalsWithLines = 436;
constexpr qreal kTotalsWithoutLines = 299;
// Captions at the left of their rows, amounts at the right.
constexpr qreal kCaptionWidth = 80;
// These texts are captions and also the names given to the state's action(). redraw() compares
// them to mark the current command, so a changed caption must be changed there too.
const QStringList kActionRows[2] = {
    {u"Inserir"_s, u"Eliminar"_s, u"Elim. tudo"_s, u"Entidades"_s, u"Artigos"_s},
    {u"KeyPad"_s, u"Copiar"_s, u"Relatórios"_s, u"Histórico"_s, u"Outros"_s},
};
// Must be spelled as in kActionRows, because build() looks the captions up here.
const QStringList kHiddenOnEntry{u"Entidades"_s, u"Copiar"_s, u"Relatórios"_s, u"Histórico"_s};

// The separator keeps neighbouring fields apart, so "1" and "23" do not give the same key as "12"
// and "3". Seventeen significant digits tell any two different doubles apart.
QString contentKey(const ClassicTicketLine& line) {
    return line.reference + u'\x1f' + line.description + u'\x1f' + line.details + u'\x1f' +
           line.quantity + u'\x1f' + QString::number(line.total, 'g', 17);
}

// The newest of the lines that `now` lists besides those of `before`, when
// it keeps every line of `before`, wherever the server put them, and adds at
// least one: a line tapped or sold on another terminal. None for a ticket
// that lost or changed a line, or that had none before (a table just opened
// shows its first lines).
std::optional<qsizetype> newestAdded(const QList<ClassicTicketLine>& before,
                                     const QList<ClassicTicketLine>& now) {
    // A ticket that did not grow has no added line to show. The test also makes sure that `now` is
    // long enough for the comparison below, which is bounded by `before` alone.
    if (before.isEmpty() || now.size() <= before.size()) {
        return std::nullopt;
    }
    // The usual case, lines appended at the end, is answered without building keys.
    if (std::equal(before.cbegin(), before.cend(), now.cbegin())) {
        return now.size() - 1;
    }
    QHash<QString, qsizetype> kept;
    // Counts rather than a set, because a ticket can hold equal lines. From A, A to A, B, A the
    // count of A falls from 2 to 0, both old lines are matched and B at index 1 is the newest.
    for (const ClassicTicketLine& line : before) {
        ++kept[contentKey(line)];
    }
    qsizetype matched = 0;
    std::optional<qsizetype> newest;
    for (qsizetype i = 0; i < now.size(); ++i) {
        const auto found = kept.find(contentKey(now.at(i)));
        if (found != kept.end() && *found > 0) {
            --*found;
            ++matched;
        } else {
            newest = i;
        }
    }
    // A line whose quantity changed has a new key, so its old form stays unmatched. From A, B to
    // A, B2, C just one of two is matched, and nothing is reported.
    return matched == before.size() ? newest : std::nullopt;
}

// A caption and its amount side by side rather than one over the other, so
// that a new amount repaints itself alone.
QRectF captionPlace(const QRectF& row) {
    return QRectF(row.left(), row.top(), kCaptionWidth, row.height());
}

// A row at 14 and 250 wide leaves its amount 170 units, starting at 94.
QRectF amountPlace(const QRectF& row) {
    return row.adjusted(kCaptionWidth, 0, 0, 0);
}

// A part of the canvas drawn in code; with onTap it is also a touch target.
class Painted : public QAbstractButton {
  public:
    using Paint = std::function<void(QPainter&, const QRectF& box, qreal scale)>;

    // Without a focus policy a tap does not take the keyboard from the text field in use. Mouse
    // events pass through until setOnTap() gives it a function.
    explicit Painted(Paint paint) : m_paint(std::move(paint)) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // May be called again at any time, as redraw() does when the busy state flips. An empty
    // function turns the part back into a mere drawing that lets taps through.
    void setOnTap(std::function<void()> onTap) {
        m_onTap = std::move(onTap);
        setAttribute(Qt::WA_TransparentForMouseEvents, !m_onTap);
        // Connections add up, so without this a second call would make one tap run the function
        // twice. It removes every connection to clicked, including one made elsewhere.
        disconnect(this, &QAbstractButton::clicked, nullptr, nullptr);
        if (m_onTap) {
            connect(this, &QAbstractButton::clicked, this, [this] {
                if (m_onTap) {
                    m_onTap();
                }
            });
        }
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) {
            painter.setOpacity(kDisabledOpacity);
        }
        // The box is in the widget's own pixels, while sizes in the paint functions are design
        // units that they multiply by the scale: a font of 12 at scale 1.5 is drawn at 18.
        m_paint(painter, QRectF(rect()), DesignSurface::scaleFor(this));
    }

  private:
    Paint m_paint;
    std::function<void()> m_onTap;
};

void fillRounded(QPainter& painter, const QRectF& box, qreal radius, const QColor& colour) {
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, colour);
}

// The field the keys type into, outlined in the text's colour over its frame.
void paintActiveOutline(QPainter& painter, const QRectF& box, qreal scale) {
    const qreal width = 2 * scale;
    const qreal radius = 4 * scale - width / 2;
    painter.setPen(QPen(ClassicTheme::text(), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2), radius,
                            radius);
}

// While the workspace runs a step, every control whose taps it ignores lies
// under this veil, so that it looks as inert as it is. The veil takes no taps.
// Masked to its places: showing or hiding it repaints them alone, not the
// whole canvas that it spans.
class BusyVeil : public QWidget {
  public:
    explicit BusyVeil(QList<QRectF> places) : m_places(std::move(places)) {
        setObjectName(u"busyVeil"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const qreal scale = DesignSurface::scaleFor(this);
        for (const QRectF& place : m_places) {
            painter.fillRect(shown(place, scale), ClassicTheme::busyVeil());
        }
    }

    // The places are design units, so the mask has to be worked out again for each size. Rounding
    // outwards keeps edge pixels in: at scale 1.25 the place 14, 124, 176 by 25 becomes 17, 155,
    // 221 by 32.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const qreal scale = DesignSurface::scaleFor(this);
        QRegion covered;
        for (const QRectF& place : m_places) {
            covered += shown(place, scale).toAlignedRect();
        }
        setMask(covered);
    }

  private:
    // Multiplying is enough, with no offset, because the veil starts at the canvas' own origin.
    static QRectF shown(const QRectF& place, qreal scale) {
        return QRectF(place.topLeft() * scale, place.size() * scale);
    }

    QList<QRectF> m_places;
};

// The error line's whole text, in a dialog of its own to be read at leisure.
QCoro::Task<> showWholeText(QPointer<Navigator> navigator, QString text) {
    if (!navigator) {
        co_return;
    }
    QCoro::Task<QVariant> showing =
        navigator->showDialog(new MessageDialog(u"Mensagem"_s, text, {u"OK"_s}));
    co_await showing;
}

// A picture of the assets, decoded for the first screen and kept for the others.
const QImage& decodedOnce(const QString& path) {
    static QHash<QString, QImage> decoded;
    auto found = decoded.constFind(path);
    if (found == decoded.constEnd()) {
        // Converted to the premultiplied format here, so that the painter does not have to do it
        // at each drawing.
        found =
            decoded.insert(path, QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return *found;
}

QWidget* rule() {
    auto* line = new QWidget;
    // A plain child widget fills itself with its palette's window colour only when this is set;
    // otherwise the rule would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, ClassicTheme::rule());
    line->setPalette(palette);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    return line;
}

// Endings for object names such as "label-quantity" and "field-quantity", not texts for the user.
// The empty result answers a value outside the enumeration.
QString fieldName(ClassicField field) {
    switch (field) {
        case ClassicField::quantity:
            return u"quantity"_s;
        case ClassicField::value:
            return u"value"_s;
        case ClassicField::discount:
            return u"discount"_s;
        case ClassicField::reference:
            return u"reference"_s;
    }
    return {};
}

}  // namespace

// The order matters: redraw() uses the widgets without testing most of them, so build() comes
// before the signal is connected. The closing redraw() fills the screen without waiting for a
// first change.
ClassicPosScreen::ClassicPosScreen(ClassicPosInputs inputs, QWidget* parent)
    : QWidget(parent), m_state(std::move(inputs)), m_canvas(new ClassicCanvas) {
    setObjectName(u"classicPosScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_canvas);
    build();
    connect(&m_state, &ClassicPosScreenState::changed, this, &ClassicPosScreen::redraw);
    connect(&m_clock, &QTimer::timeout, &m_state, &ClassicPosScreenState::tick);
    m_clock.start(1000);
    redraw();
}

// The timer and the state are members, so both are silenced before members are destroyed; a late
// signal would otherwise run redraw() on a screen half taken down.
ClassicPosScreen::~ClassicPosScreen() {
    m_clock.stop();
    disconnect(&m_state, nullptr, this, nullptr);
}

// Draws nothing by itself: redraw() follows from the state's changed signal.
void ClassicPosScreen::setInputs(ClassicPosInputs inputs) {
    m_state.setInputs(std::move(inputs));
}

int ClassicPosScreen::lineScroll() const {
    return m_lines->offset();
}

int ClassicPosScreen::lineScrollRange() const {
    return m_lines->range();
}

// The direction is -1 for up and 1 for down, one step each. isVisible() is also false while the
// screen itself is not shown, so a ticket with lines is accepted as well.
void ClassicPosScreen::scrollLines(int direction) {
    if (m_lines->isVisible() || !m_state.inputs().lines.isEmpty()) {
        m_lines->scrollBy(direction * kScrollStep);
    }
}

// The button comes without a tap function. redraw() gives the action buttons, keys and customer
// arrows theirs, and takes it away while busy. The label doubles as object name unless the caller
// sets another.
ClassicButton* ClassicPosScreen::spriteButton(const QString& label, const QString& sprite,
                                              qreal fontSize, const QRectF& place) {
    auto* out = new ClassicButton(label, sprite, fontSize);
    out->setObjectName(label);
    m_canvas->placeSelfDrawn(out, place);
    return out;
}

// Sizes are design units, and the label lets taps through to what lies beneath it.
ClassicLabel* ClassicPosScreen::text(const QString& text, const QRectF& place, qreal pixels,
                                     bool bold, Qt::Alignment alignment) {
    auto* out = new ClassicLabel(text);
    out->setAlignment(alignment);
    out->setAttribute(Qt::WA_TransparentForMouseEvents);
    out->setDesignFont(ClassicTheme::font(pixels, bold));
    m_canvas->placeSelfDrawn(out, place);
    return out;
}

// Runs once, so entryOnly, mesaZero and positionLabel shape the screen for its whole life; a later
// change of them moves nothing. `in` serves for this call alone: functions kept by the widgets
// capture the screen and ask the state again, so that they see the current inputs.
void ClassicPosScreen::build() {
    const ClassicPosInputs& in = m_state.inputs();
    ClassicKeypad& keypad = m_state.keypad();

    m_brand = new ClassicBrandHeader(in.brand);
    m_canvas->placeSelfDrawn(m_brand, QRectF(10, 4, 255, 70));
    m_user = text(QString(), QRectF(14, 62, 250, 15), 12, false);
    m_user->setObjectName(u"headerUser"_s);

    // The keypad fields: a label to tap, then its value box.
    const struct {
        ClassicField field;
        QString label;
        QPointF at;
    } fields[] = {
        {ClassicField::quantity, u"Qtd."_s, {285, 14}},
        {ClassicField::value, u"Val."_s, {375, 14}},
        {ClassicField::discount, u"Des."_s, {285, 44}},
        {ClassicField::reference, u"Ref."_s, {375, 44}},
    };
    for (const auto& f : fields) {
        const ClassicField field = f.field;
        auto* label =
            new Painted([caption = f.label](QPainter& painter, const QRectF& box, qreal scale) {
                painter.setPen(ClassicTheme::text());
                painter.setFont(ClassicTheme::font(12 * scale, true));
                TextRun::draw(painter, box, Qt::AlignCenter, caption);
            });
        label->setObjectName(u"label-"_s + fieldName(field));
        label->setAccessibleName(u"Selecionar "_s + f.label);
        // The reference label starts the barcode action, unlike the other three labels, which make
        // their field the active one.
        if (field == ClassicField::reference) {
            label->setOnTap([this] { m_state.action(u"Ler código de barras"_s); });
        } else {
            label->setOnTap([this, field] { m_state._selectField(field); });
        }
        m_canvas->placeSelfDrawn(label, QRectF(f.at.x(), f.at.y(), 35, 25));
        // A label of 35 and a box of 50 fill 85 units, so the quantity pair runs from 285 to 370
        // and leaves 5 before the next label at 375.
        const QRectF boxPlace(f.at.x() + 35, f.at.y(), 50, 25);
        if (field == ClassicField::reference) {
            // The text field stands on a drawn frame, as the other boxes do.
            auto* frame = new Painted([this](QPainter& painter, const QRectF& area, qreal scale) {
                paintClassicFieldFrame(painter, area, scale);
                if (m_state.keypad().activeField() == ClassicField::reference) {
                    paintActiveOutline(painter, area, scale);
                }
            });
            frame->setObjectName(u"field-reference"_s);
            m_canvas->placeSelfDrawn(frame, boxPlace);
            // Kept with the drawn boxes, because its outline depends on the active field and
            // redraw() has to repaint it.
            m_fieldBoxes.append(frame);
            m_reference = new QLineEdit;
            m_reference->setObjectName(u"reference-input"_s);
            m_reference->setAccessibleName(f.label);
            m_canvas->place(
                m_reference, boxPlace, ClassicTheme::font(12, true),
                u"QLineEdit, QLineEdit:focus { min-height: 0; background: transparent;"
                " color: %1; border: none; padding: 0 3px; }"_s.arg(ClassicTheme::text().name()));
            // textEdited reports the user's typing and not setText(), so the text that redraw()
            // writes back does not return to the keypad.
            connect(m_reference, &QLineEdit::textEdited, &keypad, &ClassicKeypad::setReference);
            connect(m_reference, &QLineEdit::returnPressed, this,
                    [this] { m_state.action(u"Inserir referência"_s); });
            continue;
        }
        // The value is read when painting, so the box needs no copy of it; redraw() merely asks
        // for a repaint when a value or the active field has changed.
        auto* box = new Painted([this, field](QPainter& painter, const QRectF& area, qreal scale) {
            paintClassicFieldFrame(painter, area, scale);
            if (m_state.keypad().activeField() == field) {
                paintActiveOutline(painter, area, scale);
            }
            painter.setPen(ClassicTheme::text());
            painter.setFont(ClassicTheme::font(12 * scale, true));
            TextRun::draw(painter, area.adjusted(0, 0, -4.5 * scale, 0),
                          Qt::AlignRight | Qt::AlignVCenter, m_state.keypad().value(field));
        });
        box->setObjectName(u"field-"_s + fieldName(field));
        box->setAccessibleName(f.label);
        box->setOnTap([this, field] { m_state._selectField(field); });
        m_canvas->placeSelfDrawn(box, boxPlace);
        m_fieldBoxes.append(box);
    }

    auto* hint = new Painted([this](QPainter& painter, const QRectF& box, qreal scale) {
        fillRounded(painter, box, 6 * scale, ClassicTheme::hintTip());
        painter.setPen(ClassicTheme::hintText());
        painter.setFont(ClassicTheme::font(11 * scale, true));
        // The hint can be absent, and is then painted as empty text; redraw() hides the part in
        // that case.
        TextRun::draw(painter, box, Qt::AlignCenter, m_state.hint().value_or(QString()));
    });
    hint->setObjectName(u"keypadHint"_s);
    m_hint = hint;
    m_canvas->placeSelfDrawn(m_hint, QRectF(300, 74, 160, 20));

    m_busyBar = new QProgressBar;
    m_busyBar->setObjectName(u"busyBar"_s);
    // An equal minimum and maximum make Qt show a bar that moves without stating progress, as the
    // length of a step is not known.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_canvas->place(m_busyBar, QRectF(5, 79, 960, 2), ClassicTheme::font(1),
                    u"QProgressBar { border: none; background: transparent; }"
                    " QProgressBar::chunk { background: %1; }"_s.arg(ClassicTheme::text().name()));

    m_time = text(QString(), QRectF(885, 19, 76, 18), 14, true, Qt::AlignCenter);
    m_time->setObjectName(u"clock"_s);
    m_date = text(QString(), QRectF(885, 46, 76, 30), 12, true, Qt::AlignCenter);
    m_date->setObjectName(u"date"_s);

    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 5; ++column) {
            const QString& label = kActionRows[row].at(column);
            // A left-out button leaves its place empty; the others keep their columns.
            if (in.entryOnly && kHiddenOnEntry.contains(label)) {
                continue;
            }
            m_actions.append(
                spriteButton(label, kGrey, 12, QRectF(480 + 80 * column, 14 + 30 * row, 75, 25)));
        }
    }

    // With mesaZero neither the command field nor the position box is made, which is why redraw()
    // tests both pointers.
    if (!in.mesaZero) {
        auto* label = text(in.positionLabel, QRectF(14, 91, 65, 25), 14, true);
        label->setShrinkToFit(true);
        label->setObjectName(u"positionLabel"_s);
        m_positionLabel = label;
        // The label's text decides the control: "Comanda" gets a field to type a number into, 80
        // wide, and any other label a box of 52 to tap.
        const bool command = in.positionLabel == u"Comanda";
        const QRectF box(81, 90, command ? 80 : 52, 25);
        if (command) {
            m_commandInput = new QLineEdit;
            m_commandInput->setObjectName(u"command-position-input"_s);
            m_commandInput->setAccessibleName(in.positionLabel);
            m_commandInput->setAlignment(Qt::AlignCenter);
            m_commandInput->setMaxLength(ClassicPosScreenState::kMaximumCommandDigits);
            // The pattern accepts an empty text, so the field can be cleared and Return still
            // reports it. Its limit of 6 is written apart from kMaximumCommandDigits, so the two
            // have to be changed together.
            m_commandInput->setValidator(new QRegularExpressionValidator(
                QRegularExpression(u"[0-9]{0,6}"_s), m_commandInput));
            m_commandInput->setInputMethodHints(Qt::ImhDigitsOnly);
            QFont mono = ClassicTheme::font(20, false, true);
            mono.setFamily(ClassicTheme::kMonoFamily);
            m_canvas->placeSelfDrawn(new ClassicFieldFrame, box);
            m_canvas->place(m_commandInput, box, mono,
                            u"QLineEdit, QLineEdit:focus { min-height: 0; padding: 0;"
                            " background: transparent; color: %1; border: none; }"_s.arg(
                                ClassicTheme::text().name()));
            // Typing passes the text on as it stands; Return passes it with the second argument
            // true, which marks the entry as finished.
            connect(m_commandInput, &QLineEdit::textEdited, this,
                    [this](const QString& typed) { m_state._setPositionText(typed); });
            connect(m_commandInput, &QLineEdit::returnPressed, this,
                    [this] { m_state._setPositionText(m_commandInput->text(), true); });
        } else {
            auto* choose = new Painted([this](QPainter& painter, const QRectF& area, qreal scale) {
                paintClassicFieldFrame(painter, area, scale);
                QFont font = ClassicTheme::font(23 * scale);
                const QString shown = m_state.position();
                const qreal natural = QFontMetricsF(font).horizontalAdvance(shown);
                // A position too wide for the box gets a smaller font in proportion: 60 wide in a
                // box of 52 turns 23 pixels into 23 * 48 / 60, cut to 18. The test for a positive
                // width avoids a division by zero, and the minimum of 1 is there because Qt
                // refuses a pixel size of 0.
                if (natural > area.width() - 4 && natural > 0) {
                    font.setPixelSize(
                        std::max(1, int(font.pixelSize() * (area.width() - 4) / natural)));
                }
                painter.setFont(font);
                painter.setPen(ClassicTheme::text());
                TextRun::draw(painter, area, Qt::AlignCenter, shown);
            });
            choose->setObjectName(u"choose-position"_s);
            choose->setAccessibleName(in.positionLabel);
            m_choosePosition = choose;
            m_canvas->placeSelfDrawn(choose, box);
        }
    }

    if (!in.entryOnly) {
        for (const qreal left : {14.0, 165.0}) {
            auto* arrow = spriteButton(u"➜"_s, kBlue, 20, QRectF(left, 124, 25, 25));
            // Replaces the name taken from the label; both arrows carry the same one and open the
            // same step.
            arrow->setObjectName(u"editVat"_s);
            m_customerRow.append(arrow);
        }
        auto* customer = new Painted([this](QPainter& painter, const QRectF& area, qreal scale) {
            paintClassicFieldFrame(painter, area, scale);
            painter.setPen(ClassicTheme::text());
            painter.setFont(ClassicTheme::font(ClassicTheme::kTextSize * scale));
            // Shortened with the font already set on the painter, so the font has to be chosen
            // before this call.
            TextRun::draw(painter, area, Qt::AlignCenter,
                          painter.fontMetrics().elidedText(m_state.inputs().entityLabel,
                                                           Qt::ElideRight, int(area.width())));
        });
        customer->setObjectName(u"customerBox"_s);
        customer->setOnTap([this] {
            if (m_state.inputs().onEditVat) {
                m_state.inputs().onEditVat();
            }
        });
        m_canvas->placeSelfDrawn(customer, QRectF(48, 124, 117, 25));
        m_customerRow.append(customer);
    }

    text(u"Tempo Espera :"_s, QRectF(14, 166, 250, 18), 12, false);
    for (const qreal top : {194.0, 241.0, 282.0}) {
        m_canvas->placeSelfDrawn(rule(), QRectF(14, top, 250, 1));
    }
    const QRectF topTotal(14, 207, 250, 28);
    text(u"Total"_s, captionPlace(topTotal), 22, false);
    m_topTotal =
        text(QString(), amountPlace(topTotal), 22, false, Qt::AlignRight | Qt::AlignVCenter);
    m_topTotal->setObjectName(u"topTotal"_s);
    // The three headings share the 250 units of the list: 143 for the description, 50 for the
    // quantity and 57 for the value.
    text(u"Lin. Descrição"_s, QRectF(14, 253, 250 - 107, 25), 12, true);
    text(u"Qtd."_s, QRectF(14 + 250 - 107, 253, 50, 25), 12, true,
         Qt::AlignRight | Qt::AlignVCenter);
    text(u"Val."_s, QRectF(14 + 250 - 57, 253, 57, 25), 12, true,
         Qt::AlignRight | Qt::AlignVCenter);

    m_lines = new ClassicLineList(kLineListHeight, kScrollMs);
    m_lines->setObjectName(u"ticketLines"_s);
    // A tapped line is known by its reference, and showLines() passes the selected reference back
    // to the list.
    m_lines->setOnTap([this](const QString& reference) { m_state.selectLine(reference); });
    m_canvas->placeSelfDrawn(m_lines, QRectF(14, 286, 250, kLineListHeight));

    // Offsets count from the top of the block, so redraw() can move all rows by changing one
    // number. Their order, net, tax, total, must match the amounts listed there.
    const struct {
        QString caption;
        QString name;
        qreal offset;
        qreal height;
        qreal pixels;
    } totals[] = {
        {u"Sub Total"_s, u"net"_s, 0, 16, ClassicTheme::kTextSize},
        {u"Imposto"_s, u"tax"_s, 26, 16, ClassicTheme::kTextSize},
        {u"Total"_s, u"total"_s, 52, 28, 22},
    };
    for (const auto& row : totals) {
        const QRectF place(14, kTotalsWithLines + row.offset, 250, row.height);
        ClassicLabel* caption = text(row.caption, captionPlace(place), row.pixels, false);
        ClassicLabel* amount = text(QString(), amountPlace(place), row.pixels, false,
                                    Qt::AlignRight | Qt::AlignVCenter);
        caption->setObjectName(row.name + u"Caption"_s);
        amount->setObjectName(row.name);
        m_totalRows.append({caption, amount, row.offset, row.height});
    }

    if (!in.entryOnly) {
        const struct {
            int frame;
            qreal top;
            int direction;
        } arrows[] = {{2, 528, -1}, {3, 565, 1}};
        for (const auto& a : arrows) {
            auto* key =
                new Painted([frame = a.frame](QPainter& painter, const QRectF& area, qreal) {
                    const ClassicSprite sprite = ClassicSprite::named(kArrows);
                    // The frame is asked for in the widget's size and the screen's pixel ratio, so
                    // that it stays sharp on dense displays.
                    painter.drawPixmap(area.toRect(),
                                       sprite.frame(frame, kArrowFrames, area.size().toSize(),
                                                    painter.device()->devicePixelRatioF()));
                });
            key->setObjectName(a.direction < 0 ? u"scrollUp"_s : u"scrollDown"_s);
            key->setAccessibleName(a.direction < 0 ? u"Subir"_s : u"Descer"_s);
            key->setOnTap([this, direction = a.direction] { scrollLines(direction); });
            // The key is stored by its direction, for the function below to enable or disable.
            m_canvas->placeSelfDrawn(key, QRectF(8, a.top, 34, 32));
            (a.direction < 0 ? m_scrollUp : m_scrollDown) = key;
        }
        // Each key is live only while there is more of the list its way.
        m_lines->setOnMoved([this] {
            m_scrollUp->setEnabled(m_lines->offset() > 0);
            m_scrollDown->setEnabled(m_lines->offset() < m_lines->range());
        });
        const struct {
            QString picture;
            QString action;
            QRectF place;
        } icons[] = {
            {u":/assets/classic/pos_history.png"_s, u"Histórico"_s, QRectF(203, 523, 42, 37)},
            {u":/assets/classic/pos_delivery.png"_s, u"Entrega"_s, QRectF(203, 562, 42, 31)},
        };
        for (const auto& icon : icons) {
            auto* button = new Painted([&picture = decodedOnce(icon.picture)](
                                           QPainter& painter, const QRectF& area, qreal scale) {
                // Drawn as a square of 35 in the middle of its touch area, whatever the area's
                // shape: an area of 42 by 37 leaves 3.5 at the sides and 1 above and below.
                const QSizeF size(35 * scale, 35 * scale);
                const QRectF target(area.center() - QPointF(size.width(), size.height()) / 2, size);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(target, picture, QRectF(picture.rect()));
            });
            button->setObjectName(icon.action);
            button->setAccessibleName(icon.action);
            button->setOnTap([this, action = icon.action] { m_state.action(action); });
            m_canvas->placeSelfDrawn(button, icon.place);
        }
    }

    // One line at the canvas' foot: a text too long for it ends in an
    // ellipsis, and a tap shows the whole of it.
    auto* error = new Painted([this](QPainter& painter, const QRectF& area, qreal scale) {
        painter.setPen(ClassicTheme::text());
        painter.setFont(ClassicTheme::font(10 * scale));
        TextRun::draw(painter, area, Qt::AlignLeft | Qt::AlignVCenter,
                      painter.fontMetrics().elidedText(m_state.inputs().error.value_or(QString()),
                                                       Qt::ElideRight, int(area.width())));
    });
    error->setObjectName(u"errorLine"_s);
    // The text is copied at the tap, so the dialog keeps showing it when a later step replaces or
    // clears the error.
    error->setOnTap([this] {
        EdgeRunner::start(
            showWholeText(Navigator::of(this), m_state.inputs().error.value_or(QString())), {});
    });
    m_error = error;
    m_canvas->placeSelfDrawn(m_error, QRectF(480, 586, 475, 12));

    const QStringList& labels = ClassicPosScreenState::keyLabels();
    for (int i = 0; i < labels.size(); ++i) {
        const QString& label = labels.at(i);
        const QString sprite = label == u"Fechar" ? kClose : label == u"Quick" ? kQuick : kBlue;
        // Three keys to a row, 60 apart, with rows 50 apart: index 4 falls in column 1 of row 1,
        // at 344, 140.
        auto* key = spriteButton(label, sprite, label == u"Fechar" ? 15 : 14,
                                 QRectF(284 + 60 * (i % 3), 90 + 50 * (i / 3), 55, 45));
        key->setObjectName(u"key-"_s + label);
        // Hidden rather than left out, because a key's place in m_keys is the index that redraw()
        // hands to pressKey().
        key->setVisible(!(in.entryOnly && label == u"Quick"));
        m_keys.append(key);
    }

    // Both grids are given the same selection object, owned by the state.
    m_categories = new ClassicCategoryGrid(m_state.selection());
    m_categories->setOnCategory([this](const QString& id) {
        if (m_state.inputs().onCategory) {
            m_state.inputs().onCategory(id);
        }
    });
    m_canvas->placeSelfDrawn(m_categories, QRectF(284, 340, 175, 245));
    m_articles = new ClassicArticleGrid(m_state.selection());
    // The callback gets the keypad itself along with the article and the position, so the
    // quantity, price and discount typed so far are at hand.
    m_articles->setOnInsert([this](const ClassicArticle& article) {
        if (m_state.inputs().onInsert) {
            m_state.inputs().onInsert(article, m_state.keypad(), m_state.position());
        }
    });
    m_canvas->placeSelfDrawn(m_articles, QRectF(480, 90, 475, 495));

    // What ignores taps while busy: the action rows, the keypad, both grids,
    // the position box, the customer row and the two icons.
    // The action rows end where the clock and the date begin, which stay.
    QList<QRectF> inert{QRectF(480, 14, 395, 55), QRectF(284, 90, 175, 245),
                        QRectF(284, 340, 175, 245), QRectF(480, 90, 475, 495)};
    if (!in.mesaZero) {
        // Asks the canvas for the place of whichever position control was made, since their widths
        // differ.
        inert.append(m_canvas->designRect(m_choosePosition ? static_cast<QWidget*>(m_choosePosition)
                                                           : m_commandInput));
    }
    if (!in.entryOnly) {
        // The customer row runs from the first arrow at 14 to the end of the second at 190; the
        // two icons together span 523 to 593.
        inert.append({QRectF(14, 124, 176, 25), QRectF(203, 523, 42, 70)});
    }
    m_busyVeil = new BusyVeil(inert);
    // Placed after the controls so that it lies above them, and over the whole canvas so that
    // design places need no shift.
    m_canvas->placeSelfDrawn(m_busyVeil, QRectF(QPointF(0, 0), ClassicCanvas::kDesignSize));
    // Over the veiled articles once a step has waited long on the server.
    auto* waiting = new Painted([](QPainter& painter, const QRectF& box, qreal scale) {
        fillRounded(painter, box, 6 * scale, ClassicTheme::hintTip());
        painter.setPen(ClassicTheme::hintText());
        painter.setFont(ClassicTheme::font(15 * scale, true));
        TextRun::draw(painter, box, Qt::AlignCenter, kWaitingText);
    });
    waiting->setObjectName(u"serverWait"_s);
    waiting->setAccessibleName(kWaitingText);
    waiting->hide();
    m_serverWait = waiting;
    // Centred on the article grid, whose middle is at 717.5, 337.5.
    m_canvas->placeSelfDrawn(m_serverWait, QRectF(542, 314, 351, 46));
    // The hint answers the field labels, which work while busy.
    m_hint->raise();
}

// A line added to the ticket of the same table is brought into view.
void ClassicPosScreen::showLines(const ClassicPosInputs& in) {
    // Compared before the known lines are replaced below. Another table's ticket never counts as
    // grown, so switching tables does not scroll to a supposed new line.
    const std::optional<qsizetype> added =
        in.activeMesa == m_knownTable ? newestAdded(m_knownLines, in.lines) : std::nullopt;
    QList<ClassicLineList::Row> rows;
    // Equal lines reuse the rows the list already has, which spares formatting every amount again
    // on each redraw.
    if (in.lines == m_knownLines) {
        rows = m_lines->rows();
    } else {
        rows.reserve(in.lines.size());
        for (const ClassicTicketLine& line : in.lines) {
            rows.append({line.reference, line.description, line.details, line.quantity,
                         ClassicPosScreenState::money(line.total)});
        }
    }
    m_knownLines = in.lines;
    m_knownTable = in.activeMesa;
    m_lines->setVisible(!in.lines.isEmpty());
    // Called even with unchanged rows, because the selected reference may be another one.
    m_lines->setRows(std::move(rows), m_state.selectedReference(), added);
}

// Runs on every change of the state, so each part below is either cheap to set or guarded by a
// comparison with what was last shown.
void ClassicPosScreen::redraw() {
    const ClassicPosInputs& in = m_state.inputs();
    const bool busy = in.busy;

    m_brand->setBrand(in.brand);
    const QString user = in.user.trimmed();
    m_user->setText(user.isEmpty() ? u"POS"_s : user);
    // The parts drawn in code repaint only when what they show has changed.
    const ClassicKeypad& keypad = m_state.keypad();
    // One text made of all that the drawn fields, hint, position and customer box show. A drawn
    // part that starts to show something else needs it added here, or it keeps its old picture.
    // The reference is missing because its text field repaints itself.
    const QString painted = QStringList{QString::number(int(keypad.activeField())),
                                        keypad.value(ClassicField::quantity),
                                        keypad.value(ClassicField::value),
                                        keypad.value(ClassicField::discount),
                                        m_state.hint().value_or(QString()),
                                        m_state.position(),
                                        in.entityLabel}
                                .join(QChar(0x1f));
    const bool repaint = painted != m_shownPainted;
    m_shownPainted = painted;
    for (QAbstractButton* box : std::as_const(m_fieldBoxes)) {
        if (repaint) {
            box->update();
        }
    }
    const QString reference = m_state.keypad().value(ClassicField::reference);
    // Written only when different: setText() would put the cursor at the end while the user is
    // editing in the middle.
    if (m_reference->text() != reference) {
        m_reference->setText(reference);
    }
    m_hint->setVisible(m_state.hint().has_value());
    m_hint->setAccessibleName(m_state.hint().value_or(QString()));
    if (repaint) {
        m_hint->update();
    }
    m_busyBar->setVisible(busy);
    m_busyVeil->setVisible(busy);
    // Needs both conditions, so the notice goes as soon as the step ends.
    m_serverWait->setVisible(busy && m_state.waitingLong());
    const QDateTime& now = m_state.now();
    m_time->setText(now.toString(u"HH:mm:ss"_s));
    m_date->setText(now.toString(u"yyyy-MM-dd"_s) + u"\n00:00:00"_s);

    // Tap functions are exchanged just when busy flips, not on each redraw.
    const bool busyChanged = m_shownBusy != busy;
    m_shownBusy = busy;
    for (ClassicButton* button : std::as_const(m_actions)) {
        const QString label = button->label();
        // The mark follows the command on every redraw, which is why it is set before the early
        // exit for an unchanged busy state.
        button->setSelected((label == u"Inserir" && in.command == u"I") ||
                            (label == u"Eliminar" && in.command == u"E"));
        if (!busyChanged) {
            continue;
        }
        if (busy) {
            button->setOnTap(nullptr);
        } else {
            // The label is captured by value, as the local one ends with this pass of the loop.
            button->setOnTap([this, label] { m_state.action(label); });
        }
    }

    if (m_commandInput) {
        // While the user types, the state normally holds the same text and the field is left
        // alone. A position set from elsewhere is written in, with the cursor after its last
        // digit.
        if (m_commandInput->text() != m_state.position()) {
            m_commandInput->setText(m_state.position());
            m_commandInput->setCursorPosition(int(m_state.position().size()));
        }
        m_commandInput->setEnabled(!busy);
    }
    if (m_choosePosition && busyChanged) {
        // The pointer has a more general type, but build() stores nothing but a Painted in it. An
        // empty function while busy makes the box ignore taps.
        static_cast<Painted*>(m_choosePosition)->setOnTap(busy ? std::function<void()>() : [this] {
            if (m_state.inputs().onChoosePosition) {
                m_state.inputs().onChoosePosition();
            }
        });
    }
    if (m_choosePosition && repaint) {
        m_choosePosition->update();
    }
    for (QWidget* part : std::as_const(m_customerRow)) {
        // The cast picks out the two arrows from the row; the customer box is no ClassicButton and
        // comes out null.
        if (auto* arrow = qobject_cast<ClassicButton*>(part); arrow && busyChanged) {
            arrow->setOnTap(busy ? std::function<void()>() : [this] {
                if (m_state.inputs().onEditVat) {
                    m_state.inputs().onEditVat();
                }
            });
        }
        if (repaint) {
            part->update();
        }
    }

    m_topTotal->setText(ClassicPosScreenState::money(in.total));
    showLines(in);
    // The block closes up when the ticket empties and goes down again with its first line.
    const qreal top = in.lines.isEmpty() ? kTotalsWithoutLines : kTotalsWithLines;
    const std::optional<double> amounts[] = {in.net, in.tax, in.total};
    const bool moved = m_shownTotalsTop != top;
    m_shownTotalsTop = top;
    for (qsizetype i = 0; i < m_totalRows.size(); ++i) {
        const TotalRow& row = m_totalRows.at(i);
        // Places are set again only after such a move; the texts are set each time. With lines,
        // the last row stands at 436 + 52 = 488.
        if (moved) {
            const QRectF place(14, top + row.offset, 250, row.height);
            m_canvas->place(row.caption, captionPlace(place));
            m_canvas->place(row.amount, amountPlace(place));
        }
        row.amount->setText(ClassicPosScreenState::money(amounts[i]));
    }

    m_error->setVisible(in.error.has_value());
    // The accessible name doubles as the record of the text last drawn, so the line repaints only
    // for a new message.
    if (m_error->accessibleName() != in.error.value_or(QString())) {
        m_error->setAccessibleName(in.error.value_or(QString()));
        m_error->update();
    }

    // The loop's condition includes busyChanged, so it does not run at all when busy has stayed
    // the same.
    for (qsizetype i = 0; i < m_keys.size() && busyChanged; ++i) {
        if (busy) {
            m_keys[i]->setOnTap(nullptr);
        } else {
            m_keys[i]->setOnTap([this, index = int(i)] { m_state.pressKey(index); });
        }
    }

    // Empty at the first redraw, which therefore hands everything to the grids. Later each grid
    // receives just the inputs that differ from this snapshot.
    if (!m_shownGrids || m_shownGrids->busy != busy) {
        m_categories->setBusy(busy);
        m_articles->setBusy(busy);
    }
    if (!m_shownGrids || m_shownGrids->categories != in.categories) {
        m_categories->setCategories(in.categories);
    }
    // Set before the articles, so that when both change the grid knows the new picture scope
    // before the new articles arrive.
    if (!m_shownGrids || m_shownGrids->imageNamespace != in.imageNamespace) {
        m_articles->setImageNamespace(in.imageNamespace);
    }
    if (!m_shownGrids || m_shownGrids->articles != in.articles) {
        m_articles->setArticles(in.articles);
    }
    // Holds just the four inputs compared above; its other members keep their defaults. An input
    // that the grids come to depend on has to be added here as well as compared.
    m_shownGrids = ClassicPosInputs{
        .articles = in.articles,
        .categories = in.categories,
        .imageNamespace = in.imageNamespace,
        .busy = busy,
    };
}
