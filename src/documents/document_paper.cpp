/*
 * Draws a document as a white sheet over a blurred shadow and formats the values shown on it.
 * Sizing and painting both go through layoutFor, which keeps one layout and rebuilds it when
 * another width is asked for or invalidate has dropped it. The shadow is kept separately by sheet
 * size, so a change that leaves the size alone reuses it. A returned layout reference must not be
 * held across either kind of change.
 */
#include "documents/document_paper.h"

#include "documents/pos_document_rules.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace {

using Rules = PosDocumentRules;

// The shadow under the sheet: black at 8 %, 8 down, blurred over 16.
constexpr qreal kShadowOpacity = 0.08;
constexpr qreal kShadowOffset = 8;
constexpr qreal kShadowBlur = 16;
// The usual reading of a blur radius as a Gaussian's deviation.
constexpr qreal kShadowSigma = kShadowBlur * 0.57735 + 0.5;

// The start is matched in any case and the text keeps its own spelling: for ATCUD, "atcud: X-1"
// stays and "X-1" becomes "ATCUD: X-1". Empty text gives the bare prefix.
QString startsWithOrPrefixed(const QString& text, const QString& start, const QString& prefix) {
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(start, Qt::CaseInsensitive) ? trimmed : prefix + trimmed;
}

// How much of a blurred edge covers a point at `distance` inside it.
qreal coverage(qreal distance) {
    // The edge itself gives 0.5; one deviation, about 9.74, gives roughly 0.84 inside and 0.16
    // outside.
    return 0.5 * std::erfc(-distance / (kShadowSigma * std::sqrt(2.0)));
}

// The shadow of a sheet of `sheet` size blurred across a margin: the blur of a
// rectangle is the product of the blurs of its two edges.
QImage shadowImage(QSize sheet, QMargins margins) {
    const QSize size = sheet.grownBy(margins);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QList<qreal> across(size.width());
    QList<qreal> down(size.height());
    for (int x = 0; x < size.width(); ++x) {
        // Pixels are sampled at their centres: with a left margin of 16 the first column lies at
        // -15.5. Subtracting the far edge's coverage fades the shadow out again on the right.
        const qreal p = x + 0.5 - margins.left();
        across[x] = coverage(p) - coverage(p - sheet.width());
    }
    for (int y = 0; y < size.height(); ++y) {
        // The offset moves the shadow down. With margins of 8 above and 24 below, the first and
        // last rows both lie 15.5 outside its edges.
        const qreal p = y + 0.5 - margins.top() - kShadowOffset;
        down[y] = coverage(p) - coverage(p - sheet.height());
    }
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = int(std::lround(255 * kShadowOpacity * across[x] * down[y]));
            // Black is 0 at any alpha, so the value is already premultiplied as the format
            // requires. The deepest alpha is 20, from 255 * 0.08 = 20.4.
            line[x] = qRgba(0, 0, 0, alpha);
        }
    }
    return image;
}

}  // namespace

DocumentPaper::DocumentPaper(PosInvoice invoice, bool compact, PosDocumentLanguage language,
                             QWidget* parent)
    : QWidget(parent),
      m_invoice(std::move(invoice)),
      m_compact(compact),
      m_language(language),
      m_form(DocumentForm::sheet(compact)) {
    // A Portuguese document reads left to right whatever the interface does.
    setLayoutDirection(Qt::LeftToRight);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DocumentPaper::setCompact(bool compact) {
    if (compact != m_compact) {
        m_compact = compact;
        m_form = DocumentForm::sheet(compact);
        invalidate();
    }
}

void DocumentPaper::setLanguage(PosDocumentLanguage language) {
    if (language != m_language) {
        m_language = language;
        invalidate();
    }
}

// The layout is rebuilt on the next demand. The height may change with it, hence updateGeometry;
// update repaints even when the size stays the same.
void DocumentPaper::invalidate() {
    m_layout.reset();
    updateGeometry();
    update();
}

qreal DocumentPaper::contentWidth(int widgetWidth) const {
    // The floor of 1 keeps the width positive when the widget is narrower than its margins.
    return std::max<qreal>(
        widgetWidth - kShadowMargins.left() - kShadowMargins.right() - 2 * m_form.sideMargin, 1);
}

const DocumentLayout& DocumentPaper::layoutFor(qreal width) const {
    // Exact comparison is enough, since equal widget widths give equal content widths within one
    // form. Asking for the height at another width replaces the kept layout.
    if (!m_layout || m_layout->width() != width) {
        m_layout = DocumentLayout::build(m_invoice, m_form, m_language, width);
    }
    return *m_layout;
}

const DocumentLayout& DocumentPaper::layout() const {
    return layoutFor(contentWidth(width()));
}

int DocumentPaper::heightForWidth(int width) const {
    const DocumentLayout& laidOut = layoutFor(contentWidth(width));
    // Rounded up so that a fraction of a pixel does not cut the bottom; paintEvent sizes the sheet
    // by the same sum.
    return int(std::ceil(laidOut.height() + m_form.topMargin + m_form.bottomMargin)) +
           kShadowMargins.top() + kShadowMargins.bottom();
}

QSize DocumentPaper::sizeHint() const {
    constexpr int kColumn = 338;
    const int width = kColumn + kShadowMargins.left() + kShadowMargins.right();
    return {width, heightForWidth(width)};
}

void DocumentPaper::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    update();
}

const QImage& DocumentPaper::shadowFor(QSize sheet) const {
    if (m_shadow.size() != sheet.grownBy(kShadowMargins)) {
        m_shadow = shadowImage(sheet, kShadowMargins);
    }
    return m_shadow;
}

void DocumentPaper::paintEvent(QPaintEvent* event) {
    const DocumentLayout& laidOut = layout();
    const QSize sheet(width() - kShadowMargins.left() - kShadowMargins.right(),
                      int(std::ceil(laidOut.height() + m_form.topMargin + m_form.bottomMargin)));
    QPainter painter(this);
    // The shadow image shares the widget's origin and scale, so source and target are the same
    // rectangle and only the exposed part is copied. The sheet is filled afterwards because the
    // shadow also runs beneath it.
    painter.drawImage(event->rect(), shadowFor(sheet), event->rect());
    const QRect sheetRect(QPoint(kShadowMargins.left(), kShadowMargins.top()), sheet);
    painter.fillRect(sheetRect, Qt::white);
    const QPointF origin(sheetRect.left() + m_form.sideMargin, sheetRect.top() + m_form.topMargin);
    painter.translate(origin);
    laidOut.paint(painter, QRectF(event->rect()).translated(-origin));
}

// --- the document text rules ----------------------------------------------

QString DocumentPaper::_cleanDetail(const QString& text) {
    return Rules::cleanValue(text);
}

bool DocumentPaper::_has(const std::optional<QString>& text) {
    return Rules::hasValue(text);
}

QString DocumentPaper::_or(const std::optional<QString>& text, const QString& fallback) {
    // Reading through the optional relies on _has being false when it is unset.
    return _has(text) ? text->trimmed() : fallback;
}

PosDocumentAmount DocumentPaper::_number(const QString& text) {
    return PosDocumentAmount::read(text);
}

QString DocumentPaper::_money(const QString& text) {
    return _number(text).moneyText();
}

QString DocumentPaper::_qty(const QString& text) {
    return _money(text);
}

QString DocumentPaper::_rate(const QString& text) {
    return _has(text) ? _qty(text) + QLatin1Char('%') : QString();
}

QString DocumentPaper::_countryPrefix(const QString& text) {
    return startsWithOrPrefixed(text, QStringLiteral("PT "), QStringLiteral("PT "));
}

QString DocumentPaper::_atcud(const QString& text) {
    return startsWithOrPrefixed(text, QStringLiteral("ATCUD"), QStringLiteral("ATCUD: "));
}

QString DocumentPaper::_date(const QDateTime& date) {
    // The day is taken in the value's own time zone; an invalid date gives "0-00-00".
    const QDate day = date.date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString DocumentPaper::_documentNumber(const PosInvoice& invoice) {
    if (_has(invoice.uniqueId)) {
        return invoice.uniqueId.trimmed();
    }
    return _has(invoice.number) ? invoice.number->trimmed() : QString();
}

QString DocumentPaper::_documentTitle(const PosInvoice& invoice) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QStringList words = invoice.title.trimmed().toLower().split(whitespace, Qt::SkipEmptyParts);
    for (QString& word : words) {
        // Empty parts were skipped, so each word has a first letter. A blank title gives "".
        word[0] = word[0].toUpper();
    }
    return words.join(QLatin1Char(' '));
}

QStringList DocumentPaper::_companyHeaderLines(const PosInvoice& invoice) {
    const QStringList lines = invoice.company.displayHeaderLines();
    if (!lines.isEmpty()) {
        return lines;
    }
    // The result holds at least one line, even when the name has no value.
    return {_or(invoice.company.name, QStringLiteral("Empresa"))};
}

QString DocumentPaper::_customerName(const PosInvoice& invoice) {
    return PosInvoiceCustomer::normalizeName(invoice.customer.name, invoice.customer.vatNumber);
}

bool DocumentPaper::_looksLikeCompanyCode(const QString& text) {
    return Rules::looksLikeCompanyCode(text);
}

QString DocumentPaper::_emitterName(const PosInvoice& invoice) {
    return Rules::emitterName(invoice.company);
}
