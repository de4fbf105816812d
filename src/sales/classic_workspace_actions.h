#pragma once

#include "ui/navigator.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

class ClassicKeypad;
class ClassicWorkspaceState;

// The actions of the sales screen on the workspace: the router of the
// screen's labels and every action it routes but the close (the customer,
// the tax number, the reference and barcode line changes, "Elim. tudo", the
// article search, "Copiar", "Outros" and the views of other screens). A
// label asked for while the workspace is busy does nothing, and so do those
// an entry-only terminal has no use for.
class ClassicWorkspaceActions {
  public:
    explicit ClassicWorkspaceActions(ClassicWorkspaceState& workspace) : m_workspace(workspace) {}

    QCoro::Task<> _action(QString label, ClassicKeypad& keypad, QString position);
    QCoro::Task<> _editVat();
    QCoro::Task<> _saveVat();
    QCoro::Task<> _others();
    QCoro::Task<> _eliminateAll();
    QCoro::Task<> _readBarcode(QPointer<ClassicKeypad> keypad, QString position);
    QCoro::Task<> _searchArticles(QPointer<ClassicKeypad> keypad, QString position);
    QCoro::Task<> _copyDocument();
    // The delivery view for the customer, or for none.
    QCoro::Task<> _delivery();
    // The entity search; a chosen customer and its tax id go on the ticket.
    QCoro::Task<> _selectEntity();
    // Shows a view of its own (reports, history), built straight into the
    // navigator, and waits until it closes.
    QCoro::Task<> _openAndWait(Navigator::PageFactory build);

  private:
    void insertAdHoc(const QString& reference, const QString& description,
                     const QPointer<ClassicKeypad>& keypad, const QString& position);

    ClassicWorkspaceState& m_workspace;
};
