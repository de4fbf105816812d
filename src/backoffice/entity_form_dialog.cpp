/*
 * Builds the entity form's widgets once and afterwards only refreshes them from the state object.
 * Edits and taps go to the state; its changed signal leads back to redraw(), which updates errors,
 * lists, switches and buttons but leaves the text fields alone, so typing is not disturbed.
 * Widgets are found again by field key, through the hashes filled during build() or through object
 * names made of a prefix and the key. build() has to run before the first redraw(), which uses the
 * widgets it creates.
 */
#include "backoffice/entity_form_dialog.h"

#include "backoffice/entity_form_field.h"
#include "foundation/edge_runner.h"
#include "ui/flow_layout.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/progress_ring.h"
#include "ui/scroll_into_view.h"
#include "ui/toggle_switch.h"
#include "ui/touch_combo_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Field = EntityFormField;

// A box as wide as asked where the row has room, and no narrower than a
// field where it has not: the notes fit a phone's width.
class OutlinedBox : public QFrame {
  public:
    OutlinedBox(QWidget* parent, int width) : QFrame(parent), m_width(width) {
        // A box asked for 680 may shrink to 215 and grow to 680; one asked for 215 has equal
        // limits and so a fixed width.
        setMinimumWidth(std::min(width, EntityFormDialog::kFieldWidth));
        setMaximumWidth(width);
    }
    // The requested width is offered as the preferred one, while the height still follows the
    // caption and control in the layout.
    QSize sizeHint() const override { return {m_width, QFrame::sizeHint().height()}; }

  private:
    int m_width;
};

// The outlined box of one control: its label inside, over the control.
QFrame* outlinedBox(QWidget* parent, const QString& label, int width) {
    auto* box = new OutlinedBox(parent, width);
    box->setProperty("role", "outlinedField");
    // The layout holds just the caption at first; callers append their control below it through
    // box->layout().
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 4, 6, 4);
    column->setSpacing(0);
    auto* caption = new QLabel(label, box);
    caption->setProperty("role", "fieldCaption");
    column->addWidget(caption);
    return box;
}

Qt::InputMethodHints hintsOf(Field::Input input) {
    // Hints only advise an on-screen keyboard which keys to offer; they do not validate what is
    // entered. The multi-line and choice kinds never get here, because input() asks for hints only
    // when it makes a QLineEdit.
    switch (input) {
        case Field::Input::phone:
            return Qt::ImhDialableCharactersOnly;
        case Field::Input::email:
            return Qt::ImhEmailCharactersOnly;
        case Field::Input::number:
            return Qt::ImhFormattedNumbersOnly;
        default:
            return Qt::ImhNone;
    }
}

}  // namespace

EntityFormDialog::EntityFormDialog(EntityFormDialogState* state, QWidget* parent)
    : QFrame(parent), m_state(state) {
    setObjectName(state->identity());
    setProperty("role", "entityForm");
    build();
    connect(state, &ScreenState::changed, this, &EntityFormDialog::redraw);
    connect(state, &EntityFormDialogState::requiredFieldsMissing, this,
            &EntityFormDialog::showFirstMissing);
    // The changed signal covers later updates only, so the values the state took from its record
    // are drawn once by hand.
    redraw();
}

void EntityFormDialog::build() {
    // The rules match on the dynamic role property, so the role strings set on the form, its
    // boxes, bands and labels must keep the spelling used here.
    setStyleSheet(PosTheme::styleSheet(
        u"QFrame[role=\"entityForm\"] { background: @surface; border: 1px solid @outlineVariant;"
        " border-radius: 12px; }"
        "QFrame[role=\"outlinedField\"] { background: @surface; border: 1px solid @control;"
        " border-radius: 6px; }"
        "QFrame[role=\"outlinedField\"] QLineEdit, QFrame[role=\"outlinedField\"] QPlainTextEdit,"
        " QFrame[role=\"outlinedField\"] QComboBox { border: none; background: transparent;"
        " min-height: 30px; padding: 0; }"
        "QLabel[role=\"fieldCaption\"] { color: @secondaryText; font-size: 12px; }"
        "QLabel[role=\"fieldError\"] { color: @error; font-size: 12px; }"
        "QLabel[role=\"sectionBand\"] { background: @primaryContainer; color: @onSurface;"
        " font-weight: 700; padding: 6px 10px; border-radius: 6px; }"
        "QFrame[role=\"sectionBox\"] { border: 1px solid @outlineVariant; border-radius: 8px; }"_s));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(
        PosIcon::pixmap(m_state->isNew() ? PosIcon::Kind::PersonAdd : PosIcon::Kind::ManageAccount,
                        28, PosTheme::colour(PosTheme::Colour::primary)));
    heading->addWidget(icon);
    auto* title = new QLabel(m_state->isNew() ? u"Criar entidade"_s : u"Alterar entidade"_s, this);
    title->setObjectName(u"entityFormTitle"_s);
    title->setStyleSheet(u"font-size: 20px; font-weight: 700;"_s);
    heading->addWidget(title, 1);
    column->addLayout(heading);

    // Controls are gathered by section first: within a section they keep the order of
    // Field::all(), while the loop further down fixes the order of the sections. A section left
    // out of that loop would have its controls created but placed in no layout.
    QHash<Field::Section, QList<QWidget*>> controls;
    for (const Field& field : Field::all()) {
        controls[field.section].append(field.input == Field::Input::choice ? lookupInput(field)
                                                                           : input(field));
        // The type and the two switches are built apart from the field list and slotted in right
        // after the Alias field, in whatever section that field has. redraw() uses all three
        // without a null check, so a field with this key has to exist.
        if (field.key == u"Alias") {
            controls[field.section].append(typeInput());
            controls[field.section].append(
                switchInput(u"Ativo"_s, m_active, &EntityFormDialogState::setActive));
            controls[field.section].append(
                switchInput(u"Privado"_s, m_private, &EntityFormDialogState::setPrivate));
        }
    }
    for (const Field::Section s :
         {Field::Section::identificacao, Field::Section::fiscal, Field::Section::morada,
          Field::Section::contactos, Field::Section::comercial, Field::Section::observacoes}) {
        column->addWidget(section(Field::sectionTitle(s), controls.value(s)));
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new QPushButton(u"Cancelar"_s, this);
    m_cancel->setObjectName(u"entityFormCancel"_s);
    m_cancel->setMinimumHeight(PosTheme::comfortableTouch);
    m_cancel->setIcon(PosIcon::icon(PosIcon::Kind::Close));
    // The state is held by a QPointer that turns null when the state is destroyed first, which is
    // why the handlers test it before each use.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_state) {
            m_state->cancel();
        }
    });
    buttons->addWidget(m_cancel, 1);
    // The save button and its progress ring share one holder, so swapping them during a save
    // happens inside this half of the row and the cancel button keeps its own half.
    auto* saveHolder = new QWidget(this);
    auto* saveRow = new QHBoxLayout(saveHolder);
    saveRow->setContentsMargins(0, 0, 0, 0);
    m_save =
        new QPushButton(m_state->isNew() ? u"Criar cliente"_s : u"Alterar cliente"_s, saveHolder);
    m_save->setObjectName(u"entityFormSave"_s);
    m_save->setProperty("role", "primary");
    m_save->setMinimumHeight(PosTheme::comfortableTouch);
    m_save->setIcon(
        PosIcon::icon(PosIcon::Kind::Save, PosTheme::colour(PosTheme::Colour::onPrimary)));
    saveRow->addWidget(m_save, 1);
    m_ring = new ProgressRing(24, PosTheme::colour(PosTheme::Colour::primary), saveHolder);
    saveRow->addWidget(m_ring, 0, Qt::AlignCenter);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_state) {
            // save() itself turns a failing save operation into a notification, so no error
            // handler is passed here.
            EdgeRunner::start(m_state->save(), {});
        }
    });
    buttons->addWidget(saveHolder, 1);
    column->addLayout(buttons);
}

QWidget* EntityFormDialog::section(const QString& title, const QList<QWidget*>& controls) {
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* band = new QLabel(title, holder);
    band->setProperty("role", "sectionBand");
    column->addWidget(band);
    auto* box = new QFrame(holder);
    box->setProperty("role", "sectionBox");
    auto* flow = new FlowLayout(box, 12);
    flow->setRowsFromLeadingEdge(true);
    flow->setContentsMargins(12, 12, 12, 12);
    for (QWidget* control : controls) {
        // Controls are created as children of the dialog or of a holder in it, before their
        // section exists; from here on the section's box owns them.
        control->setParent(box);
        flow->addWidget(control);
    }
    column->addWidget(box);
    return holder;
}

QWidget* EntityFormDialog::input(const Field& field) {
    // Only multi-line fields get the wide box and a QPlainTextEdit; the other kinds that come here
    // share the QLineEdit branch.
    const bool wide = field.input == Field::Input::multiLine;
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QFrame* box = outlinedBox(holder, field.label, wide ? kWideFieldWidth : kFieldWidth);
    const QString key = field.key;
    if (wide) {
        auto* edit = new QPlainTextEdit(m_state->text(key), box);
        edit->setObjectName(u"entityField_"_s + key);
        // Room for four lines of text plus 12 pixels: with a line spacing of 17 the editor is 17 *
        // 4 + 12 = 80 pixels high.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 12);
        // textChanged also fires for changes made by code. Connecting after the constructor has
        // set the initial text keeps that first fill from being reported back as an edit.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, key] {
            if (m_state) {
                m_state->setText(key, edit->toPlainText());
            }
        });
        box->layout()->addWidget(edit);
    } else {
        auto* edit = new QLineEdit(m_state->text(key), box);
        edit->setObjectName(u"entityField_"_s + key);
        edit->setInputMethodHints(hintsOf(field.input));
        // The Entidade field can be typed into only while the entity is new; for an existing one
        // it is shown but locked.
        edit->setReadOnly(key == u"Entidade" && !m_state->isNew());
        // A long value shows from its start.
        edit->setCursorPosition(0);
        // textEdited fires for the user's edits only, so text set by code would not reach the
        // state through this connection.
        connect(edit, &QLineEdit::textEdited, this, [this, key](const QString& text) {
            if (m_state) {
                m_state->setText(key, text);
            }
        });
        box->layout()->addWidget(edit);
    }
    column->addWidget(box);
    auto* error = new QLabel(holder);
    error->setProperty("role", "fieldError");
    error->setObjectName(u"entityFieldError_"_s + key);
    error->hide();
    column->addWidget(error);
    // redraw() walks this hash to fill and show or hide each message, so the label starts hidden
    // and is never looked up by name there.
    m_errors.insert(key, error);
    return holder;
}

QWidget* EntityFormDialog::lookupInput(const Field& field) {
    QFrame* box = outlinedBox(this, field.label, kFieldWidth);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* list = new TouchComboBox(box);
    list->setObjectName(u"entityList_"_s + field.key);
    list->setMinimumContentsLength(6);
    row->addWidget(list, 1);
    auto* refresh = new QToolButton(box);
    refresh->setObjectName(u"entityRefresh_"_s + field.key);
    refresh->setIcon(PosIcon::icon(PosIcon::Kind::Refresh));
    refresh->setToolTip(u"Atualizar"_s);
    refresh->setAutoRaise(true);
    refresh->setMinimumSize(PosTheme::minimumTouch, PosTheme::minimumTouch);
    row->addWidget(refresh);
    // QLayout offers no addLayout(), hence the cast; it relies on outlinedBox() giving its box a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(box->layout())->addLayout(row);
    const QString key = field.key;
    // activated reports a choice by the user, not a change of index made by code, so refilling the
    // list in redraw() does not call choose() again. The item data is the entry's code, the second
    // half of the pairs redraw() hands to setEntries(); a negative index is passed on as an empty
    // code.
    connect(list, qOverload<int>(&QComboBox::activated), this, [this, list, key](int index) {
        if (m_state) {
            m_state->choose(key, index >= 0 ? list->itemData(index).toString() : QString());
        }
    });
    connect(refresh, &QToolButton::clicked, this, [this, key] {
        if (m_state) {
            m_state->refresh(key);
        }
    });
    // Both hashes use the same key, because redraw() goes through the lists and fetches the
    // matching refresh button by it without a null check.
    m_lists.insert(key, list);
    m_refresh.insert(key, refresh);
    return box;
}

QWidget* EntityFormDialog::typeInput() {
    QFrame* box = outlinedBox(this, u"Tipo"_s, kFieldWidth);
    m_type = new TouchComboBox(box);
    m_type->setObjectName(u"entityType"_s);
    box->layout()->addWidget(m_type);
    connect(m_type, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (m_state) {
            // An empty string stands for no selection, and chooseType() replaces it with the
            // default type.
            m_state->chooseType(index >= 0 ? m_type->itemData(index).toString() : QString());
        }
    });
    return box;
}

// One builder serves both switches: toggle refers to the member that will hold the new widget, and
// set is the state's setter that a click calls. The label also becomes part of the object name.
QWidget* EntityFormDialog::switchInput(const QString& label, ToggleSwitch*& toggle,
                                       void (EntityFormDialogState::*set)(bool)) {
    auto* holder = new QWidget(this);
    holder->setFixedWidth(kSwitchWidth);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(label, holder);
    row->addWidget(caption, 1);
    toggle = new ToggleSwitch(holder);
    toggle->setObjectName(u"entitySwitch_"_s + label);
    row->addWidget(toggle);
    connect(toggle, &ToggleSwitch::clicked, this, [this, set](bool on) {
        // QPointer has no ->* operator, so after the null test the raw pointer is taken to call
        // the setter.
        if (m_state) {
            (m_state.data()->*set)(on);
        }
    });
    return holder;
}

void EntityFormDialog::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Opened by a tap on a new or a listed entity: what is typed next goes
    // into its name, the first field open to edit in either case, after the
    // name a listed entity already has.
    if (!std::exchange(m_shownOnce, true)) {
        // The flag tested above is raised on the first show, so showing the form again leaves the
        // focus where it was. The editor is found by the object name input() gave it, and
        // end(false) moves the cursor to the end without selecting the text.
        if (auto* name = findChild<QLineEdit*>(u"entityField_Nome"_s)) {
            name->setFocus(Qt::OtherFocusReason);
            name->end(false);
        }
    }
}

void EntityFormDialog::showFirstMissing() {
    if (!m_state) {
        return;
    }
    // The walk follows the field list and not a hash of errors, because a hash has no dependable
    // order and the topmost missing field is wanted. It stops at the first field with an error.
    for (const Field& field : Field::all()) {
        if (!m_state->fieldError(field.key)) {
            continue;
        }
        if (auto* edit = findChild<QWidget*>(u"entityField_"_s + field.key)) {
            // Room above for the section's band, below for the field's message.
            constexpr int kMargin = 48;
            ScrollIntoView::reveal(edit, kMargin);
            edit->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
}

void EntityFormDialog::redraw() {
    if (!m_state) {
        return;
    }
    const bool saving = m_state->saving();
    // An error that is gone clears its label's text and hides it, so a message from an earlier
    // save does not linger once redraw() runs.
    for (auto it = m_errors.cbegin(); it != m_errors.cend(); ++it) {
        const std::optional<QString> error = m_state->fieldError(it.key());
        it.value()->setText(error.value_or(QString()));
        it.value()->setVisible(error.has_value());
    }
    for (auto it = m_lists.cbegin(); it != m_lists.cend(); ++it) {
        const QString current = m_state->text(it.key()).trimmed();
        QList<std::pair<QString, QString>> entries;
        QString chosen;
        // The state's entries() puts a value missing from the list in front, so a field that is
        // not blank finds its match here. The comparison ignores case and the first match wins: a
        // text of " pt " selects the entry PT, and chosen takes the entry's own spelling, the same
        // string that is given as its data.
        for (const LookupValue& entry : m_state->entries(it.key())) {
            entries.append({entry.code + u" · "_s + entry.label, entry.code});
            if (chosen.isEmpty() && entry.code.compare(current, Qt::CaseInsensitive) == 0) {
                chosen = entry.code;
            }
        }
        // A blank field selects nothing.
        it.value()->setEntries(entries, current.isEmpty() ? QString() : chosen);
        it.value()->setEnabled(!saving);
        // Refresh is also blocked while countries and activities load. The loading flag is not
        // raised when states or municipalities are read on their own, so the buttons stay usable
        // then.
        m_refresh.value(it.key())->setEnabled(!saving && !m_state->lookupsLoading());
    }
    // The word is what the user sees and the letter is what the state keeps and later sends, so
    // the letters here must stay in step with the default C used there.
    m_type->setEntries({{u"Cliente"_s, u"C"_s}, {u"Fornecedor"_s, u"S"_s}, {u"Outro"_s, u"O"_s}},
                       m_state->type());
    m_type->setEnabled(!saving);
    m_active->setChecked(m_state->active());
    m_active->setEnabled(!saving);
    m_private->setChecked(m_state->isPrivate());
    m_private->setEnabled(!saving);
    // While a save runs the form can be neither cancelled nor saved again; both come back when the
    // state reports the end, whether it worked or failed.
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    // Exactly one of the button and the ring is visible, as both depend on the same flag.
    m_save->setVisible(!saving);
    m_ring->setVisible(saving);
}
