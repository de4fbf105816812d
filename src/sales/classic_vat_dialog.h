#pragma once

#include "ui/navigator_dialog.h"

class QLineEdit;

// "Contribuinte": the customer's tax number for the ticket. "Gravar", or
// submitting the field, answers with the field's text trimmed (possibly
// empty); "Cancelar" answers nothing.
class ClassicVatDialog : public NavigatorDialog {
    Q_OBJECT

  public:
    explicit ClassicVatDialog(const QString& taxId, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    void save();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* m_field;
};
