#pragma once

#include "sales/classic_payment_inputs.h"
#include "sales/classic_payment_state.h"
#include "ui/navigator_page.h"

#include <QList>

#include <functional>

class ClassicButton;
class ClassicCanvas;
class ClassicLabel;
class QAbstractButton;
class QLineEdit;

// The fixed-layout payment screen on the classic canvas: document type,
// payment method, split payment, customer, series and partial close. Pushed
// as a page whose result is one ClassicPaymentRequest; "Voltar", or the page
// closed any other way, gives nothing.
class ClassicPaymentScreen : public NavigatorPage {
    Q_OBJECT

  public:
    explicit ClassicPaymentScreen(ClassicPaymentInputs inputs, QWidget* parent = nullptr);

    ClassicPaymentState& state() { return m_state; }
    ClassicCanvas* canvas() const { return m_canvas; }

  private:
    void build();
    void redraw();
    ClassicButton* button(const QString& label, const QString& sprite, qreal fontSize,
                          const QRectF& place, std::function<void()> onTap);
    ClassicLabel* text(const QString& text, const QRectF& place, qreal pixels, bool bold,
                       Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    QLineEdit* field(const QString& caption, const QString& value, const QRectF& place);
    void runPending(const QString& title);

    ClassicPaymentState m_state;
    ClassicCanvas* m_canvas;
    QList<ClassicButton*> m_documentButtons;
    QList<ClassicButton*> m_paymentButtons;
    ClassicButton* m_partial = nullptr;
    ClassicLabel* m_remaining = nullptr;
    ClassicLabel* m_total = nullptr;
    ClassicLabel* m_amountBox = nullptr;
    QList<QAbstractButton*> m_partRows;
};
