#pragma once

#include "client/linha_pos.h"
#include "client/pos_partial_close_line.h"
#include "sales/pos_partial_close_state.h"
#include "ui/title_bar_page.h"

#include <QList>

class PartialCloseLines;
class QPushButton;
class RecordCardDelegate;
class RecordListView;

namespace partial_close_view {
class SummaryCard;
}  // namespace partial_close_view

// Picks, line by line, how much of an open ticket is billed now. Pushed as a
// page whose result is the chosen list of PosPartialCloseLine; the back arrow
// gives nothing. The lines are a list of cards; a step redraws the cards of
// its key and the summary only.
class PosPartialCloseScreen : public TitleBarPage {
    Q_OBJECT

  public:
    PosPartialCloseScreen(const QString& reference, const QList<LinhaPos>& lines,
                          QWidget* parent = nullptr);

    PosPartialCloseState& state() { return m_state; }
    RecordListView* lines() const { return m_list; }
    // Where the step buttons of an offered line stand in the list's viewport.
    QRect stepRect(int index, int step) const;
    QPushButton* continueButton() const { return m_continue; }

    void retranslate() override;

  private:
    void redrawSummary();

    PosPartialCloseState m_state;
    partial_close_view::SummaryCard* m_summary;
    RecordListView* m_list;
    PartialCloseLines* m_lines;
    RecordCardDelegate* m_cards;
    QPushButton* m_continue;
};
