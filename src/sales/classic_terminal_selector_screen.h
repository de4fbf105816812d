#pragma once

#include "sales/classic_terminal_selector_state.h"
#include "ui/title_bar_page.h"

class QLineEdit;
class QPushButton;
class ProgressRing;
class ClassicTableTiles;
class RecordListView;

// The page on which a table terminal picks the table to sell to: a number
// field with its pad and a tile per server table with its open amount. It
// closes with the table number as text, or with nothing on back.
class ClassicTerminalSelectorScreen : public TitleBarPage {
    Q_OBJECT

  public:
    ClassicTerminalSelectorScreen(
        GlobalData session, PosTerminal kind, QString initialPosition,
        std::shared_ptr<const SoapTransport> transport = SoapTransport::standard(),
        QWidget* parent = nullptr);

    ClassicTerminalSelectorState& state() { return m_state; }

  private:
    void redraw();
    void choose(const std::optional<QString>& table);

    ClassicTerminalSelectorState m_state;
    QToolButton* m_refresh;
    QLineEdit* m_number;
    QPushButton* m_open;
    QLabel* m_error;
    ProgressRing* m_spinner;
    RecordListView* m_tiles;
    ClassicTableTiles* m_model;
    QLabel* m_empty;
};
