#include "sales/classic_workspace.h"

#include "foundation/edge_runner.h"
#include "sales/classic_pos_screen.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kFrameMs = 16;
}  // namespace

ClassicWorkspace::ClassicWorkspace(GlobalData data, PosTerminal terminal, QWidget* parent)
    : NavigatorPage(parent),
      m_state(std::move(data), terminal),
      m_screen(new ClassicPosScreen(m_state.inputs(), this)) {
    setObjectName(QStringLiteral("classicWorkspace"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
    m_state.setPage(this);
    showNotificationsOf(m_state);
    m_redraw.setSingleShot(true);
    connect(&m_redraw, &QTimer::timeout, this, &ClassicWorkspace::redraw);
    connect(&m_state, &ScreenState::changed, this, &ClassicWorkspace::scheduleRedraw);
}

void ClassicWorkspace::scheduleRedraw() {
    // With no step running and no change queued nothing else is on its way:
    // the end of a burst is drawn at once instead of a frame later.
    const bool settled = !m_state.busy() && m_state.pendingCount() == 0;
    if (m_redraw.isActive() && (!settled || m_redraw.remainingTime() == 0)) {
        return;
    }
    const qint64 since = m_sinceRedraw.isValid() ? m_sinceRedraw.elapsed() : kFrameMs;
    m_redraw.start(settled ? 0 : int(std::clamp<qint64>(kFrameMs - since, 0, kFrameMs)));
}

void ClassicWorkspace::redraw() {
    m_sinceRedraw.start();
    m_screen->setInputs(m_state.inputs());
}

void ClassicWorkspace::showEvent(QShowEvent* event) {
    NavigatorPage::showEvent(event);
    if (!m_started) {
        m_started = true;
        EdgeRunner::start(m_state._start(), {});
        // The start's first step is in the first frame: drawn a frame later,
        // it would repaint at once everything that its veil covers.
        m_redraw.stop();
        redraw();
    }
}
