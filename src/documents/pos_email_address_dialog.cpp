/*
 * Builds the dialog that asks for a recipient and keeps the suggestion list and the text field in
 * step. The field's text is the one state that counts: a tap on a row writes into the field, the
 * field's change signal calls redraw, and redraw derives the checked row from the text. Send reads
 * the same text, shows a message and stays open when the address is unusable, and otherwise
 * finishes with the address and the suggestions. Without suggestions the list and its model are
 * not created and stay null.
 */
#include "documents/pos_email_address_dialog.h"

#include "client/email_address.h"
#include "i18n/pos_text.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"
#include "ui/record_row_delegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A suggestion: the mark (checked while the field holds its address), the
// address in bold on one line, its source beneath; rules between them.
RecordRowDelegate::Look candidateLook() {
    using Colour = PosTheme::Colour;
    RecordRowDelegate::Look look;
    look.frame = RecordRowDelegate::Look::Frame::band;
    look.ruleUnderLast = false;
    look.padding = {8, 6, 8, 6};
    look.minimumHeight = PosTheme::comfortableTouch + 8;
    look.leading = RecordRowDelegate::Look::Leading::mark;
    look.icon = PosIcon::Kind::Envelope;
    look.chosenIcon = PosIcon::Kind::CheckCircle;
    look.iconSize = 22;
    look.title = {PosTheme::Font::body, QFont::Bold, Colour::onSurface};
    look.detail = {PosTheme::Font::caption, QFont::Normal, Colour::mutedText};
    return look;
}

}  // namespace

// The two error messages are fetched here and stored, because texts is not kept after
// construction. From here on the suggestions must be read from m_suggestions, as the parameter has
// been moved from.
PosEmailAddressDialog::PosEmailAddressDialog(PosEmailSuggestionResult suggestions,
                                             const PosText& texts, QWidget* parent)
    : NavigatorDialog(parent),
      m_suggestions(std::move(suggestions)),
      m_enterEmail(texts.ui(QStringLiteral("enterEmail"))),
      m_invalidEmail(texts.ui(QStringLiteral("invalidEmail"))) {
    setMinimumWidth(360);
    setMaximumWidth(480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(0);
    auto* heading = new QLabel(texts.ui(QStringLiteral("sendDocumentEmail")), this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setWordWrap(true);
    heading->setStyleSheet(
        PosTheme::styleSheet(QStringLiteral("font-size: @dialogTitleSize; font-weight: 500;")));
    layout->addWidget(heading);
    layout->addSpacing(16);

    // With no suggestions m_list and m_candidates stay null, so list() returns null and redraw has
    // to test before use.
    if (!m_suggestions.candidates.isEmpty()) {
        m_list = new RecordListView(this);
        m_list->setObjectName(QStringLiteral("emailCandidates"));
        m_list->setProperty("ground", QStringLiteral("surface"));
        // Delegate and model both take the list as their parent, so they are destroyed with it.
        auto* rows = new RecordRowDelegate(candidateLook(), m_list);
        m_list->setRecordDelegate(rows);
        m_candidates = new RecordList<PosEmailCandidate>(
            [](const PosEmailCandidate& candidate) {
                return RecordRow{.title = candidate.email, .detail = candidate.source};
            },
            m_list);
        // The model gets the candidates in their own order, so a row number is also an index into
        // m_suggestions.candidates. choose and checkedRow both depend on that.
        m_candidates->setRecords(m_suggestions.candidates);
        m_list->setModel(m_candidates);
        // Up to the list's height the dialog shows every suggestion; beyond it they scroll.
        m_list->setFixedHeight(
            std::min(kListMaxHeight, int(m_suggestions.candidates.size()) * rows->itemHeight()));
        connect(m_list, &RecordListView::tapped, this, [this](int row) { choose(row); });
        layout->addWidget(m_list);
        layout->addSpacing(12);
    }

    auto* label = new QLabel(texts.ui(QStringLiteral("recipientEmail")), this);
    label->setObjectName(QStringLiteral("recipientLabel"));
    layout->addWidget(label);
    layout->addSpacing(6);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("recipientEmail"));
    m_field->setPlaceholderText(texts.emailHint());
    m_field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                                 Qt::ImhNoPredictiveText);
    label->setBuddy(m_field);
    // The first suggestion is the default recipient, so the order in which they were found decides
    // who is offered. The change signal is not connected yet, so this does not reach redraw.
    if (!m_suggestions.candidates.isEmpty()) {
        m_field->setText(m_suggestions.candidates.first().email);
    }
    connect(m_field, &QLineEdit::textChanged, this, [this] { redraw(); });
    connect(m_field, &QLineEdit::returnPressed, this, &PosEmailAddressDialog::send);
    layout->addWidget(m_field);
    if (m_suggestions.candidates.isEmpty()) {
        // The focus the navigator gives the dialog goes to the field.
        setFocusProxy(m_field);
    }
    // Created after the field so that it sits beneath it, and hidden explicitly because errorText
    // goes by that flag.
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("recipientError"));
    m_error->setStyleSheet(PosTheme::styleSheet(
        QStringLiteral("color: @error; font-size: @captionSize; padding-top: 4px;")));
    m_error->hide();
    layout->addWidget(m_error);
    layout->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(texts.ui(QStringLiteral("cancel")), this);
    m_cancel->setProperty("role", QStringLiteral("text"));
    // Finishes without a value, which is how the caller tells a cancel from a send.
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(); });
    buttons->addWidget(m_cancel);
    m_send = new QPushButton(texts.ui(QStringLiteral("send")), this);
    m_send->setProperty("role", QStringLiteral("text"));
    connect(m_send, &QPushButton::clicked, this, &PosEmailAddressDialog::send);
    buttons->addWidget(m_send);
    layout->addLayout(buttons);
    // Sets the first check mark, since the field was filled before its signal was connected.
    redraw();
}

// The first match wins. An address typed by hand is matched just like a tapped one, so the mark
// follows the text and not the last tap.
int PosEmailAddressDialog::checkedRow() const {
    const QString typed = m_field->text().trimmed();
    for (qsizetype i = 0; i < m_suggestions.candidates.size(); ++i) {
        if (typed.compare(m_suggestions.candidates[i].email, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

QString PosEmailAddressDialog::errorText() const {
    // isHidden looks at the label's own flag, so the message can be read even while the dialog
    // itself is not on screen; isVisible would be false then.
    return m_error->isHidden() ? QString() : m_error->text();
}

void PosEmailAddressDialog::send() {
    const QString email = m_field->text().trimmed();
    // Emptiness is tested first, so that a blank field gets its own message and not the one for a
    // malformed address.
    const QString problem = email.isEmpty()               ? m_enterEmail
                            : !isValidEmailAddress(email) ? m_invalidEmail
                                                          : QString();
    if (!problem.isEmpty()) {
        m_error->setText(problem);
        m_error->show();
        return;
    }
    // The suggestions travel with the address because
    // PosEmailSuggestionService::rememberManualEmail needs their VAT number and entityFound.
    finish(QVariant::fromValue(EmailSelection{email, m_suggestions}));
}

void PosEmailAddressDialog::choose(int row) {
    // The row must be a valid index. Nothing marks the row here: the changed text triggers redraw,
    // which does.
    m_field->setText(m_suggestions.candidates[row].email);
}

void PosEmailAddressDialog::redraw() {
    if (m_candidates) {
        // Passes -1 when the text matches no suggestion, so a mark does not outlive an edit of the
        // address.
        m_candidates->setChosenRow(checkedRow());
    }
}
