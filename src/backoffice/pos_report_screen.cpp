/*
 * Shows one sales report at a time, chosen by a chip, with actions to print it and to read it
 * again. Taps start an action on the state through runAction; the state's changed signal then
 * leads to redraw, which sets buttons, chips and the visible view from what the state says. The
 * widgets are built once without texts, and retranslate fills those in, both at the end of
 * building and when called later. The sheet is drawn from redraw and from retranslate.
 */
#include "backoffice/pos_report_screen.h"

#include "backoffice/report_column.h"
#include "backoffice/report_heading.h"
#include "backoffice/report_sheet.h"
#include "foundation/clock.h"
#include "ui/frame_locale.h"
#include "ui/load_failure_view.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString uiText(const QString& key) {
    return FrameLocale::text().ui(key);
}

// The sheet's heading, line by line: the title, the company, the hyphens, the
// tax line, "POS" and the date and time of this drawing.
QStringList headingLines(const PosReportDefinition& report, const GlobalData& session) {
    return {report.title,
            ReportHeading::company(session),
            u"---------------------------"_s,
            uiText(u"taxId"_s) + u" : "_s + ReportHeading::taxId(session),
            u"POS"_s,
            ReportHeading::dateTime(Clock::instance().nowLocal())};
}

// Used by both the style sheet and the width reckoning in fitChosen, which must agree.
constexpr int kChipPadding = 16;
constexpr int kChosenBorder = 2;

// The chained arg calls fill the places in order: %1 becomes the padding of 16 and %2 the chosen
// border of 2.
QString chipSheet() {
    return PosTheme::styleSheet(
        u"QPushButton[role=\"chip\"] { border-radius: 18px; min-height: @minimumTouch;"
        " padding: 0 %1px; background: @surface; border: 1px solid @outline; }"
        " QPushButton[role=\"chip\"]:checked { background: @chosenSurface;"
        " border: %2px solid @chosenOutline; font-weight: 500; }"
        " QPushButton[role=\"chip\"]:disabled { color: @disabledText; }"_s.arg(kChipPadding)
            .arg(kChosenBorder));
}

// A chip is as wide as it needs chosen, its text a little heavier and its
// border thicker: its size is worked out from its look unchosen only.
void fitChosen(QPushButton* chip) {
    QFont chosen = chip->font();
    chosen.setWeight(QFont::Medium);
    // Padding and border count on both sides: a text 100 pixels wide in the medium weight needs
    // 100 + 2 * (16 + 2) = 136. Being a minimum, it holds whether the chip is chosen or not.
    chip->setMinimumWidth(QFontMetrics(chosen).horizontalAdvance(chip->text()) +
                          2 * (kChipPadding + kChosenBorder));
}

}  // namespace

PosReportScreen::PosReportScreen(GlobalData session, QWidget* parent)
    : PosReportScreen(std::move(session), PosReportState::Dependencies{}, parent) {}

PosReportScreen::PosReportScreen(GlobalData session, PosReportState::Dependencies dependencies,
                                 QWidget* parent)
    : TitleBarPage(kWideSheet + 64, parent), m_state(std::move(session), std::move(dependencies)) {
    setObjectName(u"reports"_s);
    // The widgets must exist before the state is connected, as redraw uses them without checking.
    // The direct call to redraw then shows the starting state before any change is signalled, and
    // report 1 is asked for without waiting for a tap.
    build();
    showNotificationsOf(m_state);
    connect(&m_state, &ScreenState::changed, this, &PosReportScreen::redraw);
    redraw();
    runAction(m_state, [this] { return m_state.loadReport(u"1"_s); });
}

int PosReportScreen::sheetWidth(const QString& reportId) {
    return reportId == u"4" ? kWideSheet : kNarrowSheet;
}

void PosReportScreen::build() {
    // Added without a text; retranslate supplies the tool tip and the accessible name.
    m_print = addBarAction(PosIcon::Kind::Printer, QString());
    m_print->setObjectName(u"reportPrint"_s);
    // The layout sits on the button itself, so that the ring appears in the middle of it, where
    // redraw takes the icon away during printing.
    auto* ringRow = new QHBoxLayout(m_print);
    ringRow->setContentsMargins(0, 0, 0, 0);
    m_printRing = new ProgressRing(20, PosTheme::colour(PosTheme::Colour::onPrimary), m_print);
    m_printRing->setObjectName(u"reportPrintProgress"_s);
    m_printRing->hide();
    ringRow->addWidget(m_printRing, 0, Qt::AlignCenter);
    connect(m_print, &QToolButton::clicked, this,
            [this] { runAction(m_state, [this] { return m_state.printCurrentReport(); }); });
    m_refresh = addBarAction(PosIcon::Kind::Refresh, QString());
    m_refresh->setObjectName(u"reportRefresh"_s);
    connect(m_refresh, &QToolButton::clicked, this,
            [this] { runAction(m_state, [this] { return m_state.reload(); }); });

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);

    auto* chipsScroll = new QScrollArea(body);
    chipsScroll->setObjectName(u"reportSelector"_s);
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Made where the scroll area keeps it, so that taking it in restyles nothing.
    auto* chips = new QWidget(chipsScroll->viewport());
    chips->setStyleSheet(chipSheet());
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(16, 0, 16, 4);
    chipRow->setSpacing(8);
    for (const PosReportDefinition& report : m_state.localizedReports()) {
        auto* chip = new QPushButton(chips);
        chip->setObjectName(u"reportChip"_s + report.id);
        chip->setProperty("role", "chip");
        chip->setCheckable(true);
        // Lets redraw tell which chip belongs to the selected report.
        chip->setProperty("reportId", report.id);
        // The click handler keeps its own copy of the id, as the loop's reference does not last
        // until a click.
        const QString id = report.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { choose(id); });
        chipRow->addWidget(chip);
        // The chips stay in the order of localizedReports(), since retranslate matches the two by
        // position.
        m_chips.append(chip);
    }
    chipRow->addStretch();
    chipsScroll->setWidget(chips);
    chipsScroll->setFixedHeight(PosTheme::minimumTouch + 16);
    column->addWidget(chipsScroll);

    auto* views = new QWidget(body);
    m_views = new QStackedLayout(views);
    column->addWidget(views, 1);

    m_loadingView = new QWidget(views);
    auto* loading = new QVBoxLayout(m_loadingView);
    loading->addWidget(
        new ProgressRing(40, PosTheme::colour(PosTheme::Colour::primary), m_loadingView), 0,
        Qt::AlignCenter);
    // Only the loading view and the sheet join the stack here; failureView adds the third when
    // first needed.
    m_views->addWidget(m_loadingView);

    m_sheet = new ReportSheet(views);
    m_views->addWidget(m_sheet);

    setBody(body);
    // Has to come last: it writes to the buttons and chips and may also draw the sheet, so all of
    // them must be in place.
    retranslate();
}

void PosReportScreen::retranslate() {
    setTitle(uiText(u"reports"_s));
    const QString print = uiText(u"print"_s);
    m_print->setToolTip(print);
    m_print->setAccessibleName(print);
    const QString refresh = uiText(u"refresh"_s);
    m_refresh->setToolTip(refresh);
    m_refresh->setAccessibleName(refresh);
    // There is no failure view until a first failure; failureView gives the button its text when
    // it makes one.
    if (m_failure) {
        m_failure->retry()->setText(uiText(u"retry"_s));
    }
    const QList<PosReportDefinition> reports = m_state.localizedReports();
    for (int i = 0; i < m_chips.size() && i < reports.size(); ++i) {
        m_chips[i]->setText(reports[i].id + u". "_s + reports[i].title);
        // The minimum width depends on the text, so it is worked out again after each change of
        // title.
        fitChosen(m_chips[i]);
    }
    // The sheet's heading, columns and empty notice hold translated text and need drawing again.
    // During loading or after a failure this is left out, as redraw draws the sheet once there is
    // a report to show.
    if (!m_state.loading() && !m_state.errorText()) {
        redrawSheet();
    }
}

// Made at the first failure and then reused, so the retry button is connected just once.
LoadFailureView* PosReportScreen::failureView() {
    if (!m_failure) {
        m_failure = new LoadFailureView(u"report"_s, m_views->parentWidget());
        m_failure->retry()->setText(uiText(u"retry"_s));
        connect(m_failure->retry(), &QPushButton::clicked, this,
                [this] { runAction(m_state, [this] { return m_state.reload(); }); });
        m_views->addWidget(m_failure);
    }
    return m_failure;
}

void PosReportScreen::choose(const QString& id) {
    runAction(m_state, [this, id] { return m_state.loadReport(id); });
}

// Loading is looked at before the error, so a message from an earlier attempt is not shown while a
// new one runs. Refresh and the chips are disabled for that time, while printing depends on the
// state's own canPrint().
void PosReportScreen::redraw() {
    const bool loading = m_state.loading();
    const bool printing = m_state.printing();
    m_print->setEnabled(m_state.canPrint());
    m_print->setIcon(printing ? QIcon()
                              : PosIcon::icon(PosIcon::Kind::Printer,
                                              PosTheme::colour(PosTheme::Colour::onPrimary)));
    m_printRing->setVisible(printing);
    m_refresh->setEnabled(!loading);
    for (QPushButton* chip : m_chips) {
        chip->setEnabled(!loading);
        // A click toggles a checkable button by itself, so the mark is set again from the state,
        // which decides which report is selected.
        chip->setChecked(chip->property("reportId").toString() == m_state.selectedId());
    }
    if (loading) {
        // Emptied so that the sheet does not hold the previous report's rows while the next is
        // read.
        m_sheet->sheetModel().clear();
        m_views->setCurrentWidget(m_loadingView);
    } else if (const std::optional<QString>& error = m_state.errorText()) {
        LoadFailureView* failure = failureView();
        failure->text()->setText(*error);
        m_views->setCurrentWidget(failure);
    } else {
        // Filled before it is brought to the front, so that old contents do not show first.
        redrawSheet();
        m_views->setCurrentWidget(m_sheet);
    }
}

// The report is taken once, so that width, heading and columns all follow the same id. The
// heading's time is read anew here, so a change of language also renews it.
void PosReportScreen::redrawSheet() {
    const PosReportDefinition report = m_state.selectedReport();
    m_sheet->setMaxColumnWidth(sheetWidth(report.id));
    m_sheet->setSheet(headingLines(report, m_state.session()),
                      ReportColumn::forReport(report.id, FrameLocale::text()), m_state.rows(),
                      uiText(u"noResults"_s));
}
