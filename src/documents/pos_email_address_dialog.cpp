#include "documents/pos_email_address_dialog.h"

#include "client/email_address.h"
#include "i18n/pos_text.h"
#include "ui/clamped_label.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kChecked(0xF9, 0xA1, 0x3B);
const QColor kUnchecked(0x64, 0x74, 0x8B);
constexpr int kMarkSize = 22;

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setFixedHeight(1);
    line->setStyleSheet(PosTheme::styleSheet(QStringLiteral("background: @outlineVariant;")));
    return line;
}

// A tappable suggestion: the mark, the address in bold on one line, its
// source beneath.
QPushButton* candidateRow(const PosEmailCandidate& candidate, QLabel*& mark, QWidget* parent) {
    auto* row = new QPushButton(parent);
    row->setObjectName(QStringLiteral("emailCandidate"));
    row->setAccessibleName(candidate.email);
    row->setStyleSheet(PosTheme::styleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 0; background: transparent;"
                       " padding: 0; } QPushButton:pressed { background: @primaryContainer; }")));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(12);
    mark = new QLabel(row);
    mark->setFixedSize(kMarkSize, kMarkSize);
    layout->addWidget(mark);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* address = new ClampedLabel(1, row);
    address->setObjectName(QStringLiteral("candidateEmail"));
    address->setStyleSheet(QStringLiteral("font-weight: 700;"));
    address->setFullText(candidate.email);
    texts->addWidget(address);
    auto* source = new QLabel(candidate.source, row);
    source->setObjectName(QStringLiteral("candidateSource"));
    source->setProperty("role", QStringLiteral("muted"));
    source->setStyleSheet(PosTheme::styleSheet(QStringLiteral("font-size: @captionSize;")));
    texts->addWidget(source);
    layout->addLayout(texts, 1);
    for (QWidget* child : row->findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    row->setMinimumHeight(PosTheme::comfortableTouch + 8);
    return row;
}

}  // namespace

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

    if (!m_suggestions.candidates.isEmpty()) {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("emailCandidates"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* list = new QWidget(scroll);
        list->setStyleSheet(PosTheme::styleSheet(QStringLiteral("background: @surface;")));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (qsizetype i = 0; i < m_suggestions.candidates.size(); ++i) {
            if (i > 0) {
                rows->addWidget(divider(list));
            }
            QLabel* mark = nullptr;
            QPushButton* row = candidateRow(m_suggestions.candidates[i], mark, list);
            connect(row, &QPushButton::clicked, this, [this, i] { choose(int(i)); });
            rows->addWidget(row);
            m_rows.append(row);
            m_marks.append(mark);
        }
        scroll->setWidget(list);
        scroll->setMaximumHeight(std::min(kListMaxHeight, list->sizeHint().height()));
        scroll->setMinimumHeight(std::min(kListMaxHeight, list->sizeHint().height()));
        layout->addWidget(scroll);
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
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(); });
    buttons->addWidget(m_cancel);
    m_send = new QPushButton(texts.ui(QStringLiteral("send")), this);
    m_send->setProperty("role", QStringLiteral("text"));
    connect(m_send, &QPushButton::clicked, this, &PosEmailAddressDialog::send);
    buttons->addWidget(m_send);
    layout->addLayout(buttons);
    redraw();
}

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
    return m_error->isHidden() ? QString() : m_error->text();
}

void PosEmailAddressDialog::send() {
    const QString email = m_field->text().trimmed();
    const QString problem = email.isEmpty()               ? m_enterEmail
                            : !isValidEmailAddress(email) ? m_invalidEmail
                                                          : QString();
    if (!problem.isEmpty()) {
        m_error->setText(problem);
        m_error->show();
        return;
    }
    finish(QVariant::fromValue(EmailSelection{email, m_suggestions}));
}

void PosEmailAddressDialog::choose(int row) {
    m_field->setText(m_suggestions.candidates[row].email);
}

void PosEmailAddressDialog::redraw() {
    const int checked = checkedRow();
    for (qsizetype i = 0; i < m_marks.size(); ++i) {
        const bool on = i == checked;
        m_marks[i]->setPixmap(
            PosIcon::pixmap(on ? PosIcon::Kind::CheckCircle : PosIcon::Kind::Envelope, kMarkSize,
                            on ? kChecked : kUnchecked));
        m_marks[i]->setProperty("checked", on);
    }
}
