#include "sales/classic_workspace.h"

#include "foundation/edge_runner.h"
#include "sales/classic_pos_screen.h"

#include <QVBoxLayout>

namespace {
constexpr int kFrameMs = 16;
}  // namespace

ClassicWorkspace::ClassicWorkspace(GlobalData data, PosTerminal terminal, QWidget* parent)
    : NavigatorPage(parent),
      m_state(std::move(data), terminal),
      m_screen(new ClassicPosScreen(m_state.inputs())) {
    setObjectName(QStringLiteral("classicWorkspace"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
    m_state.setPage(this);
    showNotificationsOf(m_state);
    m_redraw.setSingleShot(true);
    m_redraw.setInterval(kFrameMs);
    connect(&m_redraw, &QTimer::timeout, this, [this] { m_screen->setInputs(m_state.inputs()); });
    connect(&m_state, &ScreenState::changed, this, &ClassicWorkspace::scheduleRedraw);
}

void ClassicWorkspace::scheduleRedraw() {
    if (!m_redraw.isActive()) {
        m_redraw.start();
    }
}

void ClassicWorkspace::showEvent(QShowEvent* event) {
    NavigatorPage::showEvent(event);
    if (!m_started) {
        m_started = true;
        EdgeRunner::start(m_state._start(), {});
    }
}
