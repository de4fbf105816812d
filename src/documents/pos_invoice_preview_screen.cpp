/*
 * Shows one document as paper on screen, with controls for roll width, second language, printing,
 * PDF and e-mail. Decisions lie with m_state: the controls pass clicks to it, and its changed
 * signal runs redraw, which copies its values back into the widgets. Printing and the PDF and
 * e-mail actions go through runAction. When the state needs an e-mail address it calls back into
 * askAddress, which opens a dialog and waits for the answer.
 */
#include "documents/pos_invoice_preview_screen.h"

#include "documents/document_paper.h"
#include "documents/pos_email_address_dialog.h"
#include "i18n/pos_text.h"
#include "ui/flow_layout.h"
#include "ui/navigator.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/progress_ring.h"
#include "ui/touch_combo_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kContentWidth = 720;
constexpr int kPaperColumn = 338;
constexpr int kPillGap = 8;
constexpr int kLanguageBoxWidth = 230;
constexpr int kLanguageBoxHeight = 36;
constexpr int kRingDiameter = 22;

const QColor kSelectedPill(0x0E, 0x87, 0x96);
const QColor kUnselectedPill(0x64, 0x74, 0x8B);
const QColor kDarkPill(0x26, 0x34, 0x46);
const QColor kDisabledPill(0x9C, 0xA3, 0xAF);

QPushButton* pill(const QString& name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// White on the accent holds 4.26:1, short of 4.5: the labels are large text,
// which 3:1 is enough for.
void paintPill(QPushButton* button, const QColor& fill) {
    // Both rules take the same fill, so a disabled button gets its colour from the caller, not
    // from the platform's greying. The fill goes in before PosTheme::styleSheet handles the names
    // that start with @.
    button->setStyleSheet(PosTheme::styleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; font-weight: 700;"
                       " font-size: @largeLabelSize;"
                       " border: none; border-radius: 20px; padding: 0 20px; min-height: 40px; }"
                       " QPushButton:disabled { background: %1; color: white; }")
            .arg(fill.name())));
}

// A click flips a checkable button by itself; setChecked brings it back to what the model says, so
// the pill follows the state and not the last click.
void showActionPill(QPushButton* button, const ActionPill& model) {
    button->setText(model.label);
    button->setCheckable(true);
    button->setChecked(model.selected);
    paintPill(button, model.selected ? kSelectedPill : kUnselectedPill);
}

void showDarkPill(QPushButton* button, const DarkPill& model) {
    button->setText(model.label);
    button->setEnabled(model.enabled());
    paintPill(button, model.enabled() ? kDarkPill : kDisabledPill);
}

}  // namespace

PosInvoicePreviewScreen::PosInvoicePreviewScreen(PosInvoice invoice, GlobalData session,
                                                 QWidget* parent)
    : PosInvoicePreviewScreen(std::move(invoice), std::move(session), {}, parent) {}

PosInvoicePreviewScreen::PosInvoicePreviewScreen(PosInvoice invoice, GlobalData session,
                                                 PosInvoicePreviewState::Dependencies dependencies,
                                                 QWidget* parent)
    : TitleBarPage(kContentWidth, parent),
      m_state(std::move(invoice), std::move(session), std::move(dependencies)) {
    // The callback holds this screen, which is sound because m_state is a member and does not
    // outlive it.
    m_state.setAddressDialog([this](PosEmailSuggestionResult suggestions) {
        return askAddress(std::move(suggestions));
    });
    showNotificationsOf(m_state);
    connect(&m_state, &ScreenState::changed, this, &PosInvoicePreviewScreen::redraw);
    connect(&m_state, &PosInvoicePreviewState::closeRequested, this,
            [this](bool result) { finish(result); });
    // The order matters: build makes the widgets, retranslate writes to them and ends in redraw,
    // which fills m_toolbar. initState comes last, so that a change it signals finds all of this
    // in place.
    build();
    retranslate();
    m_state.initState();
}

void PosInvoicePreviewScreen::build() {
    m_print = addBarAction(PosIcon::Kind::Printer, QString());
    m_print->setObjectName(QStringLiteral("printControl"));
    // The ring is a child of the print button and centred in it by a layout; redraw shows it in
    // the icon's place while printing.
    m_printRing =
        new ProgressRing(kRingDiameter, PosTheme::colour(PosTheme::Colour::onPrimary), m_print);
    auto* ringHolder = new QHBoxLayout(m_print);
    ringHolder->setContentsMargins(0, 0, 0, 0);
    ringHolder->addWidget(m_printRing, 0, Qt::AlignCenter);
    m_printRing->hide();
    connect(m_print, &QToolButton::clicked, this, [this] {
        // The button stays enabled during printing, so a second click has to be dropped here or it
        // would start another print.
        if (!m_state.printing()) {
            runAction(m_state, [this] { return m_state._printInvoice(); });
        }
    });

    // Above the scrolling document, so that it stays in view over its whole length.
    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("previewWarning"));
    // A warning containing markup characters is shown as written instead of being read as rich
    // text.
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(PosTheme::styleSheet(QStringLiteral(
        "#previewWarning { background: @errorContainer; color: @error; font-size: @bodySize;"
        " font-weight: 700; border: 1px solid @error; border-radius: 8px; padding: 10px 14px; }")));
    setHeader(m_warning);
    // Read only after setHeader: before that call the parent is this whole screen, and hiding it
    // would hide the page.
    m_warningRow = m_warning->parentWidget();
    m_warningRow->hide();

    auto* languageRow = new QWidget(this);
    auto* row = new QHBoxLayout(languageRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addStretch();
    m_languageLabel = new QLabel(languageRow);
    m_languageLabel->setObjectName(QStringLiteral("secondLanguageLabel"));
    row->addWidget(m_languageLabel);
    m_language = new TouchComboBox(languageRow);
    m_language->setObjectName(QStringLiteral("secondLanguage"));
    m_language->setMinimumContentsLength(8);
    m_language->setMaximumSize(kLanguageBoxWidth, kLanguageBoxHeight);
    // Appended to the box's own sheet instead of replacing it, so the rest of its look stays while
    // the height is held to that of setMaximumSize.
    m_language->setStyleSheet(
        m_language->styleSheet() +
        QStringLiteral(" QComboBox { min-height: 0; max-height: %1px; }").arg(kLanguageBoxHeight));
    // activated comes from a user's choice and not from setCurrentIndex, so the update in redraw
    // does not call back into the state. The index is looked up in PosDocumentLanguage::values(),
    // so the entries must be listed in that order.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        const QList<PosDocumentLanguage>& values = PosDocumentLanguage::values();
        if (index >= 0 && index < values.size()) {
            m_state.setSecondLanguage(values[index]);
        }
    });
    row->addWidget(m_language, 1);
    row->addStretch();
    contentLayout()->addWidget(languageRow);

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("previewToolbar"));
    auto* flow = new FlowLayout(toolbar, kPillGap);
    m_narrow = pill(QStringLiteral("pill58"), toolbar);
    m_wide = pill(QStringLiteral("pill80"), toolbar);
    m_pdf = pill(QStringLiteral("pillPdf"), toolbar);
    m_email = pill(QStringLiteral("pillEmail"), toolbar);
    for (QPushButton* button : {m_narrow, m_wide, m_pdf, m_email}) {
        flow->addWidget(button);
    }
    // The handlers read m_toolbar at the moment of the click, so they run the actions of the
    // latest redraw. The two width actions are called without a test and must be set in each
    // toolbar the state returns; those of PDF and e-mail may be empty.
    connect(m_narrow, &QPushButton::clicked, this, [this] { m_toolbar.narrow.action(); });
    connect(m_wide, &QPushButton::clicked, this, [this] { m_toolbar.wide.action(); });
    connect(m_pdf, &QPushButton::clicked, this, [this] {
        if (m_toolbar.pdf.action) {
            runAction(m_state, m_toolbar.pdf.action);
        }
    });
    connect(m_email, &QPushButton::clicked, this, [this] {
        if (m_toolbar.email.action) {
            runAction(m_state, m_toolbar.email.action);
        }
    });
    contentLayout()->addWidget(toolbar);

    auto* sheetRow = new QWidget(this);
    auto* sheetLayout = new QHBoxLayout(sheetRow);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    // The invoice is handed over once, here; redraw later renews only the width and the language.
    m_paper = new DocumentPaper(m_state.invoice(), m_state.layout() == PreviewLayout::mm58,
                                m_state.secondLanguage(), sheetRow);
    m_paper->setObjectName(QStringLiteral("documentPaper"));
    m_paper->setFixedWidth(kPaperColumn);
    // A Portuguese document reads left to right in any interface.
    m_paper->setLayoutDirection(Qt::LeftToRight);
    sheetLayout->addStretch();
    sheetLayout->addWidget(m_paper);
    sheetLayout->addStretch();
    contentLayout()->addWidget(sheetRow);
    contentLayout()->addStretch();
}

void PosInvoicePreviewScreen::retranslate() {
    const PosText texts = PosText::of(locale());
    setTitle(texts.ui(QStringLiteral("document")));
    m_print->setToolTip(texts.ui(QStringLiteral("print")));
    // The button has an icon and no text, so a screen reader needs this name.
    m_print->setAccessibleName(m_print->toolTip());
    m_languageLabel->setText(texts.ui(QStringLiteral("secondLanguage")) + u':');
    refreshLanguages();
    redraw();
}

// Pairs each label in the interface language with the language's name as its key, and selects the
// current one by that key. Runs again on retranslation because the labels change with the locale.
void PosInvoicePreviewScreen::refreshLanguages() {
    QList<std::pair<QString, QString>> entries;
    for (const SecondLanguageEntry& entry :
         m_state._secondaryLanguageSelector(PosText::of(locale()))) {
        entries.append({entry.label, entry.language.name()});
    }
    m_language->setEntries(entries, m_state.secondLanguage().name());
}

// Sets each control from the state whatever changed, so it may run at any time after build and as
// often as needed.
void PosInvoicePreviewScreen::redraw() {
    m_warning->setText(m_state.warning());
    m_warning->setAccessibleName(m_state.warning());
    m_warningRow->setVisible(!m_state.warning().isEmpty());

    const bool printing = m_state.printing();
    m_print->setIcon(printing ? QIcon()
                              : PosIcon::icon(PosIcon::Kind::Printer,
                                              PosTheme::colour(PosTheme::Colour::onPrimary)));
    m_printRing->setVisible(printing);

    const int current = int(PosDocumentLanguage::values().indexOf(m_state.secondLanguage()));
    // Left alone when already right. The index counts in values(), the same order the choice
    // handler relies on.
    if (m_language->currentIndex() != current) {
        m_language->setCurrentIndex(current);
    }

    // The new model replaces the old before the pills are painted, so the label a user sees and
    // the action a click runs come from the same toolbar.
    m_toolbar = m_state._toolbar(PosText::of(locale()));
    showActionPill(m_narrow, m_toolbar.narrow);
    showActionPill(m_wide, m_toolbar.wide);
    showDarkPill(m_pdf, m_toolbar.pdf);
    showDarkPill(m_email, m_toolbar.email);

    m_paper->setCompact(m_state.layout() == PreviewLayout::mm58);
    m_paper->setLanguage(m_state.secondLanguage());
}

QCoro::Task<std::optional<EmailSelection>> PosInvoicePreviewScreen::askAddress(
    PosEmailSuggestionResult suggestions) {
    // Without a navigator there is nowhere to show a dialog, so the answer is none and no dialog
    // is made.
    Navigator* shown = navigator();
    if (!shown) {
        co_return std::nullopt;
    }
    auto* dialog = new PosEmailAddressDialog(std::move(suggestions), PosText::of(locale()));
    auto answering = shown->showDialog<EmailSelection>(dialog);
    // Suspends this coroutine until the dialog is answered, without blocking the event loop, so
    // the screen goes on reacting meanwhile.
    co_return co_await answering;
}
