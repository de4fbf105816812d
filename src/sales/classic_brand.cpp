/*
 * Looks for a brand's name anywhere in the trimmed, lower-cased server text, testing zivizidi
 * first and falling back to vuzuzor, also for empty text.
 */
#include "sales/classic_brand.h"

ClassicBrand classicBrandForServer(const QString& server) {
    const QString name = server.trimmed().toLower();
    if (name.contains(u"zivizidi")) {
        return ClassicBrand::zivizidi;
    }
    if (name.contains(u"zarozi")) {
        return ClassicBrand::zarozi;
    }
    return ClassicBrand::vuzuzor;
}
