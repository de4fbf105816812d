#pragma once

#include "backoffice/pos_report_state.h"
#include "ui/title_bar_page.h"

#include <QList>

class LoadFailureView;
class ProgressRing;
class ReportSheet;
class QPushButton;
class QStackedLayout;
class QToolButton;

// The report screen: the choice of the four sales reports, the shown report
// as a receipt-like sheet, and its print. Opened as a page with the session;
// it gives nothing back.
class PosReportScreen : public TitleBarPage {
    Q_OBJECT

  public:
    explicit PosReportScreen(GlobalData session, QWidget* parent = nullptr);
    PosReportScreen(GlobalData session, PosReportState::Dependencies dependencies,
                    QWidget* parent = nullptr);

    PosReportState& state() { return m_state; }

    // Sheet widths: the product report has four columns.
    static constexpr int kWideSheet = 560;
    static constexpr int kNarrowSheet = 360;
    static int sheetWidth(const QString& reportId);

    void retranslate() override;

  private:
    void build();
    void redraw();
    void redrawSheet();
    void choose(const QString& id);
    LoadFailureView* failureView();

    PosReportState m_state;
    QToolButton* m_print = nullptr;
    ProgressRing* m_printRing = nullptr;
    QToolButton* m_refresh = nullptr;
    QList<QPushButton*> m_chips;
    QStackedLayout* m_views = nullptr;
    QWidget* m_loadingView = nullptr;
    // Made at the first failure: most openings never show it.
    LoadFailureView* m_failure = nullptr;
    ReportSheet* m_sheet = nullptr;
};
