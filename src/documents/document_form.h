#pragma once

#include "documents/document_fonts.h"

#include <QString>

// How one kind of text of a drawn document looks.
struct DocumentTextStyle {
    DocumentFonts::Face face = DocumentFonts::Face::regular;
    qreal size = 10;
    // Line height as a multiple of the size; 0 for the face's own ascent and descent.
    qreal lineHeight = 0;
    // Slanted from the regular face: the assets have no italic face.
    bool italic = false;
};

// The proportions of one drawn form of a document: the sheet on screen (in
// logical pixels, 58 mm or 80 mm proportions) or the PDF page (in points).
// Both draw the same blocks in the same order; everything in which they differ
// is here.
struct DocumentForm {
    // The sheet's compact (58 mm) or wide (80 mm) form.
    static DocumentForm sheet(bool compact);
    // The PDF of the narrow (58 mm) or wide (80 mm) roll.
    static DocumentForm pdf(bool narrow);

    qreal sideMargin = 0;
    qreal topMargin = 0;
    qreal bottomMargin = 0;

    DocumentTextStyle headerFirst;
    DocumentTextStyle headerOther;
    DocumentTextStyle title;
    DocumentTextStyle secondTitle;
    DocumentTextStyle body;
    DocumentTextStyle strong;
    DocumentTextStyle small;
    DocumentTextStyle smallItalic;
    DocumentTextStyle itemTotal;
    DocumentTextStyle taxHeader;
    DocumentTextStyle footer;
    DocumentTextStyle total;

    qreal lineWeight = 1;
    qreal thinLineWeight = 0.7;
    // Free space above and below a thin rule.
    qreal thinLineSpace = 2;

    // Gaps, in the order they come.
    qreal afterHeader = 10;
    qreal afterHeaderRule = 12;
    qreal beforeSecondTitle = 2;
    qreal afterTitle = 8;
    qreal beforeDateRule = 8;
    qreal afterDateRule = 8;
    qreal beforeCustomerRule = 10;
    qreal afterCustomerRule = 8;
    qreal afterItemsHeading = 6;
    qreal afterItemHeader = 5;
    qreal beforeItemRow = 2;
    qreal beforeItemNote = 2;
    qreal afterItem = 8;
    qreal beforeItemsRule = 4;
    qreal afterItemsRule = 8;
    qreal afterTaxHeading = 6;
    qreal afterTaxes = 5;
    qreal beforePaymentRule = 7;
    qreal afterPaymentRule = 5;
    qreal beforeTotalRule = 4;
    qreal afterTotalRule = 4;
    qreal beforeFooterRule = 10;
    qreal afterFooterRule = 10;
    qreal beforeQr = 8;
    qreal afterQr = 10;
    qreal beforeThanksRule = 9;
    qreal afterThanksRule = 7;

    // The rule above the total: a break this wide before a short rule at the
    // right edge; none (one full rule) when 0.
    qreal totalRuleBreak = 16;
    qreal totalShortRule = 70;
    // Space between the total's label and its value.
    qreal totalValueSpace = 0;
    // The total's label kept on one line, its size reduced when too long.
    bool totalLabelOneLine = false;

    qreal qrSide = 150;
    // After every amount: " €" on the sheet, nothing in the PDF.
    QString currency;
    // Payment rows in two equal halves; otherwise the label takes the free width.
    bool paymentRowHalves = true;
};
