/*
 * Holds one locale tag for the whole process, European Portuguese until set() replaces it, and
 * builds a new text object from it on each call.
 */
#include "ui/frame_locale.h"

#include "i18n/pos_locale_catalog.h"
#include "i18n/pos_locale_controller.h"

namespace {
PosLocaleTag& current() {
    static PosLocaleTag tag = PosLocaleCatalog::ptPt().locale();
    return tag;
}
}  // namespace

const PosLocaleTag& FrameLocale::tag() {
    return current();
}

void FrameLocale::set(const PosLocaleTag& tag) {
    current() = tag;
}

PosText FrameLocale::placeText() {
    return PosText(current());
}

PosText FrameLocale::text() {
    return PosText(current(), PosLocaleController::configuredCode());
}
