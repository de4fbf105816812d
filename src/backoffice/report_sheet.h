#pragma once

#include "backoffice/report_sheet_delegate.h"
#include "backoffice/report_sheet_model.h"
#include "ui/centred_list_view.h"

#include <QTimer>

// The shown report as a receipt-like sheet: a white card with a thin outline,
// rounded corners and a light shadow, centred, as wide as the report asks or
// the window allows, holding the sheet's lines. The whole sheet scrolls; only
// the lines in view are drawn, and the card and its shadow are painted around
// them at each paint. A report is shown with its first screens of lines laid
// out; the lines of the rows after them are measured in short turns of the
// event loop and come into the sheet as they are, so that the sheet always
// draws the lines it holds.
class ReportSheet : public CentredListView {
    Q_OBJECT

  public:
    explicit ReportSheet(QWidget* parent = nullptr);

    // Shows the report, laid out as far as its first screens; the heading
    // alone changes for a report already shown.
    void setSheet(QStringList heading, QList<ReportColumn> columns, QList<PosReportRow> rows,
                  QString noResults);
    const ReportSheetModel& sheetModel() const { return m_model; }
    ReportSheetModel& sheetModel() { return m_model; }
    ReportSheetDelegate& sheetDelegate() { return *m_delegate; }
    // The card in the viewport's coordinates.
    QRect sheetRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void reset() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override;

  private:
    // Measures the rows' lines from the first, as many as fill the first
    // screens, and lays them out; the rest follow in turns.
    void startLayout();
    // One turn: measures rows for a short while; the rows measured come into
    // the sheet once they are as many again as those in it, or all.
    void layOutMore();

    ReportSheetModel m_model;
    ReportSheetDelegate* m_delegate;
    QTimer m_layoutTurn;
    // The first report row whose line is not measured yet.
    qsizetype m_measured = 0;
};
