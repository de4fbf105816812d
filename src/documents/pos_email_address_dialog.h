#pragma once

#include "documents/email_selection.h"
#include "documents/pos_email_suggestion_result.h"
#include "ui/navigator_dialog.h"
#include "ui/record_list.h"

class PosText;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordListView;

// Asks for the address a document goes to, offering the suggested ones: a
// tapped suggestion fills the field, and the suggestion the field holds
// carries a check mark. Send checks the address and answers with an
// EmailSelection; cancel answers nothing.
class PosEmailAddressDialog : public NavigatorDialog {
    Q_OBJECT

  public:
    static constexpr int kListMaxHeight = 190;

    PosEmailAddressDialog(PosEmailSuggestionResult suggestions, const PosText& texts,
                          QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The suggestions, in order; none when there is no suggestion.
    RecordListView* list() const { return m_list; }
    // The row the field's address matches (trimmed, ignoring case), or -1.
    int checkedRow() const;
    // The message under the field, "" while none is shown.
    QString errorText() const;

    void send();

  private:
    void choose(int row);
    void redraw();

    PosEmailSuggestionResult m_suggestions;
    QString m_enterEmail;
    QString m_invalidEmail;
    QLineEdit* m_field = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_cancel = nullptr;
    RecordListView* m_list = nullptr;
    RecordList<PosEmailCandidate>* m_candidates = nullptr;
};
