/*
 * Shows the sign-in form and hands over to the page that follows it. Three builders make the
 * widgets once and leave the translated texts empty; retranslate fills these, and redraw brings
 * the widgets in line with LoginState, which holds the user, the password, the servers and whether
 * work is under way. Input goes the other way: edits and presses reach the state, and its changed
 * signal leads back to redraw. When the state reports signedIn, openNext puts the next page on the
 * navigator's stack and takes this one off.
 */
#include "shell/login_screen.h"

#include "settings/build_settings.h"
#include "shell/app_version.h"
#include "shell/data_privacy_footer.h"
#include "shell/login_logo.h"
#include "ui/card_button.h"
#include "ui/clamped_label.h"
#include "ui/frame_locale.h"
#include "ui/navigator.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/progress_ring.h"
#include "ui/routes.h"
#include "ui/server_picker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMaxWidth = 520;

QColor colour(PosTheme::Colour role) {
    return PosTheme::colour(role);
}

// Transparent to the mouse, so that a press on the icon reaches the button it lies on.
QLabel* iconLabel(PosIcon::Kind kind, int size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(PosIcon::pixmap(kind, size, color));
    label->setFixedSize(size, size);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* passiveLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

ProgressRing* spinner(QWidget* parent) {
    return new ProgressRing(32, colour(PosTheme::Colour::primary), parent);
}

// A description of blanks counts as none. redrawServers compares the picker's entries with this
// text, so filling and comparing must both go through here.
QString serverLabel(const ApiConfiguration& api) {
    const QString description = api.description().trimmed();
    return description.isEmpty() ? QStringLiteral("Configuração") : description;
}

}  // namespace

// The state is made before the body runs, because buildFormCard connects widgets straight to it;
// as a child of the screen it lives as long as the screen does. The session start may be an empty
// function: openNext then shows a failure message instead of calling it.
LoginScreen::LoginScreen(SessionStartFactory sessionStart, LoginState::Dependencies dependencies,
                         QWidget* parent)
    : NavigatorPage(parent),
      m_sessionStart(std::move(sessionStart)),
      m_state(new LoginState(std::move(dependencies), this)) {
    setObjectName(QStringLiteral("loginScreen"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the holder follow the width of the view, while a form taller than the view scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    // In place before it fills, for the same reason as the builders.
    scroll->setWidget(holder);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(16, 12, 16, 8);
    auto* column = new QWidget(holder);
    column->setMaximumWidth(kMaxWidth);
    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    content->addStretch(1);
    content->addWidget(buildHeader(column));
    content->addWidget(buildManualCard(column));
    content->addWidget(buildFormCard(column));
    m_footer = new DataPrivacyFooter(column);
    content->addWidget(m_footer);
    content->addStretch(1);
    row->addStretch(1);
    // With 100 against 1 on each side the column takes nearly the whole width until it reaches its
    // maximum. Of 968 pixels inside the margins it gets 520, and the two stretches share the other
    // 448, which centres it.
    row->addWidget(column, 100);
    row->addStretch(1);
    outer->addWidget(scroll);

    connect(m_state, &LoginState::changed, this, &LoginScreen::redraw);
    showNotificationsOf(*m_state);
    connect(m_state, &LoginState::signedIn, this, &LoginScreen::openNext);
    // Ends in the first redraw, which touches widgets of the form card, so it has to come after
    // the builders and the footer.
    retranslate();
    // Once the screen is in its place, so that a failure can be shown on it.
    QTimer::singleShot(0, this,
                       [this] { runAction(*m_state, [this] { return m_state->start(); }); });
}

QWidget* LoginScreen::buildHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addStretch();
    auto* title = new QLabel(QStringLiteral("Daduvi"), header);
    title->setProperty("role", "title");
    titleRow->addWidget(title);
    auto* versionPill = new QLabel(AppVersion::kLabel, header);
    versionPill->setObjectName(QStringLiteral("versionPill"));
    versionPill->setStyleSheet(PosTheme::styleSheet(
        QStringLiteral("#versionPill { background: @primaryContainer; color: @primary;"
                       " border-radius: 11px; padding: 3px 10px; font-size: @captionSize;"
                       " font-weight: 500; }")));
    titleRow->addWidget(versionPill, 0, Qt::AlignVCenter);
    titleRow->addStretch();
    layout->addLayout(titleRow);

    auto* logo = new QLabel(header);
    logo->setObjectName(QStringLiteral("loginLogo"));
    QImage image = LoginLogo::image();
    if (!image.isNull()) {
        // The logo is decoded 112 pixels high; at a ratio of 2 it takes up 56 in the layout and
        // stays sharp on a dense screen. A null logo skips this and leaves the label empty.
        image.setDevicePixelRatio(2);
        logo->setPixmap(QPixmap::fromImage(std::move(image)));
    }
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);

    auto* versionLine = new QLabel(AppVersion::kLabel, header);
    versionLine->setObjectName(QStringLiteral("versionLine"));
    versionLine->setProperty("role", "muted");
    versionLine->setAlignment(Qt::AlignCenter);
    layout->addWidget(versionLine);
    return header;
}

// The whole card is one button. Its icon and labels let the mouse through, so a press anywhere on
// it opens the manual.
QWidget* LoginScreen::buildManualCard(QWidget* parent) {
    m_manualCard = new CardButton(QStringLiteral("manualCard"), CardButton::Look::plain, parent);
    auto* layout = new QHBoxLayout(m_manualCard);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(14);
    layout->addWidget(
        iconLabel(PosIcon::Kind::Book, 28, colour(PosTheme::Colour::primary), m_manualCard));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_manualTitle = passiveLabel(m_manualCard);
    m_manualTitle->setStyleSheet(
        PosTheme::styleSheet(QStringLiteral("font-weight: 500; color: @primary;")));
    texts->addWidget(m_manualTitle);
    m_manualIntro = new ClampedLabel(2, m_manualCard);
    m_manualIntro->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_manualIntro->setProperty("role", "muted");
    texts->addWidget(m_manualIntro);
    layout->addLayout(texts, 1);
    connect(m_manualCard, &QPushButton::clicked, this, [this] { openRoute(Routes::manual); });
    return m_manualCard;
}

// Stacks the server row, the loading sign and the form in one card. redraw shows either the
// loading sign or the form, depending on whether the state is loaded; the server row follows a
// condition of its own.
QWidget* LoginScreen::buildFormCard(QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setProperty("role", "card");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->setSpacing(10);

    m_serverRow = new QWidget(card);
    auto* serverLayout = new QVBoxLayout(m_serverRow);
    serverLayout->setContentsMargins(0, 0, 0, 6);
    serverLayout->setSpacing(6);
    m_serverLabel = new QLabel(m_serverRow);
    serverLayout->addWidget(m_serverLabel);
    m_serverPicker = new ServerPicker(m_serverRow);
    m_serverPicker->setObjectName(QStringLiteral("serverPicker"));
    m_serverPicker->setStyleSheet(QStringLiteral(
        "#serverPicker::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
        " width: 36px; border: none; }"));
    // activated comes from a choice by the user and not from setCurrentIndex, so the selection
    // redrawServers makes does not ask for a change of server.
    connect(m_serverPicker, &QComboBox::activated, this, [this](int index) {
        // The id is read before the action starts, since a redraw during the action may refill the
        // picker and leave the index pointing at another server.
        runAction(*m_state, [this, id = m_serverPicker->itemData(index).toString()] {
            return m_state->selectServer(id);
        });
    });
    serverLayout->addWidget(m_serverPicker);
    layout->addWidget(m_serverRow);

    m_loading = new QWidget(card);
    m_loading->setObjectName(QStringLiteral("loginLoading"));
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->setContentsMargins(0, 24, 0, 24);
    loadingLayout->setSpacing(14);
    loadingLayout->addWidget(
        iconLabel(PosIcon::Kind::Lock, 40, colour(PosTheme::Colour::mutedText), m_loading), 0,
        Qt::AlignHCenter);
    loadingLayout->addWidget(spinner(m_loading), 0, Qt::AlignHCenter);
    layout->addWidget(m_loading);

    m_form = new QWidget(card);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);

    m_demoCard = new CardButton(QStringLiteral("demoCard"), CardButton::Look::accent, m_form);
    auto* demoLayout = new QHBoxLayout(m_demoCard);
    demoLayout->setContentsMargins(14, 10, 14, 10);
    demoLayout->setSpacing(12);
    demoLayout->addWidget(
        iconLabel(PosIcon::Kind::Person, 24, colour(PosTheme::Colour::primary), m_demoCard));
    auto* demoTexts = new QVBoxLayout;
    demoTexts->setSpacing(2);
    m_demoTitle = passiveLabel(m_demoCard);
    m_demoTitle->setStyleSheet(QStringLiteral("font-weight: 500;"));
    m_demoTitle->setWordWrap(true);
    demoTexts->addWidget(m_demoTitle);
    m_demoHint = passiveLabel(m_demoCard);
    m_demoHint->setProperty("role", "muted");
    m_demoHint->setWordWrap(true);
    demoTexts->addWidget(m_demoHint);
    demoLayout->addLayout(demoTexts, 1);
    connect(m_demoCard, &QPushButton::clicked, this, [this] { m_state->useDemoCard(); });
    form->addWidget(m_demoCard);
    form->addSpacing(6);

    m_usernameLabel = new QLabel(m_form);
    form->addWidget(m_usernameLabel);
    m_usernameField = new QLineEdit(m_form);
    m_usernameField->setObjectName(QStringLiteral("usernameField"));
    m_usernameField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                                         Qt::ImhNoPredictiveText);
    m_usernameLabel->setBuddy(m_usernameField);
    // textEdited reports typing but not setText, so what redraw writes into the field does not
    // travel back to the state. The password field relies on the same.
    connect(m_usernameField, &QLineEdit::textEdited, m_state, &LoginState::setUsername);
    // The password field does not exist yet at this point; the handler looks the member up when
    // Enter is pressed.
    connect(m_usernameField, &QLineEdit::returnPressed, this,
            [this] { m_passwordField->setFocus(); });
    form->addWidget(m_usernameField);

    m_passwordLabel = new QLabel(m_form);
    form->addWidget(m_passwordLabel);
    m_passwordField = new QLineEdit(m_form);
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_passwordField->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    m_passwordField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                         Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_passwordLabel->setBuddy(m_passwordField);
    // A layout inside the line edit: the stretch pushes the eye button to the field's trailing
    // edge. The line edit does not reserve room for it, so redraw sets text margins that keep the
    // password from running underneath.
    auto* eyeRow = new QHBoxLayout(m_passwordField);
    eyeRow->setContentsMargins(0, 0, 2, 0);
    eyeRow->addStretch();
    m_reveal = new QToolButton(m_passwordField);
    m_reveal->setObjectName(QStringLiteral("revealPassword"));
    m_reveal->setFixedSize(PosTheme::minimumTouch, PosTheme::minimumTouch);
    m_reveal->setIconSize(QSize(22, 22));
    m_reveal->setCursor(Qt::PointingHandCursor);
    m_reveal->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(m_reveal, &QToolButton::clicked, m_state, &LoginState::togglePasswordHidden);
    eyeRow->addWidget(m_reveal);
    connect(m_passwordField, &QLineEdit::textEdited, m_state, &LoginState::setPassword);
    // Enter here starts the same action as the sign-in button.
    connect(m_passwordField, &QLineEdit::returnPressed, this,
            [this] { runAction(*m_state, [this] { return m_state->signIn(); }); });
    form->addWidget(m_passwordField);
    form->addSpacing(8);

    // Two pages of one fixed height: 0 is the button, 1 the ring shown while busy. redraw picks
    // them by index, so the order in which they are added counts. The fixed height keeps the rest
    // of the form from moving when they swap.
    m_signInSlot = new QStackedWidget(m_form);
    m_signInSlot->setFixedHeight(PosTheme::comfortableTouch);
    m_signIn = new QPushButton(m_signInSlot);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    m_signIn->setProperty("role", "primary");
    m_signIn->setIcon(PosIcon::icon(PosIcon::Kind::SignIn, colour(PosTheme::Colour::onPrimary)));
    m_signIn->setMinimumHeight(PosTheme::comfortableTouch);
    connect(m_signIn, &QPushButton::clicked, this,
            [this] { runAction(*m_state, [this] { return m_state->signIn(); }); });
    m_signInSlot->addWidget(m_signIn);
    auto* busy = new QWidget(m_signInSlot);
    busy->setObjectName(QStringLiteral("signInBusy"));
    auto* busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(spinner(busy), 0, Qt::AlignCenter);
    m_signInSlot->addWidget(busy);
    form->addWidget(m_signInSlot);

    // redraw shows this button only where the state reports biometrics as available.
    m_finger = new QPushButton(m_form);
    m_finger->setObjectName(QStringLiteral("fingerButton"));
    m_finger->setIcon(PosIcon::icon(PosIcon::Kind::Fingerprint, colour(PosTheme::Colour::primary)));
    connect(m_finger, &QPushButton::clicked, this,
            [this] { runAction(*m_state, [this] { return m_state->signInWithFinger(); }); });
    form->addWidget(m_finger);

    m_settings = new QPushButton(m_form);
    m_settings->setObjectName(QStringLiteral("settingsButton"));
    m_settings->setProperty("role", "text");
    m_settings->setIcon(PosIcon::icon(PosIcon::Kind::Settings, colour(PosTheme::Colour::primary)));
    connect(m_settings, &QPushButton::clicked, this, [this] { openRoute(Routes::config); });
    form->addWidget(m_settings);

    layout->addWidget(m_form);
    return card;
}

// The focus is tried at every showing, but the update check belongs to the first one alone, so
// coming back from the manual or the settings does not repeat it.
void LoginScreen::showEvent(QShowEvent* event) {
    NavigatorPage::showEvent(event);
    placeFirstFocus();
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Waits for the event loop, so the screen has finished showing before the check starts.
        // With the screen as context, the call is dropped if the screen is gone by then.
        QTimer::singleShot(0, this, [this] {
            runAction(*m_state, [this] { return m_state->checkForUpdates(); });
        });
    }
}

void LoginScreen::hideEvent(QHideEvent* event) {
    NavigatorPage::hideEvent(event);
    // Back from the manual or the settings, the form is opened anew.
    m_focusPlaced = false;
}

// Sets the translated texts anew, for the first time from the constructor. It ends in redraw
// because the password's margins depend on the reading direction, which can change along with the
// language.
void LoginScreen::retranslate() {
    const PosText text = FrameLocale::placeText();
    const BuildSettings& build = BuildSettings::instance();
    m_manualTitle->setText(text.manualOpen());
    m_manualIntro->setFullText(text.manualIntro());
    m_serverLabel->setText(text.settings());
    m_demoTitle->setText(text.demoAccess(build.demoUser, build.demoPassword));
    m_demoHint->setText(text.demoAccessHint());
    m_usernameLabel->setText(text.username());
    m_usernameField->setPlaceholderText(text.emailHint());
    m_passwordLabel->setText(text.password());
    m_passwordField->setPlaceholderText(text.passwordHint());
    m_signIn->setText(text.signIn());
    m_finger->setText(text.signInWithFinger());
    m_settings->setText(text.settings());
    m_footer->retranslate();
    redraw();
}

// Copies the state into the widgets and changes nothing in the state, so it can run at any time
// and as often as needed. The texts are written before the focus is placed, because the choice of
// field depends on them.
void LoginScreen::redraw() {
    const LoginState& state = *m_state;
    const bool busy = state.busy();

    m_serverRow->setVisible(state.showsServerPicker());
    redrawServers();
    m_serverPicker->setEnabled(!busy);

    // One of these two is shown at a time: the form stays away until the state has loaded what it
    // is filled with.
    m_loading->setVisible(!state.loaded());
    m_form->setVisible(state.loaded());
    // setText moves the cursor to the end even when the text is the same. Without this comparison
    // a redraw during a correction in the middle of the name would throw the cursor out of its
    // place; the password below is treated alike.
    if (m_usernameField->text() != state.username()) {
        m_usernameField->setText(state.username());
    }
    if (m_passwordField->text() != state.password()) {
        m_passwordField->setText(state.password());
    }
    // Room for the eye button, on the side it sits in this direction.
    const bool rtl = m_passwordField->isRightToLeft();
    // The order is left, top, right, bottom: 0, 0, 40, 0 when reading left to right and 40, 0, 0,
    // 0 the other way.
    m_passwordField->setTextMargins(rtl ? 40 : 0, 0, rtl ? 0 : 40, 0);
    // A password that may not be revealed stays masked even if the state has hiding switched off.
    const bool hidden = state.passwordHidden() || !state.canRevealPassword();
    m_passwordField->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    m_reveal->setEnabled(state.canRevealPassword());
    // The icon stands for what a press will do: Visibility while the password is masked,
    // VisibilityOff while it can be read.
    m_reveal->setIcon(
        PosIcon::icon(hidden ? PosIcon::Kind::Visibility : PosIcon::Kind::VisibilityOff,
                      colour(state.canRevealPassword() ? PosTheme::Colour::mutedText
                                                       : PosTheme::Colour::disabledIcon)));

    m_signInSlot->setCurrentIndex(busy ? 1 : 0);
    m_signIn->setEnabled(!busy);
    m_finger->setVisible(state.biometricAvailable());
    m_finger->setEnabled(!busy);
    m_settings->setEnabled(!busy);
    // When loading ends the form appears without a new show event for the screen, so showEvent
    // alone would miss the moment to place the focus.
    placeFirstFocus();
}

// Once each time the filled form shows: in the first field left to fill. A
// remembered pair leaves it in the password, where Enter signs in.
void LoginScreen::placeFirstFocus() {
    // Leaving here does not set the mark, so a later redraw or showing tries again. isVisible is
    // also false while the screen itself is not shown, which keeps the one attempt from being
    // spent on a form nobody sees.
    if (m_focusPlaced || !m_state->loaded() || !m_form->isVisible()) {
        return;
    }
    m_focusPlaced = true;
    // Only the user name decides: with one filled in, the focus goes to the password whether that
    // is empty or not.
    focusFirstInput(m_usernameField->text().isEmpty() ? m_usernameField : m_passwordField);
}

// Refills the picker only when the number, an id or a label differs, so a redraw for another
// reason leaves the entries alone. If the second of two servers gets a new description, its label
// no longer matches and both entries are made again.
void LoginScreen::redrawServers() {
    const QList<ApiConfiguration>& servers = m_state->servers();
    bool same = m_serverPicker->count() == servers.size();
    for (qsizetype i = 0; same && i < servers.size(); ++i) {
        same = m_serverPicker->itemData(int(i)).toString() == servers[i].id() &&
               m_serverPicker->itemText(int(i)) == serverLabel(servers[i]);
    }
    // Holds to the end of the method, so neither the refill nor the selection below sends signals
    // out of the picker.
    const QSignalBlocker blocker(m_serverPicker);
    if (!same) {
        m_serverPicker->clear();
        for (const ApiConfiguration& api : servers) {
            m_serverPicker->addItem(serverLabel(api), api.id());
        }
    }
    const std::optional<QString>& selected = m_state->selectedServerId();
    // findData gives -1 for an id that is not in the list, so an unknown server looks the same as
    // none selected: no entry is current.
    m_serverPicker->setCurrentIndex(selected ? m_serverPicker->findData(*selected) : -1);
}

// Without a navigator around the page the press has no effect.
void LoginScreen::openRoute(const QString& route) {
    if (Navigator* nav = navigator()) {
        // Leaving the opened screen comes back here; nothing to read from it.
        nav->pushNamed(route);
    }
}

// Puts the settings or the session start in the place of the sign-in. The new page goes on the
// stack before the old ones come off, so a failure on the way leaves the user on the form with a
// message.
void LoginScreen::openNext(LoginState::Destination destination) {
    Navigator* nav = navigator();
    // A copy taken before the push: it does not hold the new page, so the removal at the end
    // cannot reach that one.
    const QList<NavigatorPage*> pages = nav ? nav->pages() : QList<NavigatorPage*>();
    // Covers two cases: the screen has already left the stack, or there is no navigator and the
    // list is empty. Past this point nav is not null.
    if (!pages.contains(this)) {
        return;
    }
    const bool toSettings = destination == LoginState::Destination::settings;
    // What each way needs is checked first: a registered route for the settings, a factory for the
    // session start.
    if (toSettings ? !nav->hasRoute(Routes::config) : !m_sessionStart) {
        showNotification(m_state->genericFailureText());
        return;
    }
    try {
        if (toSettings) {
            nav->pushNamed(Routes::config);
        } else {
            // Relies on the state holding its session by the time it emits signedIn for this
            // destination.
            nav->push(m_sessionStart(*m_state->session()));
        }
    } catch (const std::exception&) {
        // An exception from making or pushing the page ends here as the general message, before a
        // page has been removed.
        showNotification(m_state->genericFailureText());
        return;
    }
    // The sign-in and what it opened over itself leave the stack; going back
    // does not return to them.
    for (NavigatorPage* page : pages.mid(pages.indexOf(this) + 1)) {
        // With the sign-in and the manual on the stack, pushing the session start gives three
        // pages; the manual goes here and the sign-in after the loop, which leaves the session
        // start.
        nav->remove(page);
    }
    // Comes last, as nothing of this screen is needed afterwards.
    nav->remove(this);
}
