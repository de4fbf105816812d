#pragma once

#include "client/pos_invoice.h"
#include "documents/pos_invoice_preview_state.h"
#include "settings/global_data.h"
#include "ui/title_bar_page.h"

class DocumentPaper;
class ProgressRing;
class QLabel;
class QPushButton;
class QToolButton;
class TouchComboBox;

// The screen of one finished document: its paper sheet in the 58 mm or 80 mm
// form with an optional second language, printed, shared as a PDF or mailed
// from here. Leaves with true after a print.
class PosInvoicePreviewScreen : public TitleBarPage {
    Q_OBJECT

  public:
    PosInvoicePreviewScreen(PosInvoice invoice, GlobalData session, QWidget* parent = nullptr);
    PosInvoicePreviewScreen(PosInvoice invoice, GlobalData session,
                            PosInvoicePreviewState::Dependencies dependencies,
                            QWidget* parent = nullptr);

    PosInvoicePreviewState& state() { return m_state; }

    // The controls, for tests.
    QToolButton* printControl() const { return m_print; }
    TouchComboBox* languageBox() const { return m_language; }
    QPushButton* narrowPill() const { return m_narrow; }
    QPushButton* widePill() const { return m_wide; }
    QPushButton* pdfPill() const { return m_pdf; }
    QPushButton* emailPill() const { return m_email; }
    DocumentPaper* paper() const { return m_paper; }
    QLabel* warningLine() const { return m_warning; }

    void retranslate() override;

  private:
    void build();
    void redraw();
    void refreshLanguages();
    QCoro::Task<std::optional<EmailSelection>> askAddress(PosEmailSuggestionResult suggestions);

    PosInvoicePreviewState m_state;
    PreviewToolbar m_toolbar;
    QToolButton* m_print = nullptr;
    ProgressRing* m_printRing = nullptr;
    QLabel* m_warning = nullptr;
    // The row that holds it, hidden with it.
    QWidget* m_warningRow = nullptr;
    QLabel* m_languageLabel = nullptr;
    TouchComboBox* m_language = nullptr;
    QPushButton* m_narrow = nullptr;
    QPushButton* m_wide = nullptr;
    QPushButton* m_pdf = nullptr;
    QPushButton* m_email = nullptr;
    DocumentPaper* m_paper = nullptr;
};
