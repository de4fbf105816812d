/*
 * Fills in the measures that the layout code reads, one function for the sheet and one for the
 * PDF. Each starts from the defaults in the struct and overrides what differs, so a changed
 * default reaches whichever form does not set that field. The sheet keeps the default gaps, while
 * the PDF sets its own.
 */
#include "documents/document_form.h"

namespace {

using Face = DocumentFonts::Face;

}  // namespace

DocumentForm DocumentForm::sheet(bool compact) {
    // The wide sheet enlarges text by 3 %: body text is 10.5 in the compact form and 10.815 in the
    // wide one.
    const qreal s = compact ? 1.0 : 1.03;
    constexpr qreal kBodyLine = 1.15;
    DocumentForm form;
    form.sideMargin = compact ? 26 : 30;
    form.topMargin = 24;
    form.bottomMargin = 26;
    form.body = {Face::regular, 10.5 * s, kBodyLine};
    form.small = {Face::regular, 8.8 * s, kBodyLine};
    form.strong = {Face::medium, 10.5 * s, kBodyLine};
    form.headerFirst = {Face::medium, 13.5 * s, kBodyLine};
    // Copies the style as it is now, so small must be set before this line.
    form.headerOther = form.small;
    form.title = {Face::medium, 18 * s, 1.1};
    form.secondTitle = {Face::medium, 8.8 * s, kBodyLine};
    form.smallItalic = {Face::regular, 8.8 * s, kBodyLine, true};
    form.itemTotal = {Face::medium, 8.8 * s, kBodyLine};
    form.taxHeader = form.itemTotal;
    form.footer = {Face::regular, 7.2 * s, 1.08};
    form.total = {Face::medium, 15.5 * s, kBodyLine};
    form.totalRuleBreak = compact ? 16 : 22;
    form.qrSide = compact ? 150 : 170;
    form.currency = QStringLiteral(" €");
    return form;
}

DocumentForm DocumentForm::pdf(bool narrow) {
    // Base sizes from which the styles are derived: the wide roll has a title of 15, a first
    // header line of 13 and a total of 14.
    const qreal t = narrow ? 13.5 : 15;
    const qreal b = narrow ? 7.8 : 8.8;
    const qreal sm = narrow ? 6.8 : 7.6;
    const qreal f = narrow ? 5.6 : 6.2;
    DocumentForm form;
    form.sideMargin = narrow ? 10 : 14;
    form.topMargin = 14;
    form.bottomMargin = 14;
    form.headerFirst = {Face::medium, t - 2};
    form.headerOther = {Face::regular, sm};
    form.title = {Face::medium, t};
    form.secondTitle = {Face::medium, sm};
    form.body = {Face::regular, b};
    form.strong = {Face::medium, b};
    form.small = {Face::regular, sm};
    // The 0 is the line height, written out to reach the italic flag; it keeps the face's own
    // ascent and descent.
    form.smallItalic = {Face::regular, sm, 0, true};
    form.itemTotal = form.small;
    form.taxHeader = {Face::medium, sm};
    form.footer = {Face::regular, f};
    form.total = {Face::medium, t - 1};

    form.lineWeight = 0.8;
    form.thinLineWeight = 0.45;
    form.thinLineSpace = 0;

    form.afterHeader = 7;
    form.afterHeaderRule = 8;
    // Zeros are set explicitly here and below where the struct's default is a gap above zero.
    form.beforeSecondTitle = 0;
    form.afterTitle = 6;
    form.beforeDateRule = 6;
    form.afterDateRule = 6;
    form.beforeCustomerRule = 8;
    form.afterCustomerRule = 6;
    form.afterItemsHeading = 4;
    form.afterItemHeader = 4;
    form.beforeItemRow = 0;
    form.beforeItemNote = 2;
    form.afterItem = 6;
    form.beforeItemsRule = 0;
    form.afterItemsRule = 6;
    form.afterTaxHeading = 0;
    form.afterTaxes = 0;
    form.beforePaymentRule = 5;
    form.afterPaymentRule = 4;
    form.beforeTotalRule = 4;
    form.afterTotalRule = 4;
    form.beforeFooterRule = 8;
    form.afterFooterRule = 8;
    form.beforeQr = 8;
    form.afterQr = 8;
    form.beforeThanksRule = 6;
    form.afterThanksRule = 5;

    form.totalRuleBreak = 0;
    form.totalValueSpace = 6;
    // Also makes the total row centre its label and value vertically instead of setting them on
    // the bottom.
    form.totalLabelOneLine = true;
    form.qrSide = narrow ? 108 : 130;
    form.paymentRowHalves = false;
    return form;
}
