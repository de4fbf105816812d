/*
 * Turns the three typed fields into either a message per faulty field or one normalised request; a
 * failed check does not stop the others, so several messages can come back together.
 */
#include "sales/copy_document_form.h"

#include <algorithm>

namespace {

// all_of is true on an empty range, hence the separate empty test. The range test takes ASCII
// digits only, so "12 " and "-1" both fail.
bool onlyDigits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

CopyDocumentForm::Checked CopyDocumentForm::check() const {
    Checked checked;
    if (documentType.trimmed().isEmpty()) {
        checked.typeMessage = QStringLiteral("Indique o tipo de documento");
    }
    if (series.trimmed().isEmpty()) {
        checked.seriesMessage = QStringLiteral("Indique a série");
    }
    // The number as typed: a space or a sign anywhere refuses it.
    if (!onlyDigits(number)) {
        checked.numberMessage = QStringLiteral("Indique o número");
    }
    if (!checked.typeMessage && !checked.seriesMessage && !checked.numberMessage) {
        checked.request = CopyDocumentRequest{documentType.trimmed().toUpper(), series.trimmed(),
                                              number.trimmed()};
    }
    return checked;
}
