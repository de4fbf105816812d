#include "backoffice/pos_report_screen.h"

#include "backoffice/report_column.h"
#include "backoffice/report_heading.h"
#include "foundation/clock.h"
#include "ui/frame_locale.h"
#include "ui/load_failure_view.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/progress_ring.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Space to the right of every table cell.
constexpr int kCellGap = 8;
constexpr int kSheetPadding = 18;

QString uiText(const QString& key) {
    return FrameLocale::text().ui(key);
}

QLabel* centredLabel(const QString& text, int size, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setStyleSheet(
        PosTheme::styleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: @sheetText;")
                                 .arg(size)
                                 .arg(bold ? 700 : 400)));
    return label;
}

QFrame* rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(PosTheme::styleSheet(u"background: @outline;"_s));
    return line;
}

QWidget* reportHeader(const PosReportDefinition& report, const GlobalData& session,
                      QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(u"reportHeader"_s);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(centredLabel(report.title, 13, true, header));
    column->addWidget(centredLabel(ReportHeading::company(session), 20, true, header));
    column->addWidget(centredLabel(u"---------------------------"_s, 14, false, header));
    column->addWidget(centredLabel(uiText(u"taxId"_s) + u" : "_s + ReportHeading::taxId(session),
                                   14, false, header));
    column->addWidget(centredLabel(u"POS"_s, 14, false, header));
    QLabel* when =
        centredLabel(ReportHeading::dateTime(Clock::instance().nowLocal()), 14, false, header);
    when->setObjectName(u"reportDateTime"_s);
    column->addWidget(when);
    return header;
}

QLabel* cellLabel(const QString& text, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The share decides the width, never the text.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setContentsMargins(0, 0, kCellGap, 0);
    label->setStyleSheet(
        PosTheme::styleSheet(QStringLiteral("font-size: 13px; color: @sheetText; font-weight: %1;")
                                 .arg(bold ? 700 : 400)));
    return label;
}

// The heading line and one line per row; every line shares the sheet's width
// among the columns by their shares, and its cells stand at the top.
QWidget* reportTable(const QString& reportId, const QList<PosReportRow>& rows, QWidget* parent) {
    auto* table = new QWidget(parent);
    table->setObjectName(u"reportTable"_s);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(6);
    const QList<ReportColumn> columns = ReportColumn::forReport(reportId, FrameLocale::text());
    for (int c = 0; c < columns.size(); ++c) {
        grid->setColumnStretch(c, columns[c].share());
        grid->addWidget(cellLabel(columns[c].label, true, table), 0, c, Qt::AlignTop);
    }
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            QLabel* cell =
                cellLabel(ReportColumn::valueFor(rows[r], columns[c].keys), false, table);
            cell->setObjectName(u"reportCell_%1_%2"_s.arg(r).arg(c));
            grid->addWidget(cell, r + 1, c, Qt::AlignTop);
        }
    }
    return table;
}

QWidget* reportSheet(const PosReportDefinition& report, const QList<PosReportRow>& rows,
                     const GlobalData& session, QWidget* parent) {
    auto* sheet = new QFrame(parent);
    sheet->setObjectName(u"reportSheet"_s);
    sheet->setFixedWidth(PosReportScreen::sheetWidth(report.id));
    sheet->setStyleSheet(PosTheme::styleSheet(
        u"QFrame#reportSheet { background: white; border: 1px solid @outlineVariant;"
        " border-radius: 12px; } QFrame#reportSheet QLabel { background: transparent; }"_s));
    auto* shadow = new QGraphicsDropShadowEffect(sheet);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    sheet->setGraphicsEffect(shadow);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(kSheetPadding, kSheetPadding, kSheetPadding, kSheetPadding);
    column->setSpacing(12);
    column->addWidget(reportHeader(report, session, sheet));
    column->addWidget(rule(sheet));
    if (rows.isEmpty()) {
        QLabel* none = centredLabel(uiText(u"noResults"_s), 14, false, sheet);
        none->setObjectName(u"reportNoResults"_s);
        column->addWidget(none);
    } else {
        column->addWidget(reportTable(report.id, rows, sheet));
    }
    column->addWidget(rule(sheet));
    return sheet;
}

QString chipSheet() {
    return PosTheme::styleSheet(
        u"QPushButton[role=\"chip\"] { border-radius: 18px; min-height: @minimumTouch;"
        " padding: 0 16px; background: @surface; border: 1px solid @outline; }"
        " QPushButton[role=\"chip\"]:checked { background: @chosenSurface;"
        " border: 2px solid @chosenOutline; font-weight: 500; }"
        " QPushButton[role=\"chip\"]:disabled { color: @disabledText; }"_s);
}

}  // namespace

PosReportScreen::PosReportScreen(GlobalData session, QWidget* parent)
    : PosReportScreen(std::move(session), PosReportState::Dependencies{}, parent) {}

PosReportScreen::PosReportScreen(GlobalData session, PosReportState::Dependencies dependencies,
                                 QWidget* parent)
    : TitleBarPage(kWideSheet + 64, parent), m_state(std::move(session), std::move(dependencies)) {
    setObjectName(u"reports"_s);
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
    m_print = addBarAction(PosIcon::Kind::Printer, QString());
    m_print->setObjectName(u"reportPrint"_s);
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
    auto* chips = new QWidget(chipsScroll);
    chips->setStyleSheet(chipSheet());
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(16, 0, 16, 4);
    chipRow->setSpacing(8);
    for (const PosReportDefinition& report : m_state.localizedReports()) {
        auto* chip = new QPushButton(chips);
        chip->setObjectName(u"reportChip"_s + report.id);
        chip->setProperty("role", "chip");
        chip->setCheckable(true);
        chip->setProperty("reportId", report.id);
        const QString id = report.id;
        connect(chip, &QPushButton::clicked, this, [this, id] { choose(id); });
        chipRow->addWidget(chip);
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
    m_views->addWidget(m_loadingView);

    auto* failure = new LoadFailureView(u"report"_s, views);
    m_errorView = failure;
    m_errorText = failure->text();
    m_retry = failure->retry();
    connect(m_retry, &QPushButton::clicked, this,
            [this] { runAction(m_state, [this] { return m_state.reload(); }); });
    m_views->addWidget(m_errorView);

    auto* sheetScroll = new QScrollArea(views);
    sheetScroll->setFrameShape(QFrame::NoFrame);
    sheetScroll->setWidgetResizable(true);
    m_sheetView = sheetScroll;
    auto* sheetArea = new QWidget(sheetScroll);
    m_sheetHolder = new QVBoxLayout(sheetArea);
    m_sheetHolder->setContentsMargins(16, 8, 16, 24);
    m_sheetHolder->addStretch();
    sheetScroll->setWidget(sheetArea);
    m_views->addWidget(m_sheetView);

    setBody(body);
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
    m_retry->setText(uiText(u"retry"_s));
    const QList<PosReportDefinition> reports = m_state.localizedReports();
    for (int i = 0; i < m_chips.size() && i < reports.size(); ++i) {
        m_chips[i]->setText(reports[i].id + u". "_s + reports[i].title);
    }
    if (!m_state.loading() && !m_state.errorText()) {
        redrawSheet();
    }
}

void PosReportScreen::choose(const QString& id) {
    runAction(m_state, [this, id] { return m_state.loadReport(id); });
}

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
        chip->setChecked(chip->property("reportId").toString() == m_state.selectedId());
    }
    if (loading) {
        m_views->setCurrentWidget(m_loadingView);
    } else if (const std::optional<QString>& error = m_state.errorText()) {
        m_errorText->setText(*error);
        m_views->setCurrentWidget(m_errorView);
    } else {
        redrawSheet();
        m_views->setCurrentWidget(m_sheetView);
    }
}

void PosReportScreen::redrawSheet() {
    delete m_sheet;
    m_sheet = reportSheet(m_state.selectedReport(), m_state.rows(), m_state.session(),
                          m_sheetHolder->parentWidget());
    m_sheetHolder->insertWidget(0, m_sheet, 0, Qt::AlignHCenter | Qt::AlignTop);
}
