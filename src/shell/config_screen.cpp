/*
 * Shows the settings as three stacked pages, a spinner, a locked notice and a form, over one
 * ConfigState that holds the values. Input goes from the widgets to the state's setters, or
 * through runAction where the state returns a task. When the state signals a change, redraw copies
 * the whole state back into the widgets, so it must be harmless to repeat while the user types.
 * All widgets are built before the first redraw, and their words come from redraw and retranslate.
 */
#include "shell/config_screen.h"

#include "i18n/pos_locale_catalog.h"
#include "settings/build_settings.h"
#include "settings/enum_names.h"
#include "shell/configuration_pin_dialog.h"
#include "shell/server_list_view.h"
#include "shell/voice_preview.h"
#include "ui/field_error_label.h"
#include "ui/labelled_choice.h"
#include "ui/navigator.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/progress_ring.h"
#include "ui/routes.h"
#include "ui/scroll_into_view.h"
#include "ui/segmented_choice.h"
#include "ui/settings_glyph.h"
#include "ui/titled_card.h"
#include "ui/toggle_switch.h"
#include "ui/touch_combo_box.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The widest the form column grows; in a wider window the rest becomes empty space on both sides.
constexpr int kMaxWidth = 640;

QColor primary() {
    return PosTheme::colour(PosTheme::Colour::primary);
}

QColor onPrimary() {
    return PosTheme::colour(PosTheme::Colour::onPrimary);
}

// The role is a dynamic property that a style sheet can select on. It is set before the label is
// shown, because Qt does not restyle a widget by itself when such a property changes later.
QLabel* mutedLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setProperty("role", "muted");
    label->setWordWrap(true);
    return label;
}

// A QFrame draws no frame by default, so the background of this one pixel high widget is the line.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(PosTheme::styleSheet(QStringLiteral("background: @outlineVariant;")));
    return line;
}

// A setting that is on or off: its name and help to the left, the switch to the right.
QLayout* switchRow(QWidget* parent, const QString& name, ToggleSwitch*& toggle, QLabel*& title,
                   QLabel*& help) {
    // The row is returned without a parent layout, and its three widgets come back through the
    // reference parameters. The caller must add the row and keep the pointers, since the labels
    // stay empty until redraw fills them.
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title = new QLabel(parent);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: 500;"));
    texts->addWidget(title);
    help = mutedLabel(parent);
    texts->addWidget(help);
    // The texts take all the spare width, so long help wraps beside the switch instead of pushing
    // it away.
    row->addLayout(texts, 1);
    toggle = new ToggleSwitch(parent);
    toggle->setObjectName(name);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Each option is keyed by its enumerator's integer. Handlers cast the chosen integer back to the
// same enumeration and redraw selects by the same cast, so both must name the type used here. An
// empty label is filled later with setLabel.
template <typename E>
SegmentedChoice* segmented(QWidget* parent, const QString& name,
                           const QList<std::pair<E, QString>>& options) {
    auto* choice = new SegmentedChoice(parent);
    choice->setObjectName(name);
    for (const auto& [value, label] : options) {
        choice->addOption(int(value), label);
    }
    return choice;
}

// Pairs the translated label, which the user sees, with the stored name, which comes back when it
// is picked. TestCountry::brazil gives the text for "testCountryBrazil" paired with "brazil".
template <typename E>
QList<std::pair<QString, QString>> enumEntries(const PosText& text,
                                               const QList<std::pair<E, QString>>& keys) {
    QList<std::pair<QString, QString>> entries;
    for (const auto& [value, key] : keys) {
        entries.append({text.config(key), valueName(value)});
    }
    return entries;
}

// The order here is the order in the list. A new enumerator must be added here to be offered, and
// to its EnumNames as well, or valueName gives an empty string for it.
const QList<std::pair<TestCountry, QString>>& testCountryKeys() {
    static const QList<std::pair<TestCountry, QString>> keys{
        {TestCountry::automatic, QStringLiteral("testCountryAutomatic")},
        {TestCountry::portugal, QStringLiteral("testCountryPortugal")},
        {TestCountry::brazil, QStringLiteral("testCountryBrazil")},
    };
    return keys;
}

// These text keys differ from the stored names: varejo is stored as "varejo" but labelled through
// "terminal4".
const QList<std::pair<PosTerminal, QString>>& terminalKeys() {
    static const QList<std::pair<PosTerminal, QString>> keys{
        {PosTerminal::mesaZero, QStringLiteral("terminal0")},
        {PosTerminal::restaurante, QStringLiteral("terminal1")},
        {PosTerminal::restaurante2, QStringLiteral("terminal2")},
        {PosTerminal::balcao, QStringLiteral("terminal3")},
        {PosTerminal::varejo, QStringLiteral("terminal4")},
        {PosTerminal::stock, QStringLiteral("stock")},
        {PosTerminal::vendedor, QStringLiteral("salesperson")},
    };
    return keys;
}

const QList<std::pair<BiometricLoginMode, QString>>& biometricModeKeys() {
    static const QList<std::pair<BiometricLoginMode, QString>> keys{
        {BiometricLoginMode::automatic, QStringLiteral("biometricAutomatic")},
        {BiometricLoginMode::button, QStringLiteral("biometricButton")},
    };
    return keys;
}

// Hands a picked value of an enumeration to apply; a value it does not name changes nothing.
template <typename E, typename Apply>
void onEnumChosen(LabelledChoice* choice, QObject* context, Apply apply) {
    // The callable is copied into the connection, so it must not refer to the caller's locals. The
    // connection ends when the context object is destroyed.
    QObject::connect(choice, &LabelledChoice::chosen, context, [apply](const QString& value) {
        if (const std::optional<E> chosen = enumFromName<E>(value)) {
            apply(*chosen);
        }
    });
}

// Touches the switch only when it differs from the state, so a redraw with nothing new leaves it
// alone.
void setChecked(ToggleSwitch* toggle, bool on) {
    if (toggle->isChecked() != on) {
        toggle->setChecked(on);
    }
}

}  // namespace

// The state is made in the initialiser list because the build functions below connect widgets to
// it. As a child of the screen it is deleted together with it.
ConfigScreen::ConfigScreen(ConfigState::Dependencies dependencies, QWidget* parent)
    : NavigatorPage(parent), m_state(new ConfigState(std::move(dependencies), pinPrompts(), this)) {
    setObjectName(QStringLiteral("configScreen"));
    // A plain widget takes no keyboard focus by default; this lets the screen receive keys when no
    // field has the focus.
    setFocusPolicy(Qt::StrongFocus);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("configPages"));
    // All three pages are built now, even if two stay hidden, because redraw writes to the widgets
    // of each page whichever one is current.
    m_loadingPage = buildLoading();
    m_lockedPage = buildLocked();
    m_formPage = buildForm();
    m_pages->addWidget(m_loadingPage);
    m_pages->addWidget(m_lockedPage);
    m_pages->addWidget(m_formPage);
    outer->addWidget(m_pages);

    connect(m_state, &ConfigState::changed, this, &ConfigScreen::redraw);
    showNotificationsOf(*m_state);
    connect(m_state, &ConfigState::leaveToSignIn, this, &ConfigScreen::leaveToSignIn);
    // Once the messages under the fields have taken their room.
    connect(m_state, &ConfigState::checksFailed, this, &ConfigScreen::showFirstError,
            Qt::QueuedConnection);
    // The state hears here that the application changed; showEvent adds the minimised window to
    // the same handler.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, m_state,
            &ConfigState::handleApplicationState);
    // Ends in a redraw, so the words and the right page are in place before loading begins.
    retranslate();
    // Loading starts last, once the widgets and connections it reports to exist.
    runAction(*m_state, [this] { return m_state->loadConfig(); });
}

// The two callables are matched by position, verify first and create second, so their order must
// follow the members of PinPrompts. Only the pointer to the screen is captured; no dialog is
// opened here.
ConfigState::PinPrompts ConfigScreen::pinPrompts() {
    // The prompts live in the state, which this screen owns: `this` outlives them.
    return {
        [this](ConfigurationPinService service, PosText text) {
            return ConfigurationPinDialog::verify(this, std::move(service), std::move(text));
        },
        [this](ConfigurationPinService service, PosText text) {
            return ConfigurationPinDialog::create(this, std::move(service), std::move(text));
        },
    };
}

QWidget* ConfigScreen::buildLoading() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("configLoading"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(new ProgressRing(40, primary(), page), 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

// The labels start empty and get their words in redraw, apart from the back button, which
// retranslate names. Nothing here switches the page: after unlocking, redraw shows the form once
// the state no longer reports itself locked.
QWidget* ConfigScreen::buildLocked() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("configLocked"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    layout->addStretch();
    auto* icon = new QLabel(page);
    icon->setPixmap(PosIcon::pixmap(PosIcon::Kind::Lock, 56, primary()));
    // Matches the pixmap's size, so the layout cannot stretch the label around it.
    icon->setFixedSize(56, 56);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    m_lockedTitle = new QLabel(page);
    m_lockedTitle->setProperty("role", "title");
    m_lockedTitle->setAlignment(Qt::AlignCenter);
    m_lockedTitle->setWordWrap(true);
    layout->addWidget(m_lockedTitle);
    m_lockedHelp = mutedLabel(page);
    m_lockedHelp->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_lockedHelp);
    layout->addSpacing(8);
    m_unlock = new QPushButton(page);
    m_unlock->setObjectName(QStringLiteral("unlockSettings"));
    m_unlock->setProperty("role", "primary");
    m_unlock->setIcon(PosIcon::icon(PosIcon::Kind::Lock, onPrimary()));
    m_unlock->setMinimumSize(240, PosTheme::comfortableTouch);
    connect(m_unlock, &QPushButton::clicked, this,
            [this] { runAction(*m_state, [this] { return m_state->unlockConfiguration(); }); });
    layout->addWidget(m_unlock, 0, Qt::AlignHCenter);
    m_back = new QPushButton(page);
    m_back->setObjectName(QStringLiteral("lockedBack"));
    m_back->setProperty("role", "text");
    m_back->setIcon(PosIcon::icon(PosIcon::Kind::Back, primary()));
    m_back->setMinimumWidth(240);
    connect(m_back, &QPushButton::clicked, this, &ConfigScreen::leave);
    layout->addWidget(m_back, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

// Three nested widgets share the work: the scroll area moves the holder, the holder fills the
// width, and the column inside it carries the cards and is limited to kMaxWidth.
QWidget* ConfigScreen::buildForm() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("configForm"));
    // Makes the holder follow the viewport's width; otherwise it would keep its own size and the
    // column could not be centred in the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(16, 24, 16, 24);
    auto* column = new QWidget(holder);
    column->setMaximumWidth(kMaxWidth);
    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);

    m_title = new QLabel(column);
    m_title->setProperty("role", "title");
    m_title->setWordWrap(true);
    content->addWidget(m_title);
    m_subtitle = mutedLabel(column);
    content->addWidget(m_subtitle);
    // The order of these calls is the order on the screen. showFirstError tests the errors in the
    // same order, so moving the server or printer card means changing it too.
    content->addWidget(buildServerSection(column));
    content->addWidget(buildPrinterSection(column));
    content->addWidget(buildVoiceSection(column));
    content->addWidget(buildTerminalSection(column));
    content->addWidget(buildSecuritySection(column));
    content->addWidget(buildUpdatesSection(column));

    m_save = new QPushButton(column);
    m_save->setObjectName(QStringLiteral("saveEnter"));
    m_save->setProperty("role", "primary");
    m_save->setIcon(PosIcon::icon(PosIcon::Kind::SignIn, onPrimary()));
    m_save->setMinimumHeight(PosTheme::largeTouch);
    connect(m_save, &QPushButton::clicked, this,
            [this] { runAction(*m_state, [this] { return m_state->save(); }); });
    content->addWidget(m_save);
    // Takes up the spare height, so the cards stay together at the top of a tall window.
    content->addStretch();

    row->addStretch(1);
    // The large factor gives the column nearly everything until it reaches its maximum. A holder
    // 1000 wide leaves 968 inside its margins: the column stops at 640 and each side gets 164. At
    // 500 wide it gets about 459 of 468.
    row->addWidget(column, 100);
    row->addStretch(1);
    scroll->setWidget(holder);
    return scroll;
}

// Remembers the card with its text key, which is how redraw finds the titles to translate; a card
// made without this function would keep an empty title. The key also names the title label:
// "printer" gives "printerTitle".
TitledCard* ConfigScreen::sectionCard(QWidget* parent, const QString& name,
                                      const QString& titleKey) {
    auto* card = new TitledCard(name, TitledCard::Heading::section, parent);
    card->titleLabel()->setObjectName(titleKey + QStringLiteral("Title"));
    m_sectionTitles.append({card, titleKey});
    return card;
}

QWidget* ConfigScreen::buildServerSection(QWidget* parent) {
    TitledCard* card =
        sectionCard(parent, QStringLiteral("apiSection"), QStringLiteral("apiSection"));
    QVBoxLayout* layout = card->body();

    m_serverList = new ServerListView(card);
    // The list only reports what the user did; the state makes the change, and redraw passes the
    // servers back to the list.
    connect(m_serverList, &ServerListView::nameEdited, m_state, &ConfigState::setApiName);
    connect(m_serverList, &ServerListView::serverEdited, m_state, &ConfigState::setApiServer);
    connect(m_serverList, &ServerListView::apiChosen, m_state, &ConfigState::selectApi);
    connect(m_serverList, &ServerListView::addRequested, m_state, &ConfigState::addApi);
    connect(m_serverList, &ServerListView::deleteRequested, m_state, &ConfigState::deleteActiveApi);
    layout->addWidget(m_serverList);

    layout->addSpacing(6);
    m_testCountry = new LabelledChoice(QStringLiteral("testCountry"), card);
    // The lambda holds a copy of the state pointer, and the state is also the connection's
    // context, so it cannot run after the state is gone.
    onEnumChosen<TestCountry>(m_testCountry, m_state, [state = m_state](TestCountry value) {
        state->setTestCountry(value);
    });
    layout->addWidget(m_testCountry);
    m_testCountryHelp = mutedLabel(card);
    layout->addWidget(m_testCountryHelp);
    return card;
}

QWidget* ConfigScreen::buildPrinterSection(QWidget* parent) {
    TitledCard* card =
        sectionCard(parent, QStringLiteral("printerSection"), QStringLiteral("printer"));
    QVBoxLayout* layout = card->body();

    // These labels are the same in each language, so they are set once here and redraw leaves them
    // alone.
    m_printerType = segmented<PrinterType>(card, QStringLiteral("printerType"),
                                           {{PrinterType::bluetooth, QStringLiteral("Bluetooth")},
                                            {PrinterType::ip, QStringLiteral("IP")}});
    // Changing the type returns a task and so goes through runAction, while the paper size below
    // is a plain setter.
    connect(m_printerType, &SegmentedChoice::chosen, this, [this](int value) {
        runAction(*m_state, [this, value] { return m_state->setPrinterType(PrinterType(value)); });
    });
    layout->addWidget(m_printerType);
    m_paperSize = segmented<PrinterPaperSize>(card, QStringLiteral("paperSize"),
                                              {{PrinterPaperSize::mm58, QStringLiteral("58mm")},
                                               {PrinterPaperSize::mm80, QStringLiteral("80mm")}});
    connect(m_paperSize, &SegmentedChoice::chosen, this,
            [this](int value) { m_state->setPaperSize(PrinterPaperSize(value)); });
    layout->addWidget(m_paperSize);

    // This box and m_ipBox share one place on the card: redraw shows one and hides the other by
    // printer type.
    m_bluetoothBox = new QWidget(card);
    auto* bluetooth = new QVBoxLayout(m_bluetoothBox);
    bluetooth->setContentsMargins(0, 4, 0, 0);
    bluetooth->setSpacing(6);
    m_pairedPrinter = new LabelledChoice(QStringLiteral("pairedPrinter"), m_bluetoothBox);
    // What arrives is the printer's address, the value half of the entries built in redraw, not
    // the label shown.
    connect(m_pairedPrinter, &LabelledChoice::chosen, m_state,
            &ConfigState::setBluetoothPrinterAddress);
    bluetooth->addWidget(m_pairedPrinter);
    m_bluetoothError = new FieldErrorLabel(m_bluetoothBox);
    bluetooth->addWidget(m_bluetoothError);
    m_refreshPrinters = new QPushButton(m_bluetoothBox);
    m_refreshPrinters->setObjectName(QStringLiteral("refreshList"));
    m_refreshPrinters->setProperty("role", "text");
    m_refreshPrinters->setIcon(PosIcon::icon(PosIcon::Kind::Wireless, primary()));
    connect(m_refreshPrinters, &QPushButton::clicked, this,
            [this] { runAction(*m_state, [this] { return m_state->loadPairedPrinters(); }); });
    bluetooth->addWidget(m_refreshPrinters, 0, Qt::AlignLeft);
    layout->addWidget(m_bluetoothBox);

    m_ipBox = new QWidget(card);
    auto* ip = new QVBoxLayout(m_ipBox);
    ip->setContentsMargins(0, 4, 0, 0);
    ip->setSpacing(6);
    m_printerIpLabel = new QLabel(m_ipBox);
    ip->addWidget(m_printerIpLabel);
    m_printerIp = new QLineEdit(m_ipBox);
    m_printerIp->setObjectName(QStringLiteral("printerIp"));
    // The hints only steer an on-screen keyboard. They do not restrict the text, so the state can
    // receive anything typed or pasted.
    m_printerIp->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    m_printerIpLabel->setBuddy(m_printerIp);
    // textEdited is emitted for the user's edits but not for setText, so the text that redraw
    // writes does not come back as input.
    connect(m_printerIp, &QLineEdit::textEdited, m_state, &ConfigState::setPrinterIp);
    ip->addWidget(m_printerIp);
    m_printerIpError = new FieldErrorLabel(m_ipBox);
    ip->addWidget(m_printerIpError);
    layout->addWidget(m_ipBox);
    return card;
}

QWidget* ConfigScreen::buildVoiceSection(QWidget* parent) {
    TitledCard* card =
        sectionCard(parent, QStringLiteral("voiceAiSection"), QStringLiteral("voiceAi"));
    QVBoxLayout* layout = card->body();

    m_aiResource =
        segmented<AiResource>(card, QStringLiteral("aiResource"),
                              {{AiResource::openai, QStringLiteral("OpenAI")},
                               {AiResource::googleSpeech, QStringLiteral("Google Speech")},
                               {AiResource::dider, QStringLiteral("Dider")}});
    connect(m_aiResource, &SegmentedChoice::chosen, this,
            [this](int value) { m_state->setAiResource(AiResource(value)); });
    layout->addWidget(m_aiResource);
    // The labels are empty because they are translated; redraw sets them on each pass, as it does
    // for the response mode and the model profile.
    m_inputMode = segmented<VoiceInputMode>(
        card, QStringLiteral("inputMode"),
        {{VoiceInputMode::button, QString()}, {VoiceInputMode::conversation, QString()}});
    connect(m_inputMode, &SegmentedChoice::chosen, this,
            [this](int value) { m_state->setInputMode(VoiceInputMode(value)); });
    layout->addWidget(m_inputMode);
    m_responseMode = segmented<ResponseMode>(
        card, QStringLiteral("responseMode"),
        {{ResponseMode::voiceAndText, QString()}, {ResponseMode::textOnly, QString()}});
    connect(m_responseMode, &SegmentedChoice::chosen, this,
            [this](int value) { m_state->setResponseMode(ResponseMode(value)); });
    layout->addWidget(m_responseMode);

    layout->addSpacing(4);
    m_language = new LabelledChoice(QStringLiteral("languageAccent"), card);
    // Limits the open list to eight rows; the others are reached by scrolling.
    m_language->comboBox()->setMaxVisibleItems(8);
    connect(m_language, &LabelledChoice::chosen, this, [this](const QString& code) {
        // The code is captured by value, because the signal's argument is a reference that may not
        // last as long as the task.
        runAction(*m_state, [this, code] { return m_state->setLanguageCode(code); });
    });
    layout->addWidget(m_language);

    m_voice = new LabelledChoice(QStringLiteral("readingVoice"), card);
    // An empty string can arrive here: it stands for the automatic voice, the first entry in
    // redrawVoice.
    connect(m_voice, &LabelledChoice::chosen, m_state, &ConfigState::selectVoice);
    layout->addWidget(m_voice);
    m_voicesLoading = new QProgressBar(card);
    m_voicesLoading->setObjectName(QStringLiteral("voicesLoading"));
    // An equal minimum and maximum put a QProgressBar in its busy form, which moves without
    // showing a percentage.
    m_voicesLoading->setRange(0, 0);
    m_voicesLoading->setTextVisible(false);
    m_voicesLoading->setFixedHeight(4);
    layout->addWidget(m_voicesLoading);
    m_preview = new QPushButton(card);
    m_preview->setObjectName(QStringLiteral("listenSample"));
    connect(m_preview, &QPushButton::clicked, this,
            [this] { runAction(*m_state, [this] { return m_state->previewVoice(); }); });
    layout->addWidget(m_preview, 0, Qt::AlignLeft);

    layout->addSpacing(4);
    m_modelProfile = segmented<AiModelProfile>(card, QStringLiteral("modelProfile"),
                                               {{AiModelProfile::rapido, QString()},
                                                {AiModelProfile::medio, QString()},
                                                {AiModelProfile::lento, QString()}});
    connect(m_modelProfile, &SegmentedChoice::chosen, this,
            [this](int value) { m_state->setModelProfile(AiModelProfile(value)); });
    layout->addWidget(m_modelProfile);
    return card;
}

QWidget* ConfigScreen::buildTerminalSection(QWidget* parent) {
    TitledCard* card =
        sectionCard(parent, QStringLiteral("terminalSection"), QStringLiteral("terminalSection"));
    QVBoxLayout* layout = card->body();
    m_terminal = new LabelledChoice(QStringLiteral("terminal"), card);
    // The picked text is a stored name, so it passes through enumFromName before it reaches
    // setTerminal.
    onEnumChosen<PosTerminal>(m_terminal, m_state,
                              [state = m_state](PosTerminal value) { state->setTerminal(value); });
    layout->addWidget(m_terminal);
    return card;
}

QWidget* ConfigScreen::buildSecuritySection(QWidget* parent) {
    TitledCard* card =
        sectionCard(parent, QStringLiteral("securitySection"), QStringLiteral("security"));
    QVBoxLayout* layout = card->body();

    // Must run before the connect below, since m_biometric gets its switch only inside switchRow.
    layout->addLayout(switchRow(card, QStringLiteral("biometricLogin"), m_biometric,
                                m_biometricLabel, m_biometricHelp));
    connect(m_biometric, &ToggleSwitch::clicked, m_state, &ConfigState::setAllowBiometricLogin);
    m_biometricMode = new LabelledChoice(QStringLiteral("biometricMode"), card);
    onEnumChosen<BiometricLoginMode>(
        m_biometricMode, m_state,
        [state = m_state](BiometricLoginMode value) { state->setBiometricLoginMode(value); });
    layout->addWidget(m_biometricMode);

    layout->addSpacing(4);
    layout->addWidget(divider(card));
    layout->addSpacing(4);
    layout->addLayout(switchRow(card, QStringLiteral("protectSettings"), m_protect, m_protectLabel,
                                m_protectHelp));
    // Turning protection on or off is a task that can end without the change. Whatever the click
    // did to the switch, the next redraw sets it from pinEnabled().
    connect(m_protect, &ToggleSwitch::clicked, this, [this](bool on) {
        runAction(*m_state, [this, on] { return m_state->setConfigurationPinEnabled(on); });
    });
    m_changePin = new QPushButton(card);
    m_changePin->setObjectName(QStringLiteral("changePin"));
    m_changePin->setIcon(PosIcon::icon(PosIcon::Kind::Lock, primary()));
    connect(m_changePin, &QPushButton::clicked, this,
            [this] { runAction(*m_state, [this] { return m_state->changeConfigurationPin(); }); });
    layout->addWidget(m_changePin, 0, Qt::AlignLeft);
    return card;
}

QWidget* ConfigScreen::buildUpdatesSection(QWidget* parent) {
    TitledCard* card =
        sectionCard(parent, QStringLiteral("updatesSection"), QStringLiteral("updates"));
    QVBoxLayout* layout = card->body();
    layout->addLayout(switchRow(card, QStringLiteral("showUpdates"), m_showUpdates,
                                m_showUpdatesLabel, m_showUpdatesHelp));
    connect(m_showUpdates, &ToggleSwitch::clicked, m_state, &ConfigState::setShowUpdates);
    return card;
}

// Sets the one text that redraw does not, then lets redraw do the rest. If no translator knows the
// word, Qt returns "Back" itself.
void ConfigScreen::retranslate() {
    // The toolkit's own word for going back, in the frame's language.
    m_back->setText(QCoreApplication::translate("QFileDialog", "Back"));
    redraw();
}

// Copies the state into the widgets and must not change the state, because it runs in answer to
// the state's own signal. It rewrites the texts on each pass, so a new language shows without
// rebuilding the widgets.
void ConfigScreen::redraw() {
    const ConfigState& state = *m_state;
    // Loading is tested before locked, so the form appears only when neither holds.
    m_pages->setCurrentWidget(state.loading()  ? m_loadingPage
                              : state.locked() ? m_lockedPage
                                               : m_formPage);
    const PosText text = state.text();
    // Holds a reference to the local text, so it must not be kept beyond this call.
    const auto config = [&text](const char* key) { return text.config(QString::fromLatin1(key)); };

    m_lockedTitle->setText(config("settingsLocked"));
    m_lockedHelp->setText(config("enterPinHelp"));
    m_unlock->setText(config("unlockSettings"));

    m_title->setText(config("title"));
    m_subtitle->setText(config("subtitle"));
    // as_const stops the loop from detaching the Qt list, which would copy it if it were shared.
    for (const auto& [card, key] : std::as_const(m_sectionTitles)) {
        card->setTitle(text.config(key));
    }

    const ConfigState::FieldErrors& errors = state.fieldErrors();
    m_serverList->redraw(state.servers(), text, errors.apiName, errors.apiServer);
    m_testCountry->setCaption(config("testCountry"));
    // The current value is passed as a stored name, the same form the entries carry, so the two
    // can be matched.
    m_testCountry->setEntries(enumEntries(text, testCountryKeys()), valueName(state.testCountry()));
    const BuildSettings& build = BuildSettings::instance();
    m_testCountryHelp->setText(text.config(QStringLiteral("testCountryHelp"),
                                           {{QStringLiteral("user"), build.demoUser},
                                            {QStringLiteral("password"), build.demoPassword}}));

    const bool bluetooth = state.printerType() == PrinterType::bluetooth;
    m_printerType->setValue(int(state.printerType()));
    m_paperSize->setValue(int(state.paperSize()));
    m_bluetoothBox->setVisible(bluetooth);
    m_ipBox->setVisible(!bluetooth);
    m_pairedPrinter->setCaption(config("pairedPrinter"));
    QList<std::pair<QString, QString>> printers;
    for (const PairedPrinter& printer : state.pairedPrinters()) {
        printers.append(
            {QStringLiteral("%1 (%2)").arg(printer.name, printer.address), printer.address});
    }
    // No chosen printer is passed as an empty string. A combo box shows its placeholder, set
    // below, while nothing is selected.
    m_pairedPrinter->setEntries(printers, state.bluetoothPrinterAddress().value_or(QString()));
    m_pairedPrinter->comboBox()->setPlaceholderText(config("selectBluetooth"));
    m_bluetoothError->showError(text, errors.bluetoothPrinter);
    m_refreshPrinters->setText(config("refreshList"));
    m_refreshPrinters->setEnabled(!state.printersLoading());
    m_printerIpLabel->setText(config("printerIp"));
    // Written only when different: setText moves the cursor to the end and clears the undo
    // history, which would disturb someone correcting the middle of an address.
    if (m_printerIp->text() != state.printerIp()) {
        m_printerIp->setText(state.printerIp());
    }
    m_printerIpError->showError(text, errors.printerIp);

    // Shows the value in effect, which the state reports separately from whether the user may
    // change it; the input mode below works the same way.
    m_aiResource->setValue(int(state.effectiveAiResource()));
    m_aiResource->setEnabled(state.resourceEditable());
    m_inputMode->setLabel(int(VoiceInputMode::button), config("button"));
    m_inputMode->setLabel(int(VoiceInputMode::conversation), config("conversation"));
    m_inputMode->setValue(int(state.effectiveInputMode()));
    m_inputMode->setEnabled(state.inputModeEditable());
    m_responseMode->setLabel(int(ResponseMode::voiceAndText), config("voiceAndText"));
    m_responseMode->setLabel(int(ResponseMode::textOnly), config("textOnly"));
    m_responseMode->setValue(int(state.responseMode()));
    m_language->setCaption(config("languageAccent"));
    QList<std::pair<QString, QString>> languages;
    for (const PosLocaleDefinition* option : PosLocaleCatalog::visibleOptions()) {
        // The label is for the user; the code is what the chosen signal returns to
        // setLanguageCode.
        languages.append({text.localeLabel(*option), option->code()});
    }
    m_language->setEntries(languages, state.languageCode());
    redrawVoice(text);
    m_modelProfile->setLabel(int(AiModelProfile::rapido), config("fast"));
    m_modelProfile->setLabel(int(AiModelProfile::medio), config("medium"));
    m_modelProfile->setLabel(int(AiModelProfile::lento), config("slow"));
    m_modelProfile->setValue(int(state.modelProfile()));

    m_terminal->setCaption(config("terminal"));
    m_terminal->setEntries(enumEntries(text, terminalKeys()), valueName(state.terminal()));

    m_biometricLabel->setText(config("biometricLogin"));
    m_biometricHelp->setText(config("biometricLoginHelp"));
    setChecked(m_biometric, state.allowBiometricLogin());
    // The mode matters only when biometric sign-in is allowed, so the choice is hidden otherwise.
    m_biometricMode->setVisible(state.allowBiometricLogin());
    m_biometricMode->setCaption(config("biometricMode"));
    m_biometricMode->setEntries(enumEntries(text, biometricModeKeys()),
                                valueName(state.biometricLoginMode()));
    m_protectLabel->setText(config("protectSettings"));
    m_protectHelp->setText(config("protectSettingsHelp"));
    setChecked(m_protect, state.pinEnabled());
    // While a PIN task runs, both this switch and the change button are disabled, so a second one
    // cannot be started from here.
    m_protect->setEnabled(!state.pinBusy());
    m_changePin->setText(config("changePin"));
    m_changePin->setVisible(state.pinEnabled());
    m_changePin->setEnabled(!state.pinBusy());

    m_showUpdatesLabel->setText(config("showUpdates"));
    m_showUpdatesHelp->setText(config("updatesOff"));
    setChecked(m_showUpdates, state.showUpdates());

    m_save->setText(config(state.saving() ? "saving" : "saveEnter"));
    // Disabled during a save, so a second click cannot start another one.
    m_save->setEnabled(!state.saving());
}

// Split from redraw because these values come from the VoicePreview inside the state. It is given
// the same text object, so the whole screen is drawn in one language.
void ConfigScreen::redrawVoice(const PosText& text) {
    const VoicePreview& voices = m_state->voices();
    m_voice->setCaption(text.config(QStringLiteral("readingVoice")));
    // The first entry has an empty id and means the device chooses; it is there even when no
    // voices were found.
    QList<std::pair<QString, QString>> entries{
        {text.config(QStringLiteral("automaticDevice")), QString()}};
    for (const VoiceOption& voice : voices.voices()) {
        entries.append({voice.label(), voice.id()});
    }
    m_voice->setEntries(entries, voices.selectedVoiceId());
    // Voices can be picked only when the list has arrived and voice reading is on.
    m_voice->comboBox()->setEnabled(!voices.voicesLoading() && voices.voiceReadingEnabled());
    m_voicesLoading->setVisible(voices.voicesLoading());
    const bool playing = voices.previewPlaying();
    m_preview->setText(
        text.config(playing ? QStringLiteral("playing") : QStringLiteral("listenSample")));
    // The style sets an icon against its text: the glyph brings its own gap.
    constexpr int kGap = 8;
    m_preview->setIcon(
        SettingsGlyph::icon(playing ? SettingsGlyph::Kind::Hourglass : SettingsGlyph::Kind::Speaker,
                            primary(), kGap, m_preview->layoutDirection()));
    // The icon is scaled from 24 high to 22, and the width, gap included, by the same ratio: 32 *
    // 22 / 24 gives 29 in whole numbers. Multiplying first matters, since 22 / 24 alone would be
    // 0.
    m_preview->setIconSize(QSize((24 + kGap) * 22 / 24, 22));
    // Disabled while a sample plays, so a click cannot start a second one over it.
    m_preview->setEnabled(voices.voiceReadingEnabled() && !playing);
}

// The connection is made here and not in the constructor, because the native window may not exist
// until the top-level widget is shown. The flag keeps later shows from connecting again; without a
// handle it stays unset and the next show tries again.
void ConfigScreen::showEvent(QShowEvent* event) {
    NavigatorPage::showEvent(event);
    QWindow* handle = window()->windowHandle();
    if (!m_windowWatched && handle) {
        m_windowWatched = true;
        // A desktop application reports no hidden state of its own: a minimised
        // window is the application gone from the foreground.
        connect(handle, &QWindow::visibilityChanged, m_state,
                [state = m_state](QWindow::Visibility visibility) {
                    // Only these two are passed on. A return to the foreground is not reported
                    // from here.
                    if (visibility == QWindow::Minimized || visibility == QWindow::Hidden) {
                        state->handleApplicationState(Qt::ApplicationHidden);
                    }
                });
    }
}

void ConfigScreen::goBack() {
    // The form has no back button: the keys leave it as the locked view's does.
    leave();
}

// Goes back one page when there is one beneath, otherwise to the sign-in. Without a navigator it
// does nothing.
void ConfigScreen::leave() {
    Navigator* nav = navigator();
    if (!nav) {
        return;
    }
    const QList<NavigatorPage*> pages = nav->pages();
    // As second page the index is 1 and the screen just finishes. As the only page it is 0, and if
    // it is not in the list it is -1; both lead to the sign-in below.
    if (pages.indexOf(this) > 0) {
        finish();
        return;
    }
    // Opened with nothing beneath: a new sign-in, never an empty window.
    nav->pushNamedAndRemoveAll(Routes::login);
}

// Brings one field into view, the first with an error from top to bottom. The call is queued, so
// the errors are read afresh here and may be gone by now, which leaves no field.
void ConfigScreen::showFirstError() {
    const ConfigState::FieldErrors& errors = m_state->fieldErrors();
    QWidget* field = nullptr;
    if (errors.apiName) {
        // The server fields belong to the list view and this class keeps no pointer to them, so
        // they are found by object name; a missing one gives null.
        field = findChild<QWidget*>(QStringLiteral("apiName"));
    } else if (errors.apiServer) {
        field = findChild<QWidget*>(QStringLiteral("apiServer"));
    } else if (errors.bluetoothPrinter) {
        field = m_pairedPrinter->comboBox();
    } else if (errors.printerIp) {
        field = m_printerIp;
    }
    // isVisible is also false when a parent is hidden, such as the printer box not in use or a
    // form behind another page. Focus then stays where it is.
    if (!field || !field->isVisible()) {
        return;
    }
    // Room above for the field's caption and below for its message.
    constexpr int kMargin = 64;
    ScrollIntoView::reveal(field, kMargin);
    field->setFocus(Qt::OtherFocusReason);
}

// Unlike leave, this clears the pages even when there is one to go back to.
void ConfigScreen::leaveToSignIn() {
    if (Navigator* nav = navigator()) {
        nav->pushNamedAndRemoveAll(Routes::login);
    }
}
