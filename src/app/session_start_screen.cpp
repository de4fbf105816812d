#include "app/session_start_screen.h"

#include "ui/navigator.h"
#include "ui/routes.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QWidget* centred(QWidget* content, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->addStretch();
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch();
    return holder;
}

}  // namespace

SessionStartScreen::SessionStartScreen(GlobalData session, WorkingScreenFactory workingScreen,
                                       std::shared_ptr<ConfigService> configService,
                                       QWidget* parent)
    : NavigatorPage(parent),
      m_session(std::move(session)),
      m_factory(std::move(workingScreen)),
      m_state(std::move(configService)),
      m_stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("sessionStartScreen"));
    auto* spinner = new QProgressBar(this);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    m_loading = centred(spinner, this);
    m_stack->addWidget(m_loading);

    connect(&m_state, &SessionStartState::changed, this, &SessionStartScreen::redraw);
}

QWidget* SessionStartScreen::failurePage() {
    if (m_failed) {
        return m_failed;
    }
    // Made only when the start fails: in the stack from the start, every
    // layout of the stack would measure its wrapped message.
    auto* failure = new QWidget(this);
    auto* failureLayout = new QVBoxLayout(failure);
    auto* message =
        new QLabel(QStringLiteral("Não foi possível ler a configuração do terminal."), failure);
    message->setObjectName(QStringLiteral("loadFailure"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    failureLayout->addWidget(message);
    // Without the configuration there is nothing to open; sign-in is the way on.
    auto* back = new QPushButton(QStringLiteral("Voltar à entrada"), failure);
    back->setObjectName(QStringLiteral("backToLogin"));
    connect(back, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = navigator()) {
            nav->pushNamedAndRemoveAll(Routes::login);
        }
    });
    failureLayout->addWidget(back, 0, Qt::AlignHCenter);
    addBackButton(back);
    m_failed = centred(failure, this);
    m_stack->addWidget(m_failed);
    return m_failed;
}

void SessionStartScreen::showEvent(QShowEvent* event) {
    NavigatorPage::showEvent(event);
    m_state.start();
}

void SessionStartScreen::redraw() {
    switch (m_state.status()) {
        case SessionStartState::Status::loading:
            m_stack->setCurrentWidget(m_loading);
            break;
        case SessionStartState::Status::failed:
            m_stack->setCurrentWidget(failurePage());
            break;
        case SessionStartState::Status::loaded:
            if (!m_workingScreen) {
                m_workingScreen = m_factory(m_state.terminal(), m_session, this);
                m_stack->addWidget(m_workingScreen);
                // Sized as the page it replaces before it shows: shown at its
                // first size, the stack would resize it at once, and every
                // piece of it would move again.
                m_workingScreen->setGeometry(m_loading->geometry());
                // The focus that the navigator gives this page once it shows
                // goes where the working screen puts it: its search, say,
                // when the configuration was read as the page was shown.
                setFocusProxy(m_workingScreen);
            }
            m_stack->setCurrentWidget(m_workingScreen);
            break;
    }
}

void SessionStartScreen::retranslate() {
    if (auto* page = qobject_cast<NavigatorPage*>(m_workingScreen)) {
        page->retranslate();
    }
}
