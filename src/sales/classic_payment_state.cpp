/*
 * Holds the choices made while a sale is being paid and turns them into one request. Keys build a
 * text in m_typed, addPaymentPart() moves its value into m_parts, and finish() adds what is still
 * typed, checks the series and the cover, and hands the request to its caller. Parts keep their
 * amounts as text, parsed again for each sum. A partial selection replaces the total to pay, so
 * the checks ask payableTotal() and not the inputs.
 */
#include "sales/classic_payment_state.h"

#include "client/pos_money.h"
#include "sales/pos_partial_close_screen.h"
#include "ui/message_dialog.h"
#include "ui/navigator.h"

#include <algorithm>
#include <utility>

namespace {

// Slack for doubles: with 0,30 to pay and a part of 0,10, the rest computes as
// 0.19999999999999998, and a typed 0,20 would be refused without it.
constexpr double kTolerance = 0.00001;
constexpr int kMaxTypedLength = 12;
constexpr int kMaxDecimals = 2;
const QString kPreviewType = QStringLiteral("VM");
const QString kCash = QStringLiteral("N");

// Two decimals with a point, as the server reads amounts.
QString wireAmount(double value) {
    return PosMoney::formatMoney(value).replace(u',', u'.');
}

}  // namespace

// m_documentType is read from m_inputs, not from the moved argument, which works because m_inputs
// is declared first. documentChoices() trims and upper-cases the default in the same way, so its
// button starts selected.
ClassicPaymentState::ClassicPaymentState(ClassicPaymentInputs inputs, QObject* parent)
    : ScreenState(parent),
      m_inputs(std::move(inputs)),
      m_documentType(m_inputs.defaultDocumentType.trimmed().toUpper()) {}

QList<ClassicPaymentState::Choice> ClassicPaymentState::documentChoices() const {
    return {
        {QStringLiteral("Fatura S."), m_inputs.defaultDocumentType.trimmed().toUpper()},
        {QStringLiteral("N. Crédito"), QStringLiteral("NC")},
        {QStringLiteral("T. Entrega"), QStringLiteral("TE")},
        {QStringLiteral("G. Transp."), QStringLiteral("GT")},
        {QStringLiteral("G. Entrada"), QStringLiteral("GE")},
        {QStringLiteral("Fac/Rec"), QStringLiteral("FacRec")},
    };
}

QList<ClassicPaymentState::Choice> ClassicPaymentState::paymentChoices() {
    return {
        {QStringLiteral("Numerário"), kCash},
        {QStringLiteral("Cheque"), QStringLiteral("C")},
        {QStringLiteral("Visa"), QStringLiteral("V")},
        {QStringLiteral("Multibanco"), QStringLiteral("M")},
        {previewLabel(), QString()},
    };
}

QString ClassicPaymentState::previewLabel() {
    return QStringLiteral("Previsão");
}

// The comparison is exact, case included, and no document button is lit during a preview.
bool ClassicPaymentState::isDocumentSelected(const QString& code) const {
    return m_documentType != kPreviewType && code == m_documentType;
}

void ClassicPaymentState::selectDocumentType(const QString& code) {
    m_documentType = code;
    update();
}

void ClassicPaymentState::selectPaymentType(const QString& code) {
    m_paymentType = code;
    update();
}

// Sets both types together; a document type chosen afterwards leaves the payment type at cash.
void ClassicPaymentState::selectPreview() {
    m_documentType = kPreviewType;
    m_paymentType = kCash;
    update();
}

void ClassicPaymentState::press(const QString& key) {
    if (key == u"C") {
        m_typed.clear();
    } else if (key == u",") {
        if (m_typed.contains(u',')) {
            return;
        }
        // A comma pressed first becomes "0,", so the text never starts with a comma.
        m_typed = m_typed.isEmpty() ? QStringLiteral("0,") : m_typed + u',';
    } else if (key.size() == 1 && key.at(0) >= u'0' && key.at(0) <= u'9') {
        const qsizetype comma = m_typed.lastIndexOf(u',');
        const bool roomForDecimal = comma < 0 || m_typed.size() - comma - 1 < kMaxDecimals;
        // With "12,34" the comma stands at 2 and 5 - 2 - 1 gives two decimals, so another digit is
        // dropped.
        if (m_typed.size() >= kMaxTypedLength || !roomForDecimal) {
            return;
        }
        m_typed += key;
    } else {
        return;
    }
    update();
}

PosInvoicePaymentPart ClassicPaymentState::partOf(double amount) const {
    return {m_paymentType, paymentLabel(m_paymentType), wireAmount(amount)};
}

void ClassicPaymentState::addPaymentPart() {
    const double amount = typedAmount();
    if (amount <= 0) {
        notify(QStringLiteral("Indique o valor do pagamento."));
        return;
    }
    // What is open leaves out the typed amount, since that is the value being tested: 20,00 to pay
    // and a part of 15,00 leave 5,00, and 6,00 is refused with the text kept.
    const double open = limited(payableTotal() - paymentPartsTotal());
    if (amount > open + kTolerance) {
        notify(QStringLiteral("Valor superior ao que falta pagar."));
        return;
    }
    m_parts.append(partOf(amount));
    m_typed.clear();
    update();
}

void ClassicPaymentState::removePart(int index) {
    // The index is a row of the shown list, so parts beyond kShownParts cannot be removed until
    // earlier ones go.
    if (index < 0 || index >= std::min<qsizetype>(kShownParts, m_parts.size())) {
        return;
    }
    m_parts.removeAt(index);
    update();
}

QCoro::Task<> ClassicPaymentState::selectPartial(Navigator& navigator) {
    // The scope lasts until the coroutine ends, so a second tap while the view is open returns at
    // once.
    const BusyScope scope = holdBusy();
    if (!scope) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    auto* view = new PosPartialCloseScreen(m_inputs.positionText, m_inputs.lines);
    QCoro::Task<std::optional<QList<PosPartialCloseLine>>> choosing =
        navigator.push<QList<PosPartialCloseLine>>(view);
    const std::optional<QList<PosPartialCloseLine>> chosen = co_await choosing;
    // The state may have been destroyed during the wait, so the guard is tested before a member is
    // touched. A cancelled or empty choice leaves the payment as it was.
    if (!alive || !chosen || chosen->isEmpty()) {
        co_return;
    }
    m_partialLines = *chosen;
    // Parts and typed text were entered against the former total, so they go when the lines to pay
    // change.
    m_parts.clear();
    m_typed.clear();
    update();
}

std::optional<ClassicPaymentRequest> ClassicPaymentState::finish() {
    QList<PosInvoicePaymentPart> parts = m_parts;
    const double typed = typedAmount();
    if (typed > 0) {
        // Not checked against the remainder: the server judges an overpayment.
        parts.append(partOf(typed));
    }
    const double payable = payableTotal();
    double amount = 0;
    // Typed money is already among the parts here. With no parts, an untouched box means the whole
    // total, while a typed zero counts as zero and fails against a positive total.
    if (!parts.isEmpty()) {
        for (const PosInvoicePaymentPart& part : parts) {
            amount += PosMoney::parseMoney(part.amount);
        }
    } else if (m_typed.isEmpty()) {
        amount = payable;
    } else {
        amount = typed;
    }
    const QString series = m_series.trimmed();
    if (series.isEmpty() || amount + kTolerance < payable) {
        notify(QStringLiteral("Indique a série e um pagamento que cubra o total."));
        return std::nullopt;
    }
    if (parts.isEmpty()) {
        amount = payable;
    }
    // The first part gives the payment code of a split payment; without parts the selected type
    // does.
    return ClassicPaymentRequest{
        .paymentCode = parts.isEmpty() ? m_paymentType : parts.first().typeCode,
        .documentType = m_documentType,
        .series = series,
        .name = m_name.trimmed(),
        .email = m_email.trimmed(),
        .amount = wireAmount(amount),
        .parts = parts,
        .partialLines = m_partialLines,
    };
}

QCoro::Task<> ClassicPaymentState::pending(Navigator& navigator, QString title) {
    auto* notice = new MessageDialog(
        title, QStringLiteral("A ligação desta função ao POS ainda está pendente."),
        {QStringLiteral("OK")});
    QCoro::Task<QVariant> showing = navigator.showDialog(notice);
    co_await showing;
}

double ClassicPaymentState::payableTotal() const {
    if (m_partialLines.isEmpty()) {
        return m_inputs.total;
    }
    double sum = 0;
    for (const PosPartialCloseLine& line : m_partialLines) {
        sum += PosMoney::parseMoney(line.toLinhaPos().valorLinhaTotal);
    }
    return sum;
}

double ClassicPaymentState::paymentPartsTotal() const {
    double sum = 0;
    for (const PosInvoicePaymentPart& part : m_parts) {
        sum += PosMoney::parseMoney(part.amount);
    }
    return sum;
}

double ClassicPaymentState::typedAmount() const {
    return PosMoney::parseMoney(m_typed);
}

// std::clamp needs its lower bound not above its upper one, so a total of zero or less is answered
// before it. Parts of 25,00 against 20,00 give 0, not -5,00.
double ClassicPaymentState::limited(double value) const {
    const double payable = payableTotal();
    return payable > 0 ? std::clamp(value, 0.0, payable) : 0.0;
}

double ClassicPaymentState::remainingAmount() const {
    return limited(payableTotal() - paymentPartsTotal() - typedAmount());
}

QString ClassicPaymentState::amountBoxText() const {
    if (!m_typed.isEmpty()) {
        return m_typed;
    }
    return PosMoney::formatMoney(limited(payableTotal() - paymentPartsTotal()));
}

// An unknown code is shown as itself in upper case, an empty one as "Pagamento".
QString ClassicPaymentState::paymentLabel(const QString& code) {
    const QString key = code.trimmed().toUpper();
    if (key == u"N") {
        return QStringLiteral("Dinheiro");
    }
    if (key == u"M") {
        return QStringLiteral("Multibanco");
    }
    if (key == u"V") {
        return QStringLiteral("Visa");
    }
    if (key == u"C") {
        return QStringLiteral("Cheque");
    }
    return key.isEmpty() ? QStringLiteral("Pagamento") : key;
}
