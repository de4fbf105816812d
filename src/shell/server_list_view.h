#pragma once

#include "i18n/pos_text.h"
#include "shell/server_list_model.h"

#include <QWidget>

#include <optional>

class FieldErrorLabel;
class LabelledChoice;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ToggleSwitch;
class WrapAnywhereLabel;

// The server controls of the settings: the count, the picker of the active
// entry (or a note while there is only one), add and delete, the name and
// server fields with their counter and errors, the fixed HTTPS switch and the
// address that will be used. Draws from the model; every edit goes out as a signal.
class ServerListView : public QWidget {
    Q_OBJECT

  public:
    explicit ServerListView(QWidget* parent = nullptr);

    // Error arguments are keys of the settings texts.
    void redraw(const ServerListModel& model, const PosText& text,
                const std::optional<QString>& nameError, const std::optional<QString>& serverError);

  signals:
    void nameEdited(const QString& text);
    void serverEdited(const QString& text);
    void apiChosen(const QString& id);
    void addRequested();
    void deleteRequested();

  private:
    QLabel* m_count;
    QLabel* m_single;
    LabelledChoice* m_picker;
    QPushButton* m_add;
    QToolButton* m_delete;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameCounter;
    FieldErrorLabel* m_nameError;
    QLabel* m_serverLabel;
    QLineEdit* m_server;
    FieldErrorLabel* m_serverError;
    QLabel* m_httpsLabel;
    ToggleSwitch* m_https;
    WrapAnywhereLabel* m_preview;
};
