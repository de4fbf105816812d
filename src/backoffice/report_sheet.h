#pragma once

#include "backoffice/report_sheet_delegate.h"
#include "backoffice/report_sheet_model.h"
#include "ui/centred_list_view.h"

// The shown report as a receipt-like sheet: a white card with a thin outline,
// rounded corners and a light shadow, centred, as wide as the report asks or
// the window allows, holding the sheet's lines. The whole sheet scrolls; only
// the lines in view are drawn, and the card and its shadow are painted around
// them at each paint.
class ReportSheet : public CentredListView {
    Q_OBJECT

  public:
    explicit ReportSheet(QWidget* parent = nullptr);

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
    ReportSheetModel m_model;
    ReportSheetDelegate* m_delegate;
};
