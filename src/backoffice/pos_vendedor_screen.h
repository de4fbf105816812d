#pragma once

#include "backoffice/pos_vendedor_screen_state.h"
#include "backoffice/salesperson_section_view.h"
#include "ui/navigator_page.h"

#include <optional>

class CentredScrollColumn;
class QLabel;
class QStackedLayout;
class SalespersonNoticeBar;
class QVBoxLayout;

// The salesperson's working screen: the bar, the view of the section shown
// over the one notice line and the session footer, or the locked view for a
// user the salesperson rule refuses. Each section is a view of its own, built
// when it is shown.
class PosVendedorScreen : public NavigatorPage, private SalespersonSectionView::Page {
    Q_OBJECT

  public:
    explicit PosVendedorScreen(GlobalData session, QWidget* parent = nullptr);
    PosVendedorScreen(GlobalData session, PosVendedorScreenState::Dependencies dependencies,
                      QWidget* parent = nullptr);

    PosVendedorScreenState& state() { return m_state; }
    // The view of the section shown; none while the screen is locked.
    SalespersonSectionView* sectionView() const { return m_section; }

    void retranslate() override;

  private:
    void build();
    void redraw();
    void buildSection();

    bool run(NavigatorPage::Action action) override;
    void focusFirstInput(QWidget* field) override;

    PosVendedorScreenState m_state;
    QStackedLayout* m_body = nullptr;
    QWidget* m_workspace = nullptr;
    CentredScrollColumn* m_page = nullptr;
    QWidget* m_locked = nullptr;
    QVBoxLayout* m_sectionHolder = nullptr;
    QLabel* m_barTitle = nullptr;
    SalespersonNoticeBar* m_notice = nullptr;
    SalespersonSectionView* m_section = nullptr;
    std::optional<SalespersonSection> m_builtSection;
};
