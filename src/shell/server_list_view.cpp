/*
 * Builds the controls once in a single column and refills them from the model. The constructor
 * creates the widgets and turns user input into signals; the captions, values and errors arrive
 * only through redraw, so the view needs one redraw before it shows anything useful. Nothing here
 * changes the model. After a signal the counter, labels and preview keep their old content until
 * the model has been updated and redraw is called again.
 */
#include "shell/server_list_view.h"

#include "ui/field_error_label.h"
#include "ui/labelled_choice.h"
#include "ui/pos_theme.h"
#include "ui/settings_glyph.h"
#include "ui/toggle_switch.h"
#include "ui/wrap_anywhere_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ServerListView::ServerListView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("savedApis"));
    m_count->setStyleSheet(QStringLiteral("font-weight: 500;"));
    layout->addWidget(m_count);

    m_single = new QLabel(this);
    m_single->setObjectName(QStringLiteral("singleApi"));
    m_single->setProperty("role", "muted");
    m_single->setWordWrap(true);
    layout->addWidget(m_single);

    // The picker and the note above it share one place in the column: redraw shows one and hides
    // the other, and a hidden widget takes no room in the layout.
    m_picker = new LabelledChoice(QStringLiteral("activeApi"), this);
    connect(m_picker, &LabelledChoice::chosen, this, &ServerListView::apiChosen);
    layout->addWidget(m_picker);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("addApi"));
    // clicked carries a checked flag that the signal has no parameter for, so Qt drops it. The
    // same holds for the delete button, whose signal names no entry: the receiver has to know
    // which one is meant.
    connect(m_add, &QPushButton::clicked, this, &ServerListView::addRequested);
    buttons->addWidget(m_add);
    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("deleteApi"));
    m_delete->setIcon(
        SettingsGlyph::icon(SettingsGlyph::Kind::Bin, PosTheme::colour(PosTheme::Colour::error)));
    m_delete->setIconSize(QSize(24, 24));
    m_delete->setFixedSize(PosTheme::comfortableTouch, PosTheme::comfortableTouch);
    m_delete->setCursor(Qt::PointingHandCursor);
    // The @ names are not Qt style sheet syntax, so a sheet that uses them has to pass through
    // PosTheme::styleSheet. The disabled rule is what shows while only one entry is saved.
    m_delete->setStyleSheet(PosTheme::styleSheet(QStringLiteral(
        "QToolButton { border: 1px solid @outline; border-radius: 8px; background: @surface; }"
        " QToolButton:pressed { background: @errorContainer; }"
        " QToolButton:disabled { border-color: @outlineVariant; background: @disabledSurface; }")));
    connect(m_delete, &QToolButton::clicked, this, &ServerListView::deleteRequested);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    layout->addLayout(buttons);

    layout->addSpacing(4);
    m_nameLabel = new QLabel(this);
    layout->addWidget(m_nameLabel);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("apiName"));
    m_name->setMaxLength(int(ServerListModel::kMaxNameLength));
    m_nameLabel->setBuddy(m_name);
    // textEdited fires for typing but not for setText, so the text that redraw writes into the
    // field does not come back as an edit. With textChanged each redraw that changes the field
    // would report one.
    connect(m_name, &QLineEdit::textEdited, this, &ServerListView::nameEdited);
    layout->addWidget(m_name);
    auto* nameNotes = new QHBoxLayout;
    m_nameError = new FieldErrorLabel(this);
    // The stretch of 1 gives the error all the width the counter leaves, which keeps the counter
    // at the right edge whether or not an error is shown.
    nameNotes->addWidget(m_nameError, 1);
    m_nameCounter = new QLabel(this);
    m_nameCounter->setObjectName(QStringLiteral("apiNameCounter"));
    m_nameCounter->setProperty("role", "muted");
    m_nameCounter->setStyleSheet(PosTheme::styleSheet(QStringLiteral("font-size: @captionSize;")));
    nameNotes->addWidget(m_nameCounter, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(nameNotes);

    m_serverLabel = new QLabel(this);
    layout->addWidget(m_serverLabel);
    m_server = new QLineEdit(this);
    m_server->setObjectName(QStringLiteral("apiServer"));
    // These hints only steer an on-screen keyboard. They do not filter the input, so any text can
    // still arrive through serverEdited.
    m_server->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase |
                                  Qt::ImhNoPredictiveText);
    m_serverLabel->setBuddy(m_server);
    connect(m_server, &QLineEdit::textEdited, this, &ServerListView::serverEdited);
    layout->addWidget(m_server);
    m_serverError = new FieldErrorLabel(this);
    layout->addWidget(m_serverError);

    auto* httpsRow = new QHBoxLayout;
    m_httpsLabel = new QLabel(this);
    httpsRow->addWidget(m_httpsLabel, 1);
    m_https = new ToggleSwitch(this);
    m_https->setObjectName(QStringLiteral("useHttps"));
    // Every call goes over HTTPS; the switch only says so.
    m_https->setChecked(true);
    m_https->setEnabled(false);
    httpsRow->addWidget(m_https);
    layout->addLayout(httpsRow);

    m_preview = new WrapAnywhereLabel(this);
    m_preview->setObjectName(QStringLiteral("willUse"));
    m_preview->setProperty("role", "muted");
    // Lets the user select the address and copy it.
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_preview);
}

// Brings every control in line with the model; it can be called after each change, as it reads the
// model and emits none of the edit signals itself. Both errors are passed in by the caller, since
// the view does not validate, and an empty optional stands for no error.
void ServerListView::redraw(const ServerListModel& model, const PosText& text,
                            const std::optional<QString>& nameError,
                            const std::optional<QString>& serverError) {
    // The merged list carries the unsaved name and server of the active entry, so the picker's
    // label follows the typing. Taking saved() here would show the old label until the next save.
    const QList<ApiConfiguration> merged = model.updatedApiConfigurations();
    m_count->setText(
        text.config(QStringLiteral("savedApis"), {{QStringLiteral("count"), merged.size()}}));

    // This counts saved entries, while the merged list can be one longer when the active
    // identifier is not among them. With one saved entry the note is shown, the picker is hidden
    // and delete is disabled.
    const bool several = model.hasSeveral();
    m_single->setVisible(!several);
    m_single->setText(text.config(QStringLiteral("singleApi")));
    m_picker->setVisible(several);
    m_picker->setCaption(text.config(QStringLiteral("activeApi")));
    QList<std::pair<QString, QString>> entries;
    for (const ApiConfiguration& entry : merged) {
        // The label comes first and the identifier second. Labels may repeat between entries, so
        // the identifier is what tells them apart.
        entries.append({ServerListModel::entryLabel(entry), entry.id()});
    }
    m_picker->setEntries(entries, model.activeId().value_or(QString()));

    m_add->setText(text.config(QStringLiteral("addApi")));
    m_delete->setEnabled(several);
    m_delete->setToolTip(text.config(QStringLiteral("deleteApi")));
    // The button shows only an icon, so a screen reader needs this name.
    m_delete->setAccessibleName(m_delete->toolTip());

    m_nameLabel->setText(text.config(QStringLiteral("apiName")));
    // Writing the text moves the cursor to the end. While the user types in the middle of the
    // name, the model already holds the same text, and skipping the write leaves the cursor where
    // it is. The server field below is treated the same way.
    if (m_name->text() != model.name()) {
        m_name->setText(model.name());
    }
    m_nameCounter->setText(text.config(QStringLiteral("characters"),
                                       {{QStringLiteral("current"), model.nameLength()},
                                        {QStringLiteral("max"), ServerListModel::kMaxNameLength}}));
    m_nameError->showError(text, nameError);

    m_serverLabel->setText(text.config(QStringLiteral("apiServer")));
    if (m_server->text() != model.server()) {
        m_server->setText(model.server());
    }
    m_serverError->showError(text, serverError);

    m_httpsLabel->setText(text.config(QStringLiteral("useHttps")));
    m_preview->setFullText(
        text.config(QStringLiteral("willUse"), {{QStringLiteral("url"), model.apiPreview()}}));
}
