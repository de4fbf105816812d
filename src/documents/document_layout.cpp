/*
 * Turns an invoice into a flat list of positioned blocks (text lines, rules and a QR code) and
 * paints that list. The composer walks the sections from top to bottom with one running height,
 * m_y: each block is placed there and then moves it down, so the order of calls is the order on
 * paper. Text is shaped into glyph runs while it is measured, and painting reuses those runs
 * without wrapping again. Differences between the sheet and the PDF come from the form passed in,
 * not from separate code paths per target.
 */
#include "documents/document_layout.h"

#include "documents/document_paper.h"
#include "documents/document_qr_code.h"
#include "documents/pos_invoice_labels.h"
#include "documents/pos_invoice_portugal_text_formatter.h"

#include <QPainter>

#include <algorithm>

namespace {

using Paper = DocumentPaper;

// The fiscal footers are centred by their own blanks at this many columns.
constexpr int kFooterColumns = 80;
// The slant of italic text drawn from the upright face.
constexpr qreal kItalicSlant = -0.2;

// A text with its look, not yet wrapped: the column width is given when it is measured or placed.
struct Cell {
    QString text;
    DocumentTextStyle style;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Shapes and places the lines of a document from the top down.
class Composer {
  public:
    // Keeps a reference to the form, which must outlive the composer. Fetching the fonts raises
    // PlainException when a face could not be loaded, so a layout is not built with other fonts.
    Composer(const DocumentForm& form, qreal width)
        : m_form(form), m_width(width), m_fonts(DocumentFonts::instance()) {}

    void compose(const PosInvoice& invoice, PosDocumentLanguage language);

    // Moves the list out, so it is called once, after compose; height stays readable afterwards.
    QList<DocumentBlock> takeBlocks() { return std::move(m_blocks); }
    qreal height() const { return m_y; }

  private:
    // --- the document's sections, top to bottom ----------------------------

    void _heading(const PosInvoice& invoice, const PosInvoiceLabels& labels,
                  PosDocumentLanguage language);
    void _customer(const PosInvoice& invoice, const PosInvoiceLabels& labels);
    void _items(const PosInvoice& invoice, const PosInvoiceLabels& labels);
    void _taxes(const PosInvoice& invoice, const PosInvoiceLabels& labels);
    void _payment(const PosInvoice& invoice, const PosInvoiceLabels& labels);
    void _total(const PosInvoice& invoice, const PosInvoiceLabels& labels);
    void _fiscalFooter(const PosInvoice& invoice);

    // --- measuring -------------------------------------------------------

    QRawFont fontOf(const DocumentTextStyle& style) { return m_fonts.font(style.face, style.size); }
    QList<quint32> glyphsOf(const QRawFont& font, const QString& text) const {
        return font.glyphIndexesForString(text);
    }
    // Width of the text on a single line. The flags must be the same as in place, or a line judged
    // to fit here would come out with another width when drawn.
    qreal widthOf(const QRawFont& font, const QString& text) const {
        qreal sum = 0;
        const QList<QPointF> advances = font.advancesForGlyphIndexes(
            glyphsOf(font, text), QRawFont::KernedAdvances | QRawFont::UseDesignMetrics);
        for (const QPointF& advance : advances) {
            sum += advance.x();
        }
        return sum;
    }
    // With a multiple the height depends on the size alone: 10.5 at 1.15 gives 12.075. With 0 it
    // comes from the font.
    qreal lineHeightOf(const QRawFont& font, const DocumentTextStyle& style) const {
        return style.lineHeight > 0 ? style.size * style.lineHeight
                                    : font.ascent() + font.descent();
    }
    // The lines of a text in a column: broken at blanks, a word wider than the
    // column broken where it must. Leading blanks of the text are kept.
    QStringList wrap(const QRawFont& font, const QString& text, qreal width) const;
    // Height of a text wrapped in a column.
    qreal heightOf(const Cell& cell, qreal width) {
        // Wraps just as place does, so a height measured with the same cell and width is the
        // height place will return. An empty text still counts as one line.
        const QRawFont font = fontOf(cell.style);
        return lineHeightOf(font, cell.style) * wrap(font, cell.text, width).size();
    }

    // --- blocks ----------------------------------------------------------

    // Places a cell's lines in the column [x, x + width) from top; returns its height.
    qreal place(const Cell& cell, qreal x, qreal top, qreal width);

    // Free space makes no block; it only moves the running height.
    void _gap(qreal height) { m_y += height; }
    void _line() { rule(0, m_width, m_form.lineWeight); }
    void _thinLine() {
        m_y += m_form.thinLineSpace;
        rule(0, m_width, m_form.thinLineWeight);
        m_y += m_form.thinLineSpace;
    }
    // Draws at the running height. Without advance the next block starts at the same height, which
    // lets two rules stand side by side.
    void rule(qreal x, qreal width, qreal weight, bool advance = true) {
        DocumentBlock block;
        block.kind = DocumentBlock::Kind::rule;
        block.rect = QRectF(x, m_y, width, weight);
        m_blocks.append(block);
        if (advance) {
            m_y += weight;
        }
    }
    // Full-width text: place leaves m_y alone, so the returned height is added here.
    void text(const QString& text, const DocumentTextStyle& style,
              Qt::Alignment alignment = Qt::AlignLeft) {
        m_y += place({text, style, alignment}, 0, m_y, m_width);
    }
    void centred(const QString& line, const DocumentTextStyle& style) {
        text(line, style, Qt::AlignHCenter);
    }
    // Equal columns side by side, each wrapping; top-aligned or centred.
    void columns(const QList<Cell>& cells, bool topAligned = false);
    // The label takes the free width, the value its own at the right end.
    void _row(const QString& label, const QString& value, const DocumentTextStyle& style);
    // The label in the left half, the value right-aligned in the right half.
    void halves(const QString& label, const QString& value, const DocumentTextStyle& style);
    // Halves give the label a fixed half of the width even when the value is short; the other form
    // leaves it whatever the value does not need.
    void _paymentRow(const QString& label, const QString& value) {
        if (m_form.paymentRowHalves) {
            halves(label, value, m_form.body);
        } else {
            _row(label, value, m_form.body);
        }
    }
    void _totalRow(const QString& label, const QString& value);
    void qrCode(const QString& data);

    // The document's rows; the PDF's _row, _pdfItemHeader, _pdfItemRow,
    // _pdfTaxHeader and _pdfTaxRow are these in the PDF's form.
    void _kv(const QString& label, const QString& value) { _row(label, value, m_form.body); }
    void _amountRow(const QString& label, const QString& amount) {
        _row(label, money(amount), m_form.body);
    }
    void _itemHeader(const PosInvoiceLabels& labels) {
        columns({{labels.quantity(), m_form.small, Qt::AlignHCenter},
                 {labels.price(), m_form.small, Qt::AlignHCenter},
                 {labels.vat(), m_form.small, Qt::AlignHCenter},
                 {labels.amount(), m_form.small, Qt::AlignRight}});
    }
    // Top-aligned, so that when one cell wraps the others stay level with its first line. The line
    // total has a style of its own, which the sheet sets in the medium face.
    void _itemRow(const PosInvoiceItem& item) {
        columns({{Paper::_qty(item.quantity), m_form.small, Qt::AlignHCenter},
                 {money(item.unitPrice), m_form.small, Qt::AlignHCenter},
                 {Paper::_rate(item.vatRate), m_form.small, Qt::AlignHCenter},
                 {money(item.lineTotal), m_form.itemTotal, Qt::AlignRight}},
                true);
    }
    void _taxHeader(const PosInvoiceLabels& labels) {
        columns({{labels.rate(), m_form.taxHeader},
                 {labels.taxable(), m_form.taxHeader, Qt::AlignRight},
                 {labels.vat(), m_form.taxHeader, Qt::AlignRight}});
    }
    void _taxRow(const PosInvoiceTaxSummary& row) {
        columns({{Paper::_rate(row.rate), m_form.small},
                 {money(row.base), m_form.small, Qt::AlignRight},
                 {money(row.vatAmount), m_form.small, Qt::AlignRight}});
    }

    // The suffix is part of the measured text, so right-aligned amounts line up with it included.
    QString money(const QString& amount) const { return Paper::_money(amount) + m_form.currency; }

    const DocumentForm& m_form;
    qreal m_width;
    // The process-wide fonts, not a copy: sizes used here stay cached for later layouts.
    DocumentFonts& m_fonts;
    QList<DocumentBlock> m_blocks;
    // Top of the next block, measured from 0; after compose it is the height of the whole
    // document.
    qreal m_y = 0;
};

// Line feeds separate paragraphs, and an empty paragraph yields an empty line. Within a paragraph
// the segments are joined for as long as the measured line fits the width.
QStringList Composer::wrap(const QRawFont& font, const QString& text, qreal width) const {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // Segments: a run of blanks and the word after it.
        QStringList segments;
        // Each segment carries the blanks before its word: "  ab cd" gives "  ab" and " cd".
        // Joining them again restores the text with its own spacing, which the fiscal footers need
        // for their centring. Only the plain blank separates segments.
        for (qsizetype i = 0; i < paragraph.size();) {
            const qsizetype start = i;
            while (i < paragraph.size() && paragraph.at(i) == QLatin1Char(' ')) {
                ++i;
            }
            while (i < paragraph.size() && paragraph.at(i) != QLatin1Char(' ')) {
                ++i;
            }
            segments.append(paragraph.mid(start, i - start));
        }
        QString current;
        for (const QString& segment : std::as_const(segments)) {
            const QString candidate = current + segment;
            // The first segment is taken even when too wide; the loop below then breaks it.
            if (current.isEmpty() || widthOf(font, candidate) <= width) {
                current = candidate;
            } else {
                lines.append(current);
                // The blanks at the break are dropped, so a continued line starts with its word.
                current = segment.trimmed();
            }
            // A word wider than the column alone is broken by characters.
            while (widthOf(font, current) > width && current.trimmed().size() > 1) {
                // Finds the longest prefix that fits, at least one character. With characters 10
                // wide and a width of 50, "abcdefg" gives the line "abcde" and leaves "fg" to be
                // joined with the next segment. A single character left over is kept even when
                // wider than the column, which ends the loop.
                qsizetype fit = 1;
                while (fit < current.size() && widthOf(font, current.left(fit + 1)) <= width) {
                    ++fit;
                }
                // The cut would fall between the two halves of a surrogate pair, so it moves back
                // by one unit.
                if (fit < current.size() && current.at(fit - 1).isHighSurrogate()) {
                    --fit;
                }
                // Stepping back can leave 0; taking at least one unit makes current shorter on
                // each pass.
                lines.append(current.left(std::max<qsizetype>(fit, 1)));
                current = current.mid(std::max<qsizetype>(fit, 1));
            }
        }
        lines.append(current);
    }
    return lines;
}

// Appends one text block per wrapped line and leaves m_y to the caller, so that cells can be
// placed side by side at the same height.
qreal Composer::place(const Cell& cell, qreal x, qreal top, qreal width) {
    const QRawFont font = fontOf(cell.style);
    const qreal lineHeight = lineHeightOf(font, cell.style);
    // Centres the font's ascent and descent within the line height. With a line of 12, an ascent
    // of 9 and a descent of 2 the baseline lies 0.5 + 9 = 9.5 below the top. When the line height
    // is the font's own, this is just the ascent.
    const qreal ascentOffset = (lineHeight - font.ascent() - font.descent()) / 2 + font.ascent();
    qreal y = top;
    for (const QString& line : wrap(font, cell.text, width)) {
        const QList<quint32> glyphs = glyphsOf(font, line);
        const QList<QPointF> advances = font.advancesForGlyphIndexes(
            glyphs, QRawFont::KernedAdvances | QRawFont::UseDesignMetrics);
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        // Each glyph starts where the advances before it end: advances of 5, 6 and 4 give
        // positions 0, 5 and 11, and pen ends at 15, the width of the line.
        qreal pen = 0;
        for (const QPointF& advance : advances) {
            positions.append(QPointF(pen, 0));
            pen += advance.x();
        }
        qreal left = x;
        if (cell.alignment & Qt::AlignHCenter) {
            left = x + (width - pen) / 2;
        } else if (cell.alignment & Qt::AlignRight) {
            left = x + width - pen;
        }
        DocumentBlock block;
        block.kind = DocumentBlock::Kind::text;
        // The box is that of the line itself, not of the column; paint uses it to skip blocks out
        // of view.
        block.rect = QRectF(left, y, pen, lineHeight);
        block.text = line;
        block.style = cell.style;
        block.alignment = cell.alignment;
        // Glyph runs are drawn from the baseline, while the box is kept by its top.
        block.baseline = QPointF(left, y + ascentOffset);
        block.glyphs.setRawFont(font);
        block.glyphs.setGlyphIndexes(glyphs);
        block.glyphs.setPositions(positions);
        m_blocks.append(block);
        y += lineHeight;
    }
    return y - top;
}

// The row is as high as its tallest cell, so all cells are measured before the first is placed.
// The list must not be empty, since the width is divided by its size.
void Composer::columns(const QList<Cell>& cells, bool topAligned) {
    const qreal width = m_width / qreal(cells.size());
    qreal height = 0;
    for (const Cell& cell : cells) {
        height = std::max(height, heightOf(cell, width));
    }
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // In a row 30 high, a cell 10 high starts 10 below the top when centred.
        const qreal offset = topAligned ? 0 : (height - heightOf(cells[i], width)) / 2;
        place(cells[i], qreal(i) * width, m_y + offset, width);
    }
    m_y += height;
}

void Composer::_row(const QString& label, const QString& value, const DocumentTextStyle& style) {
    // The value gets the width it needs on one line, at most the full width, and the label wraps
    // in the rest: of 200, a value 60 wide leaves 140.
    const qreal valueWidth = std::min(widthOf(fontOf(style), value), m_width);
    const Cell labelCell{label, style};
    const Cell valueCell{value, style, Qt::AlignRight};
    const qreal labelWidth = m_width - valueWidth;
    const qreal labelHeight = heightOf(labelCell, labelWidth);
    const qreal valueHeight = heightOf(valueCell, valueWidth);
    const qreal height = std::max(labelHeight, valueHeight);
    // The shorter of the two is centred against the taller, so a value stands midway beside a
    // label of several lines.
    place(labelCell, 0, m_y + (height - labelHeight) / 2, labelWidth);
    place(valueCell, labelWidth, m_y + (height - valueHeight) / 2, valueWidth);
    m_y += height;
}

void Composer::halves(const QString& label, const QString& value, const DocumentTextStyle& style) {
    columns({{label, style}, {value, style, Qt::AlignRight}});
}

void Composer::_totalRow(const QString& label, const QString& value) {
    const DocumentTextStyle style = m_form.total;
    const qreal valueWidth = std::min(widthOf(fontOf(style), value), m_width);
    // At least 1, so that a value filling the whole row does not leave a zero or negative width to
    // divide and wrap by.
    const qreal labelWidth = std::max<qreal>(m_width - valueWidth - m_form.totalValueSpace, 1);
    DocumentTextStyle labelStyle = style;
    if (m_form.totalLabelOneLine) {
        const qreal natural = widthOf(fontOf(style), label);
        if (natural > labelWidth) {
            // Width grows in proportion to size: a label 200 wide at size 14 with room for 150 is
            // set at 10.5, then at 10.4895 after the margin below.
            labelStyle.size = style.size * labelWidth / natural;
            // What rounding in the measure may add must not break the line.
            labelStyle.size *= 0.999;
        }
    }
    const Cell labelCell{label, labelStyle};
    const Cell valueCell{value, style, Qt::AlignRight};
    const qreal labelHeight = heightOf(labelCell, labelWidth);
    const qreal valueHeight = heightOf(valueCell, valueWidth);
    const qreal height = std::max(labelHeight, valueHeight);
    // The sheet sets both texts on the row's bottom, the PDF centres them.
    const bool bottom = !m_form.totalLabelOneLine;
    // Dividing by 1 puts all the spare height above the text, by 2 half of it: in a row 20 high, a
    // text 12 high starts 8 or 4 below the top.
    place(labelCell, 0, m_y + (height - labelHeight) / (bottom ? 1 : 2), labelWidth);
    place(valueCell, m_width - valueWidth, m_y + (height - valueHeight) / (bottom ? 1 : 2),
          valueWidth);
    m_y += height;
}

void Composer::qrCode(const QString& data) {
    const DocumentQrCode code(data);
    // Data that gives no code adds no block and no height.
    if (code.isEmpty()) {
        return;
    }
    // The code stays square and is reduced to the content width where that is narrower than the
    // form's size.
    const qreal side = std::min(m_form.qrSide, m_width);
    DocumentBlock block;
    block.kind = DocumentBlock::Kind::qrCode;
    block.rect = QRectF((m_width - side) / 2, m_y, side, side);
    block.text = data;
    // The modules are kept as a path in a unit square, which paint scales to the block's box.
    block.qrModules = code.unitPath();
    m_blocks.append(block);
    m_y += side;
}

// Runs the sections in their printed order, each starting at the height the one before it left.
// Meant for one call per composer, as m_y and the blocks are not reset.
void Composer::compose(const PosInvoice& invoice, PosDocumentLanguage language) {
    const PosInvoiceLabels labels(language);
    _heading(invoice, labels, language);
    _customer(invoice, labels);
    _items(invoice, labels);
    _taxes(invoice, labels);
    _payment(invoice, labels);
    _total(invoice, labels);
    _fiscalFooter(invoice);
}

// The company, the title and the number, and the date.
void Composer::_heading(const PosInvoice& invoice, const PosInvoiceLabels& labels,
                        PosDocumentLanguage language) {
    const DocumentForm& f = m_form;
    const QStringList header = Paper::_companyHeaderLines(invoice);
    for (qsizetype i = 0; i < header.size(); ++i) {
        // The first header line has the larger style, whichever line that is for this company.
        centred(header[i], i == 0 ? f.headerFirst : f.headerOther);
    }
    _gap(f.afterHeader);
    _line();
    _gap(f.afterHeaderRule);
    const QString title = Paper::_documentTitle(invoice);
    centred(title, f.title);
    // The translated title is added only when a second language is chosen and it differs from the
    // main title by more than letter case, so that the same word is not printed twice.
    if (language != PosDocumentLanguage::none) {
        const QString second = labels.documentTitle(title).trimmed();
        if (!second.isEmpty() && second.compare(title, Qt::CaseInsensitive) != 0) {
            _gap(f.beforeSecondTitle);
            centred(second, f.secondTitle);
        }
    }
    const QString number = Paper::_documentNumber(invoice);
    if (!number.isEmpty()) {
        centred(QStringLiteral("Documento: ") + number, f.title);
    }
    _gap(f.afterTitle);
    _kv(labels.date(), Paper::_date(invoice.date));
    _gap(f.beforeDateRule);
    _line();
    _gap(f.afterDateRule);
}

// The customer.
void Composer::_customer(const PosInvoice& invoice, const PosInvoiceLabels& labels) {
    const DocumentForm& f = m_form;
    text(labels.customerSection(), f.strong);
    text(Paper::_customerName(invoice), f.strong);
    // Left out with no space in its place when there is no number.
    if (Paper::_has(invoice.customer.vatNumber)) {
        text(QStringLiteral("NIF: ") + Paper::_countryPrefix(invoice.customer.vatNumber), f.body);
    }
    _gap(f.beforeCustomerRule);
    _line();
    _gap(f.afterCustomerRule);
}

// The items, each with its note and law.
void Composer::_items(const PosInvoice& invoice, const PosInvoiceLabels& labels) {
    const DocumentForm& f = m_form;
    text(labels.itemsSection(), f.strong);
    _gap(f.afterItemsHeading);
    _itemHeader(labels);
    _gap(f.afterItemHeader);
    for (const PosInvoiceItem& item : invoice.items) {
        // The heading reads "A1 - Coffee", or "- - Coffee" for an item without a reference. A
        // description that is empty once cleaned adds nothing after the reference.
        QString heading =
            Paper::_has(item.reference) ? item.reference.trimmed() : QStringLiteral("-");
        if (!Paper::_cleanDetail(item.description).isEmpty()) {
            heading += QStringLiteral(" - ") + item.description;
        }
        text(heading, f.strong);
        _gap(f.beforeItemRow);
        _itemRow(item);
        // The note and the law each bring their own gap, so an item with neither takes no extra
        // height.
        const QString detail = Paper::_cleanDetail(item.detail);
        if (!detail.isEmpty()) {
            _gap(f.beforeItemNote);
            text(detail, f.smallItalic);
        }
        const QString law = Paper::_cleanDetail(item.law);
        if (!law.isEmpty()) {
            _gap(f.beforeItemNote);
            text(labels.law() + QStringLiteral(": ") + law, f.smallItalic);
        }
        _gap(f.afterItem);
    }
    _gap(f.beforeItemsRule);
    _line();
    _gap(f.afterItemsRule);
}

// The taxes, by rate, and the subtotals.
void Composer::_taxes(const PosInvoice& invoice, const PosInvoiceLabels& labels) {
    const DocumentForm& f = m_form;
    text(labels.taxSummarySection(), f.strong);
    _gap(f.afterTaxHeading);
    _taxHeader(labels);
    _thinLine();
    QList<PosInvoiceTaxSummary> taxRows = invoice.taxSummary;
    // Without a summary by rate, one row is made from the invoice's own net and tax sums, so the
    // table header is not left without a row. Its rate stays at the default.
    if (taxRows.isEmpty()) {
        taxRows.append({.base = invoice.netSubtotal, .vatAmount = invoice.taxes});
    }
    for (const PosInvoiceTaxSummary& row : std::as_const(taxRows)) {
        _taxRow(row);
    }
    // Prints the first law found among the tax rows, once for the whole table. The search goes
    // over the invoice's own list, since the row made above carries no law.
    const auto withLaw =
        std::find_if(invoice.taxSummary.cbegin(), invoice.taxSummary.cend(),
                     [](const PosInvoiceTaxSummary& row) { return Paper::_has(row.law); });
    if (withLaw != invoice.taxSummary.cend()) {
        text(labels.law() + QStringLiteral(": ") + Paper::_cleanDetail(withLaw->law), f.small);
    }
    _gap(f.afterTaxes);
    _amountRow(labels.subtotal(), invoice.netSubtotal);
    _amountRow(labels.taxes(), invoice.taxes);
}

// The payment, part by part, when the document has one.
void Composer::_payment(const PosInvoice& invoice, const PosInvoiceLabels& labels) {
    const DocumentForm& f = m_form;
    // Without a payment nothing is added, neither rule nor gaps, and the total follows the
    // subtotals directly.
    if (invoice.payment) {
        const PosInvoicePayment& payment = *invoice.payment;
        _gap(f.beforePaymentRule);
        _thinLine();
        _gap(f.afterPaymentRule);
        text(labels.paymentSection(), f.strong);
        // With no parts listed, the one method is shown with the whole amount paid; otherwise
        // there is a row for each part.
        if (payment.parts.isEmpty()) {
            _paymentRow(payment.methodLabel, money(payment.amountPaid));
        } else {
            for (const PosInvoicePaymentPart& part : payment.parts) {
                // The amount of a part is formatted by way of _number instead of money, so the
                // currency has to be appended here.
                _paymentRow(part.methodLabel, Paper::_number(part.amount).moneyText() + f.currency);
            }
        }
        _paymentRow(labels.paidAmount(), money(payment.amountPaid));
        _paymentRow(labels.paymentStatus(), payment.status);
    }
}

// The total between its rules.
void Composer::_total(const PosInvoice& invoice, const PosInvoiceLabels& labels) {
    const DocumentForm& f = m_form;
    _gap(f.beforeTotalRule);
    // Two rules at one height with a break between them. With a width of 220, a short rule of 70
    // and a break of 16, the left rule is 134 wide and the short one starts at 150. The first does
    // not advance, which keeps both level; on a very narrow page it shrinks to 0.
    if (f.totalRuleBreak > 0) {
        const qreal shortRule = std::min(f.totalShortRule, m_width);
        rule(0, std::max<qreal>(m_width - shortRule - f.totalRuleBreak, 0), f.lineWeight, false);
        rule(m_width - shortRule, shortRule, f.lineWeight);
    } else {
        _line();
    }
    _gap(f.afterTotalRule);
    _totalRow(labels.total(), money(invoice.total));
    _gap(f.beforeFooterRule);
    _line();
    _gap(f.afterFooterRule);
}

// The fiscal footers: ATCUD, QR code, certification, the emitter and the thanks.
void Composer::_fiscalFooter(const PosInvoice& invoice) {
    const DocumentForm& f = m_form;
    if (Paper::_has(invoice.atcud)) {
        centred(Paper::_atcud(*invoice.atcud), f.strong);
    }
    // The gap before the code depends on the text, but the gap after it is added in either case
    // and sets the small print apart from what stands above.
    if (Paper::_has(invoice.qrText)) {
        _gap(f.beforeQr);
        qrCode(*invoice.qrText);
    }
    _gap(f.afterQr);
    // The text only decides whether the certification lines appear; their wording comes from the
    // formatter. The submission lines below are made from the invoice's text.
    if (Paper::_has(invoice.certificationText)) {
        for (const QString& line :
             PosInvoicePortugalTextFormatter::footerCertificationLines(kFooterColumns)) {
            // The lines carry blanks for 80 columns and are centred again as measured text; one
            // wider than the page is wrapped.
            centred(line, f.footer);
        }
    }
    if (Paper::_has(invoice.atSubmissionText)) {
        for (const QString& line : PosInvoicePortugalTextFormatter::footerAtSubmissionLines(
                 invoice.atSubmissionText, kFooterColumns)) {
            centred(line, f.footer);
        }
    }
    const QString emitter = Paper::_emitterName(invoice);
    if (Paper::_has(emitter)) {
        centred(QStringLiteral("Emitente: ") + emitter, f.footer);
    }
    if (Paper::_has(invoice.company.vatNumber)) {
        centred(QStringLiteral("NIF do emitente: ") + invoice.company.vatNumber, f.footer);
    }
    if (Paper::_has(invoice.company.address)) {
        centred(invoice.company.address, f.footer);
    }
    _gap(f.beforeThanksRule);
    _line();
    _gap(f.afterThanksRule);
    centred(QStringLiteral("Obrigado pela sua visita"), f.footer);
    centred(QStringLiteral("Zarozi"), f.footer);
}

}  // namespace

// Positions start at 0,0 and width is the content width: the form's margins are not applied here,
// so the caller has to allow for them. The form is needed only during this call, as each text
// block holds its own copy of its style.
DocumentLayout DocumentLayout::build(const PosInvoice& invoice, const DocumentForm& form,
                                     PosDocumentLanguage language, qreal width) {
    Composer composer(form, width);
    composer.compose(invoice, language);
    DocumentLayout layout;
    layout.m_blocks = composer.takeBlocks();
    layout.m_width = width;
    layout.m_height = composer.height();
    return layout;
}

// One entry for each line as wrapped, in the order placed, so a long text spans several entries.
// Rules and the QR code give none.
QStringList DocumentLayout::texts() const {
    QStringList lines;
    for (const DocumentBlock& block : m_blocks) {
        if (block.kind == DocumentBlock::Kind::text) {
            lines.append(block.text);
        }
    }
    return lines;
}

// Draws in the layout's own coordinates; the caller moves or scales the painter beforehand. A null
// rectangle for visible means that everything is drawn.
void DocumentLayout::paint(QPainter& painter, const QRectF& visible) const {
    // Slanted glyphs and antialiased edges reach a little past their boxes.
    const QRectF reach = visible.adjusted(-4, -4, 4, 4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    for (const DocumentBlock& block : m_blocks) {
        // Skipping blocks out of view keeps the repainting of a small part of a long document
        // short.
        if (!visible.isNull() && !reach.intersects(block.rect)) {
            continue;
        }
        switch (block.kind) {
            case DocumentBlock::Kind::text:
                if (block.style.italic) {
                    painter.save();
                    // The origin is moved to the baseline before the shear, so the slant turns
                    // about the baseline and the line keeps its place. As y grows downwards, a
                    // point 10 above it is at y = -10 and moves -0.2 × -10 = 2 to the right.
                    painter.translate(block.baseline);
                    painter.setTransform(QTransform().shear(kItalicSlant, 0), true);
                    painter.drawGlyphRun(QPointF(), block.glyphs);
                    painter.restore();
                } else {
                    painter.drawGlyphRun(block.baseline, block.glyphs);
                }
                break;
            case DocumentBlock::Kind::rule:
                painter.fillRect(block.rect, Qt::black);
                break;
            case DocumentBlock::Kind::qrCode: {
                painter.save();
                painter.translate(block.rect.topLeft());
                // Stretches the unit square to the size of the box. A pen would be scaled along
                // with it and thicken the modules, so the path is only filled.
                painter.scale(block.rect.width(), block.rect.height());
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::black);
                painter.drawPath(block.qrModules);
                painter.restore();
                break;
            }
        }
    }
    painter.restore();
}
