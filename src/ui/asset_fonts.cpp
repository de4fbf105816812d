/*
 * Loads two font files from the resources and registers them through one function static, which
 * C++ initialises once even when threads race for it. Both public methods go through it, so either
 * may come first.
 */
#include "ui/asset_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace {

AssetFonts::Registered registerFace(const QString& path) {
    AssetFonts::Registered face{path, {}, -1, {}};
    QFile file(path);
    // A file that cannot be opened leaves the id at -1 and the data and family empty, which
    // registered() then reports as false.
    if (!file.open(QIODevice::ReadOnly)) {
        return face;
    }
    face.data = file.readAll();
    face.id = QFontDatabase::addApplicationFontFromData(face.data);
    const QStringList families = QFontDatabase::applicationFontFamilies(face.id);
    if (face.id >= 0 && !families.isEmpty()) {
        face.family = families.first();
    }
    return face;
}

struct Faces {
    AssetFonts::Registered regular;
    AssetFonts::Registered medium;
};

const Faces& faces() {
    // Asking for one face registers both; the returned references last for the process.
    static const Faces registered{registerFace(QStringLiteral(":/assets/Roboto-Regular.ttf")),
                                  registerFace(QStringLiteral(":/assets/Roboto-Medium.ttf"))};
    return registered;
}

}  // namespace

const AssetFonts::Registered& AssetFonts::face(Face face) {
    return face == Face::medium ? faces().medium : faces().regular;
}

bool AssetFonts::registered() {
    return !faces().regular.family.isEmpty() && !faces().medium.family.isEmpty();
}
