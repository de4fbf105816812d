#pragma once

#include "backoffice/entity_form_dialog.h"
#include "backoffice/pos_entity_search_screen_state.h"
#include "ui/record_list.h"
#include "ui/title_bar_page.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;
class RecordListView;

// "Clientes/Fornecedores": the register's search with the entity form above
// it. Pushed as a page whose result is the PosEntitySearchResult chosen with
// "Usar NIF"; the back control gives none.
class PosEntitySearchScreen : public TitleBarPage {
    Q_OBJECT

  public:
    explicit PosEntitySearchScreen(
        GlobalData session,
        std::shared_ptr<const SoapTransport> transport = SoapTransport::standard(),
        QWidget* parent = nullptr);

    PosEntitySearchScreenState& state() { return m_state; }
    EntityFormDialog* formView() const { return m_formView; }
    RecordListView* listView() const { return m_list; }

  private:
    void build();
    void redraw();

    PosEntitySearchScreenState m_state;
    QProgressBar* m_progress = nullptr;
    QLabel* m_error = nullptr;
    QVBoxLayout* m_formHolder = nullptr;
    QPointer<EntityFormDialog> m_formView;
    QLineEdit* m_search = nullptr;
    RecordList<PosFieldMap>* m_model = nullptr;
    RecordListView* m_list = nullptr;
};
