#pragma once

#include "ui/navigator_page.h"

#include <QWidget>

class BusyStrip;
class PosVendedorScreenState;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The base of the views of the salesperson screen's sections: one section
// drawn from the screen's state, and its back button. The screen's one notice
// line is the screen's, out of the page, not a section's. A view hands every
// intent back to the state through the page that shows it.
class SalespersonSectionView : public QWidget {
    Q_OBJECT

  public:
    // What a section asks of the page it is shown in.
    class Page {
      public:
        virtual ~Page() = default;
        // Runs a user action of the screen's state, as the page runs every one.
        virtual bool run(NavigatorPage::Action action) = 0;
        // Puts the focus in the field that the section's first use types into.
        virtual void focusFirstInput(QWidget* field) = 0;
    };

    SalespersonSectionView(PosVendedorScreenState& state, Page& page, QWidget* parent = nullptr);

    // Draws the section from the state.
    virtual void redraw() {}
    // The section has just been shown.
    virtual void opened() {}
    // The back button of the section's header, for the Escape key; none on the menu.
    QAbstractButton* backButton() const { return m_back; }

  protected:
    PosVendedorScreenState& state() const { return m_state; }
    Page& page() const { return m_page; }
    QString uiText(const QString& key) const;

    // The section's header: the back button and the title; its title's label.
    QLabel* addHeader(QVBoxLayout* column, const QString& title);

    // Keeps the cursor where it is unless the text really changed.
    static void setTextKept(QLineEdit* edit, const QString& text);
    // A field under its caption.
    static QWidget* captioned(QWidget* parent, const QString& caption, QWidget* field);
    // A strip that comes and goes while something loads, holding its room so
    // that what lies below it stays under the finger.
    static BusyStrip* steadyStrip(QWidget* parent);

  private:
    PosVendedorScreenState& m_state;
    Page& m_page;
    QAbstractButton* m_back = nullptr;
};
