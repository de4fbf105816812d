#include "documents/document_fonts.h"

#include "foundation/pos_exception.h"
#include "ui/asset_fonts.h"

#include <QFont>

#include <cmath>

namespace {

struct Asset {
    AssetFonts::Face face;
    QFont::Weight weight;
};

// Finds one asset face again through the font database, so that a PDF can
// embed it. The face found must be the asset itself, not this machine's own
// font of the same name.
QRawFont registeredFace(const Asset& asset) {
    const AssetFonts::Registered& face = AssetFonts::face(asset.face);
    if (face.data.isEmpty()) {
        throw PlainException(QStringLiteral("Nao foi possivel carregar a fonte ") + face.path);
    }
    const QRawFont own(face.data, 12);
    if (face.family.isEmpty() || !own.isValid()) {
        throw PlainException(QStringLiteral("Fonte invalida: ") + face.path);
    }
    QFont font(face.family);
    font.setWeight(asset.weight);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    QRawFont found = QRawFont::fromFont(font);
    if (!found.isValid() || found.fontTable("head") != own.fontTable("head")) {
        throw PlainException(QStringLiteral("A fonte ") + face.path +
                             QStringLiteral(" foi substituida por outra do sistema"));
    }
    return found;
}

}  // namespace

DocumentFonts::DocumentFonts(QRawFont regular, QRawFont medium)
    : m_regular(std::move(regular)), m_medium(std::move(medium)) {}

DocumentFonts& DocumentFonts::instance() {
    // Never destroyed: the faces must not outlive the application's font
    // database at exit.
    static DocumentFonts* fonts = nullptr;
    static QString failure;
    if (!fonts && failure.isEmpty()) {
        try {
            QRawFont regular = registeredFace({AssetFonts::Face::regular, QFont::Normal});
            QRawFont medium = registeredFace({AssetFonts::Face::medium, QFont::Medium});
            fonts = new DocumentFonts(std::move(regular), std::move(medium));
        } catch (const PosException& error) {
            failure = error.message();
        }
    }
    if (!fonts) {
        throw PlainException(failure);
    }
    return *fonts;
}

QRawFont DocumentFonts::font(Face face, qreal size) {
    const auto key = (quint64(std::llround(size * 1000)) << 1) | (face == Face::medium ? 1 : 0);
    auto found = m_sized.find(key);
    if (found == m_sized.end()) {
        QRawFont sized = face == Face::medium ? m_medium : m_regular;
        sized.setPixelSize(size);
        found = m_sized.insert(key, sized);
    }
    return *found;
}
