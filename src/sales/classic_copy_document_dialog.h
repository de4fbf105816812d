#pragma once

#include "sales/copy_document_request.h"
#include "ui/navigator_dialog.h"

#include <QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;

// "Copiar documento": the type, series and number of an existing document,
// checked when "Copiar" is pressed, with each refusal under its field.
class ClassicCopyDocumentDialog : public NavigatorDialog {
    Q_OBJECT

  public:
    explicit ClassicCopyDocumentDialog(QWidget* parent = nullptr);

    // Checks the fields and, when all pass, closes with the request.
    void copy();

  private:
    struct Field {
        QLineEdit* edit;
        QLabel* message;
    };
    Field addField(const QString& label, bool numeric);

    Field m_type{};
    Field m_series{};
    Field m_number{};
};

// Shows the dialog over the page that holds place and waits for its answer:
// the request, or nothing when cancelled or dismissed.
QCoro::Task<std::optional<CopyDocumentRequest>> showCopyDocumentDialog(QWidget* place);
