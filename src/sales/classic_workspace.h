#pragma once

#include "sales/classic_workspace_state.h"
#include "ui/navigator_page.h"

#include <QElapsedTimer>
#include <QTimer>

class ClassicPosScreen;

// The selling terminal of the five selling kinds: the workspace's state and
// the sales screen it draws on. It starts once it is first shown.
class ClassicWorkspace : public NavigatorPage {
    Q_OBJECT

  public:
    ClassicWorkspace(GlobalData data, PosTerminal terminal, QWidget* parent = nullptr);

    ClassicWorkspaceState& state() { return m_state; }
    ClassicPosScreen* screen() const { return m_screen; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // Hands the screen the state's inputs at most once a frame, however many
    // changes the frame saw (a burst of queued changes redraws once a frame).
    // A change after a quiet frame, and the last change of a burst, are drawn
    // on the next turn of the event loop, not a frame later.
    void scheduleRedraw();
    void redraw();

    ClassicWorkspaceState m_state;
    ClassicPosScreen* m_screen;
    bool m_started = false;
    QTimer m_redraw;
    QElapsedTimer m_sinceRedraw;
};
