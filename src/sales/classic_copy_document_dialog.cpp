/*
 * Builds a small form for the type, series and number of a document and returns them to a waiting
 * coroutine as a request. Pressing the copy button runs the three texts through CopyDocumentForm;
 * refusals appear under their fields and the dialog stays open, while a complete request closes
 * it. showCopyDocumentDialog is the entry point: it finds the navigator for a widget, shows the
 * dialog and awaits the answer.
 */
#include "sales/classic_copy_document_dialog.h"

#include "sales/copy_document_form.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kFormWidth = 320;

// No message clears and hides the label, so a refusal disappears once its field has been
// corrected.
void showMessage(QLabel* label, const std::optional<QString>& message) {
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

}  // namespace

ClassicCopyDocumentDialog::ClassicCopyDocumentDialog(QWidget* parent) : NavigatorDialog(parent) {
    setObjectName(QStringLiteral("copyDocument"));
    // The # selectors match the object names given to the dialog, its title, the captions and the
    // messages; renaming one of those loses its style.
    setStyleSheet(PosTheme::styleSheet(QStringLiteral(
        "#copyDocument { background: @surface; border-radius: 12px; }"
        " #dialogTitle { color: @onSurface; font-size: @dialogTitleSize; font-weight: 500; }"
        " #copyDocument QLineEdit { border: 1px solid @control; border-radius: 8px;"
        " padding: 4px 10px; font-size: @bodySize; background: @surface; }"
        " #copyDocument QLineEdit:focus { border: 2px solid @primary; }"
        " #fieldLabel { color: @secondaryText; font-size: @captionSize; }"
        " #fieldMessage { color: @error; font-size: @captionSize; }")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Copiar documento"));
    heading->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(heading);

    auto* form = new QWidget;
    form->setFixedWidth(kFormWidth);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(10);
    layout->addWidget(form);
    m_type = addField(QStringLiteral("Tipo de documento"), false);
    m_series = addField(QStringLiteral("Série"), false);
    m_number = addField(QStringLiteral("Número"), true);
    // addField returns only the edit and its message, so the holder to be placed is reached as the
    // parent of the edit.
    for (const Field& field : {m_type, m_series, m_number}) {
        fields->addWidget(field.edit->parentWidget());
    }
    // Whoever gives the dialog the focus gives it to the first field.
    setFocusProxy(m_type.edit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"));
    auto* copyButton = new QPushButton(QStringLiteral("Copiar"));
    for (QPushButton* button : {cancel, copyButton}) {
        button->setFlat(true);
        button->setMinimumSize(64, PosTheme::minimumTouch);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // Finishing without a value is what the awaiting caller sees as no request.
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    connect(copyButton, &QPushButton::clicked, this, &ClassicCopyDocumentDialog::copy);
}

// Builds one caption, edit and message stack in its own holder. The holder is not yet in a layout;
// the constructor adds it to the form.
ClassicCopyDocumentDialog::Field ClassicCopyDocumentDialog::addField(const QString& label,
                                                                     bool numeric) {
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    auto* edit = new QLineEdit;
    edit->setAccessibleName(label);
    edit->setMinimumHeight(PosTheme::minimumTouch);
    // The hint only suggests a digit keyboard to input methods. It does not filter what is typed,
    // so the number still has to pass the form's check.
    edit->setInputMethodHints(numeric ? Qt::ImhDigitsOnly : Qt::ImhNone);
    auto* message = new QLabel;
    message->setObjectName(QStringLiteral("fieldMessage"));
    // A hidden label takes no room in the column, so the card stays compact until there is a
    // refusal to show.
    message->hide();
    column->addWidget(caption);
    column->addWidget(edit);
    column->addWidget(message);
    return {edit, message};
}

// Every press updates all three messages together, so the user sees each refusal at once.
void ClassicCopyDocumentDialog::copy() {
    const CopyDocumentForm form{m_type.edit->text(), m_series.edit->text(), m_number.edit->text()};
    const CopyDocumentForm::Checked checked = form.check();
    showMessage(m_type.message, checked.typeMessage);
    showMessage(m_series.message, checked.seriesMessage);
    showMessage(m_number.message, checked.numberMessage);
    // The messages make the card taller: it grows about its centre.
    const QPoint centre = geometry().center();
    adjustSize();
    move(centre - rect().center());
    // The request exists only when the check produced one; otherwise the dialog stays open with
    // its messages.
    if (checked.request) {
        finish(QVariant::fromValue(*checked.request));
    }
}

QCoro::Task<std::optional<CopyDocumentRequest>> showCopyDocumentDialog(QWidget* place) {
    Navigator* navigator = Navigator::of(place);
    // Without a navigator nothing is shown, and the caller gets the same empty answer as for a
    // cancelled dialog.
    if (!navigator) {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<CopyDocumentRequest>> asking =
        navigator->showDialog<CopyDocumentRequest>(new ClassicCopyDocumentDialog);
    co_return co_await asking;
}
