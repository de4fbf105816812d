#pragma once

#include "backoffice/entity_form_dialog_state.h"

#include <QFrame>
#include <QHash>
#include <QPointer>

class EntityFormField;
class ProgressRing;
class QLabel;
class QPushButton;
class QToolButton;
class ToggleSwitch;
class TouchComboBox;

// The entity form as a panel of the search screen: its six sections of
// fields that flow and wrap, the type, the two switches, the choice lists
// with their refresh buttons, and cancel and save. It draws its state and
// hands every edit and tap back to it.
class EntityFormDialog : public QFrame {
    Q_OBJECT

  public:
    static constexpr int kFieldWidth = 215;
    static constexpr int kWideFieldWidth = 680;
    static constexpr int kSwitchWidth = 160;

    explicit EntityFormDialog(EntityFormDialogState* state, QWidget* parent = nullptr);

    EntityFormDialogState* state() const { return m_state; }
    // Cancel: the way back of the screen while the form is open.
    QPushButton* cancelButton() const { return m_cancel; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void build();
    void redraw();
    void showFirstMissing();
    QWidget* section(const QString& title, const QList<QWidget*>& controls);
    QWidget* input(const EntityFormField& field);
    QWidget* lookupInput(const EntityFormField& field);
    QWidget* typeInput();
    QWidget* switchInput(const QString& label, ToggleSwitch*& toggle,
                         void (EntityFormDialogState::*set)(bool));

    QPointer<EntityFormDialogState> m_state;
    bool m_shownOnce = false;
    QHash<QString, QLabel*> m_errors;
    QHash<QString, TouchComboBox*> m_lists;
    QHash<QString, QToolButton*> m_refresh;
    TouchComboBox* m_type = nullptr;
    ToggleSwitch* m_active = nullptr;
    ToggleSwitch* m_private = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    ProgressRing* m_ring = nullptr;
};
