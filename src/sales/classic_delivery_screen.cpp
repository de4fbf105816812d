/*
 * Lays out the delivery view on a canvas in design coordinates and ties its widgets to m_state.
 * Typing, buttons and address rows call into the state; its changed signal runs redraw(), which
 * copies the state back into the widgets. build() has to run before the first redraw(), which uses
 * the widget pointers unchecked. The first show starts the address load, and closing shuts the
 * state before the page finishes.
 */
#include "sales/classic_delivery_screen.h"

#include "foundation/edge_runner.h"
#include "platform/web_view_factory.h"
#include "sales/classic_brand_header.h"
#include "sales/classic_delivery_map.h"
#include "ui/classic_button.h"
#include "ui/classic_canvas.h"
#include "ui/classic_label.h"
#include "ui/classic_theme.h"
#include "ui/design_surface.h"
#include "ui/pos_icon.h"
#include "ui/progress_ring.h"
#include "ui/text_run.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

const QString kGrey = QStringLiteral("pos_botoes_cinza_peq.png");
constexpr qreal kRowHeight = 54;

// One address of the list: its text, its code under it, a map icon at the
// right, and a thin rule under it when another row follows.
class AddressRow : public QAbstractButton {
  public:
    AddressRow(const ClassicDeliveryAddress& address, bool ruled)
        : m_address(address), m_ruled(ruled) {
        // A tap on a row leaves the keyboard focus where it was, for instance in the address
        // field.
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(address.text);
        setObjectName(QStringLiteral("delivery-address"));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal scale = DesignSurface::scaleFor(this);
        painter.fillRect(rect(),
                         isDown() ? ClassicTheme::listRowPressed() : ClassicTheme::listRow());
        const qreal icon = 22 * scale;
        // The right inset leaves room for the icon. A 285 by 54 row at scale 1 gets a text box
        // from x 8 to 247 and y 6 to 48, split into two lines of 21; the 22-wide icon then starts
        // at x 255, 8 past the text.
        const QRectF box =
            QRectF(rect()).adjusted(8 * scale, 6 * scale, -(16 * scale + icon), -6 * scale);
        painter.setPen(ClassicTheme::text());
        const QFont title = ClassicTheme::font(15 * scale, true);
        painter.setFont(title);
        const QRectF top(box.left(), box.top(), box.width(), box.height() / 2);
        TextRun::draw(painter, top, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(title).elidedText(m_address.text, Qt::ElideRight, top.width()));
        // Without a code the lower half stays blank; the address text keeps to the upper half
        // either way.
        if (!m_address.code.isEmpty()) {
            painter.setFont(ClassicTheme::font(12 * scale));
            TextRun::draw(painter, QRectF(box.left(), top.bottom(), box.width(), box.height() / 2),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("Morada ") + m_address.code);
        }
        const QPixmap pin = PosIcon::pixmap(PosIcon::Kind::Place, int(icon), ClassicTheme::text(),
                                            devicePixelRatioF());
        painter.drawPixmap(QPointF(width() - 8 * scale - icon, (height() - icon) / 2), pin);
        if (m_ruled) {
            // At least one pixel thick, so the rule does not fade out on a small window: scale 0.5
            // still gives 1, scale 2 gives 2.
            const qreal line = std::max<qreal>(1, scale);
            painter.fillRect(QRectF(0, height() - line, width(), line), ClassicTheme::rule());
        }
    }

  private:
    ClassicDeliveryAddress m_address;
    bool m_ruled;
};

// The address rows, one under the other, scrolled when they do not fit.
class AddressList : public QScrollArea {
  public:
    AddressList() : m_rows(new QWidget) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(m_rows);
        // layoutRows() sizes the inner widget itself, so the scroll area must not stretch it.
        setWidgetResizable(false);
        viewport()->setAutoFillBackground(false);
        // Has to follow setWidget(), which turns the widget's background fill on.
        m_rows->setAutoFillBackground(false);
        setObjectName(QStringLiteral("delivery-addresses"));
    }

    // Rows are made again only when the addresses change, never under a tap.
    void setAddresses(const QList<ClassicDeliveryAddress>& addresses,
                      const std::function<void(int)>& onTap) {
        // m_shown lets the first call through even when it brings an empty list, which equals the
        // initial m_addresses; otherwise the empty list would not get hidden. The comparison also
        // protects a tapped row: choosing an address leads to a redraw with the same list, so the
        // row is not deleted while its own clicked signal is running.
        if (m_shown && addresses == m_addresses) {
            return;
        }
        m_shown = true;
        m_addresses = addresses;
        // The old rows are deleted at once, so m_buttons has to be emptied before layoutRows()
        // walks it again.
        qDeleteAll(m_rows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        m_buttons.clear();
        for (int i = 0; i < addresses.size(); ++i) {
            // Of three addresses the first two get a rule and the last none.
            auto* row = new AddressRow(addresses.at(i), i + 1 < addresses.size());
            row->setParent(m_rows);
            // The index is captured by value and matches the position in the state's list, as the
            // rows are rebuilt whenever that list differs. With the row as context, the connection
            // ends with it.
            QObject::connect(row, &QAbstractButton::clicked, row, [onTap, i] { onTap(i); });
            m_buttons.append(row);
        }
        layoutRows();
        // Children added to a parent that is already visible stay hidden until shown.
        for (QWidget* row : m_buttons) {
            row->show();
        }
        setVisible(!addresses.isEmpty());
    }

  protected:
    // Also runs when the vertical scroll bar appears or goes, as that resizes the viewport; the
    // rows then take the new width.
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        layoutRows();
    }

  private:
    // Stacks the rows by hand and gives the inner widget their total height, which decides whether
    // the area scrolls. At scale 1 six rows take 324 of the 330 available, while a seventh makes
    // 378 and scrolls.
    void layoutRows() {
        const int rowHeight = qRound(kRowHeight * DesignSurface::scaleFor(this));
        const int width = viewport()->width();
        int y = 0;
        for (QWidget* row : m_buttons) {
            row->setGeometry(0, y, width, rowHeight);
            y += rowHeight;
        }
        m_rows->resize(width, y);
    }

    QWidget* m_rows;
    QList<QWidget*> m_buttons;
    QList<ClassicDeliveryAddress> m_addresses;
    bool m_shown = false;
};

}  // namespace

ClassicDeliveryScreen::ClassicDeliveryScreen(GlobalData session,
                                             std::optional<PosEntitySearchResult> entity,
                                             ClassicBrand brand,
                                             std::shared_ptr<UrlLauncher> launcher, QWidget* parent)
    : NavigatorPage(parent),
      m_state(std::move(session), std::move(entity), launcher),
      m_canvas(new ClassicCanvas(DesignSurface::Fit::Stretch)) {
    setObjectName(QStringLiteral("classicDeliveryScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_canvas);
    showNotificationsOf(m_state);
    // m_state was given its own copy of the launcher in the initializer list, so moving the
    // parameter away here is fine.
    build(brand, std::move(launcher));
    connect(&m_state, &ScreenState::changed, this, &ClassicDeliveryScreen::redraw);
    redraw();
}

// Covers a page destroyed without going through close(). A second close() on the state changes
// nothing, so both paths may run.
ClassicDeliveryScreen::~ClassicDeliveryScreen() {
    m_state.close();
}

void ClassicDeliveryScreen::showEvent(QShowEvent* event) {
    NavigatorPage::showEvent(event);
    // A page can be shown more than once; the flag keeps the load to the first time.
    if (!m_started) {
        m_started = true;
        EdgeRunner::start(m_state._load(), {});
    }
}

void ClassicDeliveryScreen::close() {
    // The state closes first, so a pending timer or a late reply cannot touch it while the page is
    // going away.
    m_state.close();
    finish();
}

// Creates the widgets and wires their input to m_state; all places are in the canvas's design
// units. What changes later is kept in members for redraw(), the rest is placed and left alone.
void ClassicDeliveryScreen::build(ClassicBrand brand, std::shared_ptr<UrlLauncher> launcher) {
    const auto text = [this](const QString& content, const QRectF& place, qreal pixels, bool bold) {
        auto* label = new ClassicLabel(content);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_canvas->place(label, place, ClassicTheme::font(pixels, bold));
        return label;
    };
    const auto button = [this](const QString& label, qreal fontSize, const QRectF& place,
                               std::function<void()> onTap) {
        auto* out = new ClassicButton(label, kGrey, fontSize);
        out->setOnTap(std::move(onTap));
        m_canvas->place(out, place);
        return out;
    };

    m_canvas->place(new ClassicBrandHeader(brand), QRectF(10, 4, 255, 70));
    text(QStringLiteral("Entrega"), QRectF(14, 62, 250, 15), 11, false);
    addBackButton(
        button(QStringLiteral("Voltar"), 15, QRectF(284, 20, 175, 45), [this] { close(); }));
    text(QStringLiteral("Morada de entrega"), QRectF(515, 35, 260, 28), 20, true);

    text(QStringLiteral("Entidade"), QRectF(20, 105, 90, 20), ClassicTheme::kTextSize, false);
    // Written once: the state takes its entity in the constructor and has no setter for it, so
    // redraw() skips this label.
    m_entity =
        text(m_state._entityText(), QRectF(120, 101, 720, 28), ClassicTheme::kTextSize + 2, true);
    m_entity->setObjectName(QStringLiteral("delivery-entity"));

    text(QStringLiteral("Morada"), QRectF(20, 145, 90, 20), ClassicTheme::kTextSize, false);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("delivery-address-field"));
    m_field->setAccessibleName(QStringLiteral("Morada"));
    m_canvas->place(m_field, QRectF(120, 138, 470, 30), ClassicTheme::font(ClassicTheme::kTextSize),
                    QStringLiteral("QLineEdit { background: %1; color: %2; border: none;"
                                   " border-radius: 6px; padding: 0 6px; }")
                        .arg(ClassicTheme::field().name(), ClassicTheme::text().name()));
    // textEdited reports the user's edits but not setText(), so redraw() can write the field
    // without starting the debounce again.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString& typed) { m_state.setAddressText(typed); });
    // Enter and the button skip the 700 ms wait.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_state._locate(); });
    button(QStringLiteral("Localizar"), 13, QRectF(610, 138, 110, 30),
           [this] { m_state._locate(); });
    button(QStringLiteral("Limpar"), 13, QRectF(735, 138, 110, 30), [this] { m_state.clear(); });

    auto* rule = new QWidget;
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, ClassicTheme::rule());
    rule->setPalette(palette);
    m_canvas->place(rule, QRectF(20, 190, 870, 1));

    m_list = new AddressList;
    m_canvas->place(m_list, QRectF(20, 205, 285, 330));
    m_map =
        new ClassicDeliveryMap(m_state.provider(), std::move(launcher), WebViewFactory::instance());
    m_canvas->place(m_map, QRectF(325, 205, 610, 330));
    button(QStringLiteral("Abrir Google Maps"), 13, QRectF(735, 545, 200, 30),
           [this] { m_state._openMaps(); });

    // The ring stands inside the list's area. That area is free during the load, as the list hides
    // itself while it has no addresses.
    m_progress = new QWidget;
    m_progress->setObjectName(QStringLiteral("delivery-progress"));
    auto* centre = new QVBoxLayout(m_progress);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(new ProgressRing(36, ClassicTheme::text()), 0, Qt::AlignCenter);
    m_canvas->place(m_progress, QRectF(120, 255, 40, 40));
    m_message = text({}, QRectF(20, 545, 690, 25), ClassicTheme::kTextSize, true);
    m_message->setObjectName(QStringLiteral("delivery-message"));
}

// Runs on every change of the state, keystrokes included, so each step must be cheap or harmless
// when its value is the same as before.
void ClassicDeliveryScreen::redraw() {
    // setText() moves the cursor to the end, so the field is written only when it differs. While
    // the user types, the state already holds the same text; after a tapped row or a clear it does
    // not.
    if (m_field->text() != m_state.addressText()) {
        const QSignalBlocker quiet(m_field);
        m_field->setText(m_state.addressText());
    }
    // The member is a plain QWidget because AddressList is local to this source; build() assigns
    // nothing else to it, which makes the cast valid.
    static_cast<AddressList*>(m_list)->setAddresses(
        m_state.addresses(), [this](int index) { m_state.chooseAddress(index); });
    m_map->setQuery(m_state.mapQuery());
    m_progress->setVisible(m_state.loading());
    m_message->setText(m_state.message());
    m_message->setVisible(!m_state.loading() && !m_state.message().isEmpty());
}
