/*
 * Builds the article search dialog and ties its widgets to a ClassicArticleSearchState, which
 * holds the query, the results and the message. Input goes one way: typed text through setQuery(),
 * and searches and scans through start(). It comes back the other way when the state emits
 * changed() and redraw() copies the whole state into the widgets. A tapped row finishes the dialog
 * with its record, and "Cancelar" finishes it with no value.
 */
#include "sales/classic_article_search_dialog.h"

#include "foundation/edge_runner.h"
#include "ui/navigator.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"
#include "ui/record_row_delegate.h"
#include "ui/routes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QSize kContentSize(620, 430);

// Pushes the camera page over whatever shows the dialog and waits for its code.
QCoro::Task<std::optional<QString>> readBarcodeOver(QPointer<QWidget> dialog) {
    // A dialog that is gone, or that has no navigator above it, reads as a cancelled scan: the
    // empty answer makes the state's scan() return without touching the query.
    Navigator* navigator = dialog ? Navigator::of(dialog) : nullptr;
    if (!navigator) {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> reading =
        navigator->pushNamed<QString>(Routes::barcodeScanner);
    co_return co_await reading;
}

// An article: the description over the reference, the price at the row's end.
RecordRowDelegate::Look articleLook() {
    using Colour = PosTheme::Colour;
    RecordRowDelegate::Look look;
    look.frame = RecordRowDelegate::Look::Frame::band;
    look.padding = {12, 8, 12, 8};
    look.minimumHeight = PosTheme::comfortableTouch + 8;
    look.title = {PosTheme::Font::body, QFont::Normal, Colour::onSurface};
    look.detail = {PosTheme::Font::caption, QFont::Normal, Colour::mutedText};
    look.trailing = {PosTheme::Font::body, QFont::Medium, Colour::onSurface};
    return look;
}

// The button shows an icon and no text, so the tool tip doubles as the name a screen reader
// speaks.
QToolButton* fieldAction(PosIcon::Kind kind, const QString& toolTip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(PosIcon::icon(kind));
    button->setIconSize(QSize(24, 24));
    button->setMinimumSize(PosTheme::minimumTouch, PosTheme::minimumTouch);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// The state is built before any of the widgets exist. That is fine for the reader lambda, which
// merely stores the dialog's pointer here and looks for the navigator when a scan starts.
ClassicArticleSearchDialog::ClassicArticleSearchDialog(
    GlobalData session, QString entity, std::shared_ptr<const SoapTransport> transport,
    QWidget* parent)
    : NavigatorDialog(parent),
      m_state(
          std::move(session), std::move(entity),
          [this] { return readBarcodeOver(QPointer<QWidget>(this)); }, std::move(transport)) {
    // The selectors below match object names, here and on the widgets created further down.
    // Renaming a widget without its selector silently drops its styling.
    setObjectName(QStringLiteral("articleSearch"));
    setStyleSheet(PosTheme::styleSheet(QStringLiteral(
        "#articleSearch { background: @surface; border-radius: 12px; }"
        " #dialogTitle { color: @onSurface; font-size: @dialogTitleSize; font-weight: 500; }"
        " #searchBox { border: 1px solid @control; border-radius: 8px; background: @surface; }"
        " #searchBox QLineEdit { border: none; font-size: @bodySize; padding: 4px 8px; }"
        " #fieldLabel { color: @secondaryText; font-size: @captionSize; }"
        " #searchMessage { color: @secondaryText; font-size: @bodySize; }"
        " QProgressBar { border: none; background: @primaryContainer; max-height: 3px; }"
        " QProgressBar::chunk { background: @primary; }")));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Pesquisar artigo"));
    heading->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(heading);

    auto* content = new QWidget;
    // The fixed size keeps the dialog from jumping when the progress bar and the message come and
    // go. The results list is the item with stretch, so it gives up or takes back the height.
    content->setFixedSize(kContentSize);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* label = new QLabel(QStringLiteral("Referência, descrição ou EAN"));
    label->setObjectName(QStringLiteral("fieldLabel"));
    column->addWidget(label);
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("searchBox"));
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(4, 2, 4, 2);
    boxRow->setSpacing(0);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setAccessibleName(label->text());
    m_field->setMinimumHeight(PosTheme::minimumTouch);
    boxRow->addWidget(m_field, 1);
    m_scan =
        fieldAction(PosIcon::Kind::BarcodeScanner, QStringLiteral("Ler código de barras"), box);
    m_search = fieldAction(PosIcon::Kind::Search, QStringLiteral("Pesquisar"), box);
    boxRow->addWidget(m_scan);
    boxRow->addWidget(m_search);
    column->addWidget(box);
    // Whoever gives the dialog the focus gives it to the field, also when the
    // dialog is back from under the camera page.
    setFocusProxy(m_field);

    m_progress = new QProgressBar;
    // A range of 0 to 0 turns the bar into Qt's busy indicator, since a search has no measurable
    // progress.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    column->addWidget(m_progress);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("searchMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(m_message);
    m_results = new RecordListView;
    m_results->setObjectName(QStringLiteral("searchResults"));
    m_results->setProperty("ground", QStringLiteral("surface"));
    m_results->setRecordDelegate(new RecordRowDelegate(articleLook(), m_results));
    // The list keeps whole ProdutoPos records and derives the row texts from them, so a tap can
    // answer with the article itself instead of its display text.
    m_model = new RecordList<ProdutoPos>(
        [](const ProdutoPos& article) {
            return RecordRow{.title = ClassicArticleSearchState::shownDescription(article),
                             .detail = article.referencia,
                             .trailing = ClassicArticleSearchState::shownPrice(article)};
        },
        m_results);
    m_results->setModel(m_model);
    column->addWidget(m_results, 1);
    layout->addWidget(content);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"));
    cancel->setFlat(true);
    cancel->setMinimumSize(64, PosTheme::minimumTouch);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    // setQuery() emits nothing, so typing causes no redraw. When redraw() sets the field's text,
    // this slot writes the same text back into the state and the cycle ends there.
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state.setQuery(text); });
    // The field stays enabled during a search, unlike the two buttons, so Enter can start a second
    // search while one is running. The state copes by letting the newest request win.
    connect(m_field, &QLineEdit::returnPressed, this,
            [this] { start(&ClassicArticleSearchState::runSearch); });
    connect(m_search, &QToolButton::clicked, this,
            [this] { start(&ClassicArticleSearchState::runSearch); });
    connect(m_scan, &QToolButton::clicked, this,
            [this] { start(&ClassicArticleSearchState::scan); });
    connect(m_results, &RecordListView::tapped, this,
            [this](int row) { finish(QVariant::fromValue(m_model->record(row))); });
    connect(&m_state, &ScreenState::changed, this, &ClassicArticleSearchDialog::redraw);
    // Brings the widgets in line with the fresh state: without this the busy bar and the empty
    // message would show until the first change.
    redraw();
}

// Runs one of the state's coroutines and shows an error that escapes it as a notification. Such an
// error may arrive after the dialog has been destroyed, so the handler holds a QPointer and drops
// the text in that case. A failed search normally ends as the state's own message; a failing
// barcode reader is not caught there.
void ClassicArticleSearchDialog::start(QCoro::Task<> (ClassicArticleSearchState::*action)()) {
    const QPointer<ClassicArticleSearchDialog> self(this);
    EdgeRunner::start([this, action]() -> QCoro::Task<> { return (m_state.*action)(); },
                      [self](const QString& text) {
                          if (self) {
                              if (Navigator* navigator = Navigator::of(self)) {
                                  navigator->showNotification(text);
                              }
                          }
                      });
}

void ClassicArticleSearchDialog::redraw() {
    const bool searching = m_state.searching();
    m_scan->setEnabled(!searching);
    m_search->setEnabled(!searching);
    m_progress->setVisible(searching);
    // setText() moves the cursor to the end and drops the undo history, so it runs just when the
    // texts differ, as after a scan. Without the test, a redraw would disturb somebody editing in
    // the middle of the text.
    if (m_field->text() != m_state.query()) {
        m_field->setText(m_state.query());
    }
    m_message->setVisible(m_state.message().has_value());
    m_message->setText(m_state.message().value_or(QString()));
    // The list jumps to the top when setRecords() returns true; on other redraws the user's scroll
    // position stays.
    if (m_model->setRecords(m_state.results())) {
        m_results->scrollToTop();
    }
}
