/*
 * Builds the page on which stock is counted or goods are received, and redraws it from one state
 * object. Input goes one way: signals of the fields, buttons and cards call the state, and the
 * state's change signal runs redraw, which copies its values back into the widgets. The widgets
 * are built without their captions, so retranslate has to follow build, and it also makes the
 * first redraw. Without stock access a locked view replaces the workspace. Much of the redraw
 * keeps cards and buttons from moving under a finger when something above them changes height.
 */
#include "backoffice/pos_stock_screen.h"

#include "backoffice/stock_product_list.h"
#include "backoffice/stock_status_line.h"
#include "foundation/edge_runner.h"
#include "i18n/pos_text.h"
#include "shell/session_company_footer.h"
#include "ui/busy_strip.h"
#include "ui/centred_scroll_column.h"
#include "ui/clamped_label.h"
#include "ui/labelled_choice.h"
#include "ui/navigator.h"
#include "ui/notice_label.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/record_card_delegate.h"
#include "ui/record_list_view.h"
#include "ui/segmented_choice.h"
#include "ui/submitting_text_edit.h"
#include "ui/touch_combo_box.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxContentWidth = 760;
constexpr int kUnitWidth = 128;
// Wide enough for "1200", so that the labels of most items line up.
constexpr int kVoicePillWidth = 60;

// Looks the text up in the locale the widget has at the time of the call. Nothing here follows a
// later change of language, so texts set through it have to be set again in retranslate.
QString uiText(const QWidget* place, const QString& key) {
    return PosText::of(place->locale()).ui(key);
}

NoticeLabel* noticeBox(QWidget* parent, const QString& name) {
    auto* label = new NoticeLabel(NoticeLabel::Tone::chosen, parent);
    label->setObjectName(name);
    return label;
}

QLabel* caption(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setProperty("role", "muted");
    return label;
}

// The style rule selects by object name, so it needs the same name that was set on the edit. The
// name goes in for %1 before the theme fills in its own @ marks.
QLineEdit* field(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMinimumHeight(PosTheme::minimumTouch);
    edit->setStyleSheet(
        PosTheme::styleSheet(u"QLineEdit#%1 { background: white; border: 1px solid @control; "
                             "border-radius: 8px; padding: 0 8px; }"_s.arg(name)));
    return edit;
}

// Puts a caption above the content and hands the new label back through the pointer, so that
// retranslate can fill it. The content gets the box as its parent, whatever parent it was made
// with.
QWidget* captioned(QWidget* parent, QLabel** label, QWidget* content) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    *label = caption(box);
    column->addWidget(*label);
    content->setParent(box);
    column->addWidget(content);
    return box;
}

// Whether the items are those shown with some taken out, in their order.
bool isLeftOf(const QList<StockVoiceItem>& items, const QList<StockVoiceItem>& shown) {
    // Walks the shown list once, with one forward position for all items. With A, B, C shown, the
    // items A, C match at 0 and 2 and give true; C, A gives false, because after C the position is
    // 3 and no A is left to find.
    qsizetype next = 0;
    for (const StockVoiceItem& item : items) {
        while (next < shown.size() && !(shown.at(next) == item)) {
            ++next;
        }
        if (next == shown.size()) {
            return false;
        }
        ++next;
    }
    // Every item was found in order, so the list is either shorter or the same. The same list
    // gives false, since nothing was taken out.
    return items.size() < shown.size();
}

// Hides a widget that keeps its room in the layout.
void keepRoomOf(QWidget* widget) {
    // The size policy has to retain the size before the widget is hidden, or the layout would
    // close the gap.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    widget->hide();
}

// Keeps the cursor where it is unless the text really changed.
void setTextKept(QLineEdit* edit, const QString& text) {
    // Setting the text of a line edit moves its cursor to the end. A redraw after each typed
    // character would otherwise throw the cursor out of the middle of a word.
    if (edit->text() != text) {
        edit->setText(text);
    }
}

}  // namespace

PosStockScreen::PosStockScreen(GlobalData session, QWidget* parent)
    : PosStockScreen(std::move(session), PosStockScreenState::Dependencies{}, parent) {}

// The order of the steps matters: build makes the widgets that redraw uses, the change signal is
// connected next, and retranslate fills in the texts and draws the state for the first time.
PosStockScreen::PosStockScreen(GlobalData session, PosStockScreenState::Dependencies dependencies,
                               QWidget* parent)
    : NavigatorPage(parent), m_state(std::move(session), std::move(dependencies)) {
    setObjectName(u"stockScreen"_s);
    build();
    showNotificationsOf(m_state);
    connect(&m_state, &ScreenState::changed, this, &PosStockScreen::redraw);
    retranslate();
    // Started last, when the screen is drawn and connected, so that a change either of them makes
    // to the state finds a redraw that can show it.
    EdgeRunner::start(m_state.loadVoice(), {});
    EdgeRunner::start(m_state.showUnconfirmed(), {});
}

// Lays out the bar above a stack of two views, the workspace and the locked view, of which redraw
// picks one. The exit button and the title get their texts in retranslate.
void PosStockScreen::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(u"stockBar"_s);
    bar->setStyleSheet(PosTheme::styleSheet(
        u"QFrame#stockBar { background: @primary; min-height: @tallTouch; }"
        "QFrame#stockBar QLabel { color: @onPrimary; font-size: @barTitleSize; font-weight: 500; }"
        "QFrame#stockBar QPushButton { color: @onPrimary; border: none; background: transparent;"
        " font-weight: 500; padding: 0 8px; }"_s));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 20, 0);
    barRow->setSpacing(12);
    m_exit = new QPushButton(
        PosIcon::icon(PosIcon::Kind::Back, PosTheme::colour(PosTheme::Colour::onPrimary)), {}, bar);
    m_exit->setObjectName(u"stockExit"_s);
    m_exit->setMinimumHeight(PosTheme::minimumTouch);
    connect(m_exit, &QPushButton::clicked, this, [this] {
        // A page that stands in no navigator has nowhere to go back to, so the click does nothing.
        if (Navigator* nav = navigator()) {
            PosStockScreenState::sair(*nav);
        }
    });
    barRow->addWidget(m_exit);
    addBackButton(m_exit);
    m_title = new QLabel(bar);
    barRow->addWidget(m_title, 1);
    root->addWidget(bar);

    auto* body = new QWidget(this);
    m_body = new QStackedLayout(body);
    root->addWidget(body, 1);
    // The workspace has to be built before the end of this method, because the search field that
    // takes the page's focus is made in it.
    m_workspace = buildWorkspace(body);
    m_body->addWidget(m_workspace);
    m_locked = buildLocked(body);
    m_body->addWidget(m_locked);
    // The navigator focuses the page it shows: the search takes what is typed.
    setFocusProxy(m_search);
}

void PosStockScreen::showEvent(QShowEvent* event) {
    NavigatorPage::showEvent(event);
    // Shown inside another page, or again over the pages it opened.
    focusFirstInput(m_search);
}

// Stacks the parts in the order they are read from top to bottom. All but the footer go into the
// scrolling column; the footer is added to the outer layout and so stays at the lower edge while
// the cards scroll.
QWidget* PosStockScreen::buildWorkspace(QWidget* parent) {
    auto* workspace = new QWidget(parent);
    auto* outer = new QVBoxLayout(workspace);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_page = new CentredScrollColumn(kMaxContentWidth, 12, workspace);
    QWidget* column = m_page->column();
    QVBoxLayout* list = m_page->columnLayout();

    m_mode = new SegmentedChoice(column);
    m_mode->setObjectName(u"stockMode"_s);
    // The options are known by the number of their mode, which the chosen signal gives back to be
    // cast to the mode again. Their labels are empty until retranslate sets them by the same
    // numbers.
    m_mode->addOption(int(PosStockMode::inventory), {});
    m_mode->addOption(int(PosStockMode::entrance), {});
    connect(m_mode, &SegmentedChoice::chosen, this,
            [this](int value) { m_state.chooseMode(PosStockMode(value)); });
    list->addWidget(m_mode);

    m_inventoryNotice = noticeBox(column, u"stockInventoryNotice"_s);
    list->addWidget(m_inventoryNotice);

    m_company = new LabelledChoice(u"stockCompany"_s, column);
    // The code is copied into the action, which therefore does not depend on how long the signal's
    // reference lives.
    connect(m_company, &LabelledChoice::chosen, this, [this](const QString& code) {
        runAction(m_state, [this, code] { return m_state.chooseCompany(code); });
    });
    list->addWidget(m_company);

    m_supplierBox = buildSupplierField(column);
    list->addWidget(m_supplierBox);
    list->addWidget(buildSearchBox(column));
    list->addWidget(buildVoiceBox(column));
    m_voiceItemsBox = buildVoiceItemsBox(column);
    list->addWidget(m_voiceItemsBox);

    m_status = new StockStatusLine(column);
    list->addWidget(m_status);
    m_loading = new BusyStrip(column);
    m_loading->setObjectName(u"stockLoading"_s);
    list->addWidget(m_loading);
    // The page scrolls the cards: the list is as tall as they are.
    m_products = new RecordListView(column);
    m_products->setObjectName(u"stockProducts"_s);
    m_products->setUniformItemSizes(false);
    m_productCards = new RecordCardDelegate(StockProductList::cardLook(), m_products);
    m_products->setRecordDelegate(m_productCards);
    m_productList = new StockProductList(m_products);
    m_products->setModel(m_productList);
    m_products->setFitsRows(true);
    // The view reports a row number, and the record is read from the list at the moment of the
    // tap. A tap on a card that the delegate does not hold usable is dropped here, before anything
    // reaches the state.
    connect(m_products, &RecordListView::tapped, this, [this](int row) {
        if (m_productCards->usable(m_productList->index(row))) {
            send(m_productList->record(row));
        }
    });
    list->addWidget(m_products);
    list->addStretch(1);
    outer->addWidget(m_page, 1);

    // Just the frame and its row are made here. The line inside depends on the session's company
    // and is put in by redrawFooter.
    m_footer = new QFrame(workspace);
    m_footer->setObjectName(u"stockFooter"_s);
    m_footer->setStyleSheet(PosTheme::styleSheet(
        u"QFrame#stockFooter { background: @surface; border-top: 1px solid @outlineVariant; }"_s));
    m_footerRow = new QHBoxLayout(m_footer);
    m_footerRow->setContentsMargins(12, 8, 12, 8);
    outer->addWidget(m_footer);
    return workspace;
}

// The view for a session without stock access: a lock, a title and the rules for getting in. It
// holds no input, and both texts wrap so that long translations fit a narrow window.
QWidget* PosStockScreen::buildLocked(QWidget* parent) {
    auto* locked = new QWidget(parent);
    locked->setObjectName(u"stockLocked"_s);
    auto* layout = new QVBoxLayout(locked);
    layout->setAlignment(Qt::AlignCenter);
    auto* lock = new QLabel(locked);
    lock->setPixmap(
        PosIcon::pixmap(PosIcon::Kind::Lock, 56, PosTheme::colour(PosTheme::Colour::mutedText)));
    lock->setAlignment(Qt::AlignCenter);
    layout->addWidget(lock);
    m_lockedTitle = new QLabel(locked);
    m_lockedTitle->setObjectName(u"stockLockedTitle"_s);
    m_lockedTitle->setAlignment(Qt::AlignCenter);
    m_lockedTitle->setWordWrap(true);
    m_lockedTitle->setStyleSheet(u"font-size: 22px; font-weight: 700;"_s);
    layout->addWidget(m_lockedTitle);
    m_lockedRules = new QLabel(locked);
    m_lockedRules->setProperty("role", "muted");
    m_lockedRules->setAlignment(Qt::AlignCenter);
    m_lockedRules->setWordWrap(true);
    layout->addWidget(m_lockedRules);
    return locked;
}

// The number field, its search button and the name found for it form one box, so that redraw can
// show or hide them together with the entrance mode.
QWidget* PosStockScreen::buildSupplierField(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_supplierCaption = caption(box);
    column->addWidget(m_supplierCaption);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_supplier = field(box, u"stockSupplierNumber"_s);
    // The pattern has to match the whole text, so "12" and an empty field pass, and a letter typed
    // after "12" is not taken in. The validator holds back what the user enters; text set by
    // redraw is not filtered by it.
    m_supplier->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), m_supplier));
    m_supplier->setInputMethodHints(Qt::ImhDigitsOnly);
    m_supplier->addAction(PosIcon::icon(PosIcon::Kind::Truck), QLineEdit::LeadingPosition);
    // textEdited comes from the user's input and not from setText, so the text that redraw writes
    // into the field does not return to the state as an edit. The search and quantity fields rely
    // on the same difference.
    connect(m_supplier, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.editSupplierNumber(text); });
    row->addWidget(m_supplier, 1);
    m_supplierSearch = new QToolButton(box);
    m_supplierSearch->setObjectName(u"stockSupplierSearch"_s);
    m_supplierSearch->setIcon(PosIcon::icon(PosIcon::Kind::Search));
    m_supplierSearch->setIconSize(QSize(24, 24));
    m_supplierSearch->setMinimumSize(PosTheme::minimumTouch, PosTheme::minimumTouch);
    connect(m_supplierSearch, &QToolButton::clicked, this, [this] {
        // The search needs a navigator to work with, so without one no action is started. The
        // pointer is fetched at the click, since the page may not stand in a navigator yet while
        // it is being built.
        if (Navigator* nav = navigator()) {
            runAction(m_state, [this, nav] { return m_state.searchSupplier(*nav); });
        }
    });
    row->addWidget(m_supplierSearch);
    column->addLayout(row);
    m_supplierName = new ClampedLabel(3, box);
    m_supplierName->setObjectName(u"stockSupplierName"_s);
    column->addWidget(m_supplierName);
    return box;
}

// Holds the product search and, in a row below, the quantity, the gross quantity and the unit. The
// two quantities share the free width equally, while the unit keeps its fixed width.
QWidget* PosStockScreen::buildSearchBox(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_search = field(box, u"stockProductSearch"_s);
    m_search->addAction(PosIcon::icon(PosIcon::Kind::Search), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.editSearch(text); });
    m_scan = m_search->addAction(PosIcon::icon(PosIcon::Kind::BarcodeScanner),
                                 QLineEdit::TrailingPosition);
    m_scan->setObjectName(u"stockScanProduct"_s);
    connect(m_scan, &QAction::triggered, this, [this] {
        if (Navigator* nav = navigator()) {
            runAction(m_state, [this, nav] { return m_state.openBarcodeScanner(*nav); });
        }
    });
    // The text is read when Return is pressed and copied into the action, so what is submitted is
    // what stood in the field at that moment.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        const QString text = m_search->text();
        runAction(m_state, [this, text] { return m_state.submitSearch(text); });
    });
    column->addWidget(captioned(box, &m_productCaption, m_search));

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_quantity = field(box, u"stockQuantity"_s);
    // The hint concerns the on-screen keyboard and filters nothing. Whatever is typed goes to the
    // state as text, and redraw shows that text again, so a half-typed number is not reformatted.
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_quantity, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.editQuantity(text); });
    row->addWidget(captioned(box, &m_quantityCaption, m_quantity), 1);
    m_gross = field(box, u"stockGrossQuantity"_s);
    m_gross->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_gross->setPlaceholderText(u"0"_s);
    connect(m_gross, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.editGrossQuantity(text); });
    row->addWidget(captioned(box, &m_grossCaption, m_gross), 1);
    m_unit = new LabelledChoice(u"stockUnit"_s, box);
    m_unit->setFixedWidth(kUnitWidth);
    connect(m_unit, &LabelledChoice::chosen, this,
            [this](const QString& unit) { m_state.chooseUnit(unit); });
    row->addWidget(m_unit);
    column->addLayout(row);
    return box;
}

// Sets each fixed text again in the page's present locale. It runs once from the constructor and
// must be able to run at any later time, so it changes texts and the memory of what is shown, but
// makes no connections.
void PosStockScreen::retranslate() {
    m_title->setText(uiText(this, u"stock"_s));
    m_exit->setText(uiText(this, u"exit"_s));
    m_lockedTitle->setText(uiText(this, u"noStockAccess"_s));
    m_lockedRules->setText(uiText(this, u"stockAccessRules"_s));
    m_mode->setLabel(int(PosStockMode::inventory), uiText(this, u"inventory"_s));
    m_mode->setLabel(int(PosStockMode::entrance), uiText(this, u"entrance"_s));
    m_inventoryNotice->setText(PosText::of(locale()).inventoryWebCloseNotice());
    m_company->setCaption(PosText::of(locale()).config(u"company"_s));
    m_company->comboBox()->setPlaceholderText(uiText(this, u"selectCompany"_s));
    m_supplierCaption->setText(uiText(this, u"supplier"_s));
    m_supplier->setPlaceholderText(uiText(this, u"supplierNumber"_s));
    m_supplierSearch->setToolTip(uiText(this, u"search"_s));
    m_productCaption->setText(uiText(this, u"product"_s));
    m_search->setPlaceholderText(uiText(this, u"productSearchHint"_s));
    m_quantityCaption->setText(uiText(this, u"quantityShort"_s));
    m_quantity->setPlaceholderText(uiText(this, u"quantity"_s));
    m_grossCaption->setText(uiText(this, u"grossQuantity"_s));
    m_unit->setCaption(uiText(this, u"type"_s));
    m_scan->setToolTip(uiText(this, u"scanProduct"_s));
    m_voiceTitle->setText(uiText(this, u"quickVoiceText"_s));
    m_voiceCaption->setText(uiText(this, u"speakOrType"_s));
    m_voiceText->setPlaceholderText(u"Ex.: 45 do L50 | 1200 do por1234 cor 0"_s);
    m_voiceAdd->setText(uiText(this, u"add"_s));
    m_voiceClear->setText(uiText(this, u"clear"_s));
    m_voiceItemsTitle->setText(uiText(this, u"readByVoice"_s));
    // Forgetting what is shown makes the redraw below do it afresh. The voice button's tooltip and
    // the tooltips on the item tiles are set just when these differ from the state, and would
    // otherwise stay in the old language.
    m_shownListening.reset();
    m_shownVoiceItems.clear();
    // redrawProducts measures this room again only when the cards change, which a new language
    // alone does not bring about, so it is asked for here.
    keepStatusRoom();
    redraw();
}

// Brings every widget in line with the state. It can run at any time and as often as the state
// changes, so the steps that would disturb the user, such as setting a text or rebuilding tiles,
// first compare with what is already shown.
void PosStockScreen::redraw() {
    if (!m_state.canUseStock()) {
        // Nothing in the workspace is updated while it is locked; the first redraw with access
        // brings it up to date.
        m_body->setCurrentWidget(m_locked);
        return;
    }
    m_body->setCurrentWidget(m_workspace);
    const bool sending = m_state.sending();
    const bool entrance = m_state.mode() == PosStockMode::entrance;
    m_mode->setValue(int(m_state.mode()));
    m_inventoryNotice->setVisible(!entrance);
    redrawCompanies();

    m_supplierBox->setVisible(entrance);
    setTextKept(m_supplier, m_state.supplierNumber());
    m_supplier->setEnabled(!sending);
    m_supplierSearch->setEnabled(!sending);
    // The name is emptied as well as hidden when there is none, so no former supplier's name is
    // left in the label.
    m_supplierName->setFullText(m_state.supplierName().value_or(QString()));
    m_supplierName->setVisible(m_state.supplierName().has_value());

    setTextKept(m_search, m_state.searchText());
    setTextKept(m_quantity, m_state.quantityText());
    setTextKept(m_gross, m_state.grossQuantityText());
    m_unit->setEntries({{u"Un"_s, u"Un"_s}, {u"Br"_s, u"Br"_s}}, m_state.unit());

    // A box above the cards that comes, grows or goes while they stay
    // listed moves the page instead, so that no card moves under the finger.
    const QList<ProdutoPos> listed = m_productList->records();
    // Measured before the voice box, the cards and the status line are redrawn, since each of them
    // can shift the cards. Without cards there is no position worth keeping.
    const std::optional<int> cardsTop =
        listed.isEmpty() ? std::nullopt : std::optional(topOfCards());
    // Both results are kept in variables because both redraws have to run; joined directly in the
    // condition below, a change in the first would skip the second.
    const bool voiceChanged = redrawVoice();
    redrawProducts();
    const bool statusChanged =
        m_status->setMessage(m_state.statusMessage(), m_state.statusReportsSuccess());
    // The same data address means that the list still shares the records it had before, so the
    // cards are the same ones. The copy taken above keeps the old records alive, so a new list
    // cannot turn up at their address. After a new search the page is left where it is.
    if (cardsTop && (voiceChanged || statusChanged) &&
        m_productList->records().constData() == listed.constData()) {
        keepCardsAt(*cardsTop);
    }
    redrawFooter();
}

// The distance from the upper edge of the visible part of the page to the first card. It shrinks
// as the page is scrolled down and is negative once that edge of the list has left the view.
int PosStockScreen::topOfCards() const {
    return m_products->mapTo(m_page->viewport(), QPoint()).y();
}

// Scrolls by as much as the cards have moved. With the cards at 300 and the bar at 100, a box that
// grows by 40 puts them at 340; the bar goes to 100 + 340 - 300 = 140 and the cards are back at
// 300.
void PosStockScreen::keepCardsAt(int top) {
    // The column takes its new height first, so that the cards' position and the bar's range are
    // the new ones. The bar keeps its value within that range, so near either end of the page the
    // cards may still move by the rest.
    m_page->fitColumn();
    QScrollBar* bar = m_page->verticalScrollBar();
    bar->setValue(bar->value() + topOfCards() - top);
}

// Fills the choice with the session's companies, showing a label and giving back the code. The
// session's own company is passed as the current one, so each redraw sets the choice by the
// session and not by the last tap.
void PosStockScreen::redrawCompanies() {
    m_company->setVisible(m_state.offersCompanyChoice());
    if (!m_state.offersCompanyChoice()) {
        return;
    }
    QList<std::pair<QString, QString>> entries;
    for (const AccessibleCompany& company : m_state.session().companies()) {
        entries.append({PosStockScreenState::companyLabel(company), company.empresa});
    }
    m_company->setEntries(entries, m_state.session().empresa());
    m_company->setEnabled(!m_state.sending());
}

// While products are listed, the status line keeps the room of every status
// that may come without the list changing. Of those that name a product, the
// ones naming the widest description are the tallest.
void PosStockScreen::keepStatusRoom() {
    const QList<ProdutoPos>& listed = m_productList->records();
    if (listed.isEmpty()) {
        // With no cards listed nothing can move under a finger, so the reserved room is given up.
        m_status->keepRoomFor({});
        return;
    }
    // A style sheet's font reaches a widget when it is polished, which otherwise happens at its
    // first showing. Without this an early call would measure with another font.
    m_status->notice()->ensurePolished();
    const QFontMetrics metrics(m_status->notice()->font());
    QString widest;
    // Starts below zero so that even an empty description, with width 0, counts as found. Widths
    // are compared in pixels and not in letters, because "WWW" can be wider than "iiii"; of equal
    // widths the first one stays.
    int widestAdvance = -1;
    for (const ProdutoPos& product : listed) {
        const QString description = PosStockScreenState::productDescription(product);
        const int advance = metrics.horizontalAdvance(description);
        if (advance > widestAdvance) {
            widest = description;
            widestAdvance = advance;
        }
    }
    m_status->keepRoomFor(m_state.statusesWhileListed(widest));
}

// While a search runs the list is given no records, so the old cards go and their reserved status
// room with them. The result then arrives as a change of records.
void PosStockScreen::redrawProducts() {
    const bool loading = m_state.loading();
    m_loading->setVisible(loading);
    // The strip stands in the cards' place while a search runs. The list
    // itself never hides, which would lay out the whole window at once.
    if (m_productList->setRecords(loading ? QList<ProdutoPos>() : m_state.products())) {
        // The room for the status line is set first, because it adds to the height to which the
        // column is then fitted.
        keepStatusRoom();
        m_page->fitColumn();
    }
    // Outside the condition, because sending begins and ends without a change in the records.
    m_productCards->setBusy(m_state.sending());
}

// The product is copied into the action, so it stays valid when the list is filled anew during the
// sending. The navigator may be null here and is passed on as it is, so a tap starts the sending
// even without one.
void PosStockScreen::send(const ProdutoPos& product) {
    Navigator* nav = navigator();
    runAction(m_state, [this, product, nav] { return m_state.sendProduct(product, nav); });
}

void PosStockScreen::redrawFooter() {
    // redraw comes here at every change of the state, so the line is kept until the session's
    // company differs from the one it was made for. Deleting the old line also takes it out of the
    // row.
    if (m_footerLine && m_footerCompany == m_state.session().empresa()) {
        return;
    }
    delete m_footerLine;
    m_footerLine = new SessionCompanyFooter(m_state.session(), m_footer);
    m_footerRow->addWidget(m_footerLine, 1);
    m_footerCompany = m_state.session().empresa();
}

// Offers two ways to the same text: speaking, by the toggle in the header, and typing in the
// field. Both the add button and the field's own submission hand the text over to become items.
QWidget* PosStockScreen::buildVoiceBox(QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(u"stockVoiceBox"_s);
    box->setStyleSheet(PosTheme::styleSheet(
        u"QFrame#stockVoiceBox { background: @surface; border: 1px solid @outlineVariant;"
        " border-radius: 12px; }"_s));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 10, 14, 12);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* microphone = new QLabel(box);
    microphone->setPixmap(PosIcon::pixmap(PosIcon::Kind::Microphone, 22,
                                          PosTheme::colour(PosTheme::Colour::voiceMark)));
    header->addWidget(microphone);
    m_voiceTitle = new QLabel(box);
    m_voiceTitle->setStyleSheet(u"font-weight: 700;"_s);
    header->addWidget(m_voiceTitle, 1);
    m_voiceToggle = new QToolButton(box);
    m_voiceToggle->setObjectName(u"stockVoiceToggle"_s);
    m_voiceToggle->setIconSize(QSize(24, 24));
    m_voiceToggle->setMinimumSize(PosTheme::minimumTouch, PosTheme::minimumTouch);
    m_voiceToggle->setAutoRaise(true);
    connect(m_voiceToggle, &QToolButton::clicked, this,
            [this] { runAction(m_state, [this] { return m_state.toggleStockVoice(); }); });
    header->addWidget(m_voiceToggle);
    column->addLayout(header);

    m_voiceCaption = caption(box);
    column->addWidget(m_voiceCaption);
    // The field's frame carries the speaking person at its start, as the
    // one-line fields carry their icons.
    auto* field = new QFrame(box);
    field->setObjectName(u"stockVoiceField"_s);
    field->setStyleSheet(PosTheme::styleSheet(
        u"QFrame#stockVoiceField { background: white; border: 1px solid @control;"
        " border-radius: 8px; }"_s));
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(10, 0, 4, 0);
    fieldRow->setSpacing(4);
    auto* speaking = new QLabel(field);
    speaking->setObjectName(u"stockVoiceFieldIcon"_s);
    speaking->setPixmap(PosIcon::pixmap(PosIcon::Kind::SpeakingPerson, 20,
                                        PosTheme::colour(PosTheme::Colour::ink)));
    fieldRow->addWidget(speaking, 0, Qt::AlignVCenter);
    m_voiceText = new SubmittingTextEdit(field);
    m_voiceText->setObjectName(u"stockVoiceText"_s);
    // Tab moves on to the next widget as in the one-line fields; a text edit would otherwise
    // insert a tab character.
    m_voiceText->setTabChangesFocus(true);
    m_voiceText->setFrameShape(QFrame::NoFrame);
    m_voiceText->setStyleSheet(
        u"QPlainTextEdit#stockVoiceText { background: transparent; border: none; }"_s);
    m_voiceText->setLineRange(1, 3);
    m_voiceText->setMinimumHeight(PosTheme::minimumTouch);
    // Unlike textEdited of a line edit, textChanged also comes when redrawVoice sets the text. The
    // comparison stops that echo, which would otherwise go to the state as an edit and set off
    // another redraw.
    connect(m_voiceText, &QPlainTextEdit::textChanged, this, [this] {
        if (m_voiceText->toPlainText() != m_state.voiceText()) {
            m_state.editVoiceText(m_voiceText->toPlainText());
        }
    });
    // No text is passed along: the handler above has already brought the state up to the last
    // change in the field.
    connect(m_voiceText, &SubmittingTextEdit::submitted, this, [this] { m_state.addVoiceText(); });
    fieldRow->addWidget(m_voiceText, 1);
    column->addWidget(field);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_voiceAdd = new QPushButton(PosIcon::icon(PosIcon::Kind::Upload), {}, box);
    m_voiceAdd->setObjectName(u"stockVoiceAdd"_s);
    m_voiceAdd->setMinimumHeight(PosTheme::minimumTouch);
    connect(m_voiceAdd, &QPushButton::clicked, this, [this] { m_state.addVoiceText(); });
    buttons->addWidget(m_voiceAdd, 1);
    m_voiceClear = new QPushButton(PosIcon::icon(PosIcon::Kind::Close), {}, box);
    m_voiceClear->setObjectName(u"stockVoiceClear"_s);
    m_voiceClear->setMinimumHeight(PosTheme::minimumTouch);
    connect(m_voiceClear, &QPushButton::clicked, this, [this] { m_state.clearVoiceItems(); });
    buttons->addWidget(m_voiceClear, 1);
    column->addLayout(buttons);
    return box;
}

// The tiles get a layout of their own below the title, so redrawVoice can empty it completely and
// leave the title standing. The box is hidden while there are no items.
QWidget* PosStockScreen::buildVoiceItemsBox(QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(u"stockVoiceItems"_s);
    box->setStyleSheet(PosTheme::styleSheet(
        u"QFrame#stockVoiceItems { background: @surface; border: 1px solid @outlineVariant;"
        " border-radius: 12px; }"_s));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(6);
    m_voiceItemsTitle = new QLabel(box);
    m_voiceItemsTitle->setStyleSheet(u"font-weight: 700;"_s);
    column->addWidget(m_voiceItemsTitle);
    m_voiceItems = new QVBoxLayout;
    m_voiceItems->setSpacing(4);
    column->addLayout(m_voiceItems);
    return box;
}

QWidget* PosStockScreen::voiceItemTile(const StockVoiceItem& item, QWidget* parent) {
    auto* tile = new QWidget(parent);
    // redrawVoice finds the tile of a removed item by this name, so the prefix must be the same in
    // both places and the ids must differ among the items shown.
    tile->setObjectName(u"stockVoiceItem-"_s + item.id);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* quantity = new QLabel(item.quantity, tile);
    quantity->setObjectName(u"stockVoiceQuantity"_s);
    quantity->setAlignment(Qt::AlignCenter);
    quantity->setMinimumWidth(kVoicePillWidth);
    quantity->setStyleSheet(PosTheme::styleSheet(
        u"QLabel#stockVoiceQuantity { background: @primaryContainer; border-radius: 12px;"
        " padding: 4px 10px; font-weight: 700; }"_s));
    // Its own height, centred in the touch-high row: a pill, not a block.
    row->addWidget(quantity, 0, Qt::AlignVCenter);
    // Takes the free width and at most two lines, so a long label cannot push the buttons out of
    // the tile.
    auto* label = new ClampedLabel(2, tile);
    label->setFullText(item.label());
    label->setStyleSheet(u"font-weight: 700;"_s);
    row->addWidget(label, 1);
    auto* use = new QToolButton(tile);
    use->setObjectName(u"stockVoiceUse"_s);
    use->setIcon(PosIcon::icon(PosIcon::Kind::Search));
    use->setToolTip(uiText(this, u"use"_s));
    use->setMinimumSize(PosTheme::minimumTouch, PosTheme::minimumTouch);
    use->setAutoRaise(true);
    // The item is copied into the handler and again into the action, so neither depends on the
    // tile or on the state's list, which may both change while the action runs.
    connect(use, &QToolButton::clicked, this, [this, item] {
        runAction(m_state, [this, item] { return m_state.useVoiceItem(item); });
    });
    row->addWidget(use);
    auto* remove = new QToolButton(tile);
    remove->setObjectName(u"stockVoiceRemove"_s);
    remove->setIcon(PosIcon::icon(PosIcon::Kind::Close));
    remove->setToolTip(uiText(this, u"remove"_s));
    remove->setMinimumSize(PosTheme::minimumTouch, PosTheme::minimumTouch);
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this,
            [this, id = item.id] { m_state.removeVoiceItem(id); });
    row->addWidget(remove);
    return tile;
}

// Returns whether the voice part may have changed its height, which tells redraw to put the cards
// back in place. A changed button or tooltip does not count, and neither does an item whose row
// keeps its room.
bool PosStockScreen::redrawVoice() {
    const bool listening = m_state.listening();
    // The remembered value is empty at first and after retranslate. Empty equals neither true nor
    // false, so the icon and tooltip are then set in either case.
    if (m_shownListening != listening) {
        m_shownListening = listening;
        m_voiceToggle->setIcon(
            PosIcon::icon(listening ? PosIcon::Kind::Stop : PosIcon::Kind::Microphone));
        m_voiceToggle->setToolTip(uiText(this, listening ? u"stop"_s : u"speak"_s));
    }
    // The field grows and shrinks with its lines.
    const bool retyped = m_voiceText->toPlainText() != m_state.voiceText();
    // True when the state changed the text by itself, as after speech or clearing. While the user
    // types, both sides are already equal and the cursor is left alone.
    if (retyped) {
        m_voiceText->setPlainText(m_state.voiceText());
        // Setting the whole text puts the cursor at the start; at the end the user can type on.
        m_voiceText->moveCursor(QTextCursor::End);
    }
    // A text of nothing but blanks leaves the button disabled.
    m_voiceAdd->setEnabled(!m_state.voiceText().trimmed().isEmpty());
    m_voiceClear->setEnabled(!m_state.voiceItems().isEmpty());
    const QList<StockVoiceItem>& items = m_state.voiceItems();
    // Asks for the box's own hidden flag, not isVisible, which is also false while the page around
    // it is not on screen.
    const bool boxShown = !m_voiceItemsBox->isHidden();
    m_voiceItemsBox->setVisible(!items.isEmpty());
    // The first value says shown and the second says hidden, so equal values mean a change: shown
    // before and hidden now is true and true. Shown before and still shown is true and false, no
    // change.
    const bool boxChanged = retyped || boxShown == m_voiceItemsBox->isHidden();
    if (m_shownVoiceItems == items) {
        return boxChanged;
    }
    // Taking out the last item does not come this way: the box is hidden then, and the rebuild
    // below also clears the hidden tiles that were keeping their room.
    if (!items.isEmpty() && isLeftOf(items, m_shownVoiceItems)) {
        // A removed item leaves its row's room, so that the buttons of the
        // next do not slide under the finger that removed it.
        for (const StockVoiceItem& item : m_shownVoiceItems) {
            if (!items.contains(item)) {
                keepRoomOf(m_voiceItemsBox->findChild<QWidget*>(u"stockVoiceItem-"_s + item.id,
                                                                Qt::FindDirectChildrenOnly));
            }
        }
        // The shorter list is remembered, so a tile hidden once is not looked for again. With A,
        // B, C shown, removing B and then C hides one tile each time, and A does not move.
        m_shownVoiceItems = items;
        return boxChanged;
    }
    // takeAt hands the layout entry to the caller, and deleting the entry does not delete its
    // widget, so both are deleted. This also removes tiles that were hidden to keep their room.
    while (QLayoutItem* entry = m_voiceItems->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    m_shownVoiceItems = items;
    for (const StockVoiceItem& item : m_shownVoiceItems) {
        QWidget* tile = voiceItemTile(item, m_voiceItemsBox);
        m_voiceItems->addWidget(tile);
        // Shown now, not once the event loop turns, and its page learns the
        // box's new height now, not once the box's own layout has run.
        tile->show();
    }
    // The box works out its layout at once and tells its parent that its size has changed, so the
    // height is right when redraw measures the cards again in this same pass.
    m_voiceItemsBox->layout()->activate();
    m_voiceItemsBox->updateGeometry();
    // The height may turn out the same after a rebuild. That does no harm, since keepCardsAt then
    // finds a difference of 0 and leaves the bar where it is.
    return true;
}
