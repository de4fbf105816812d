#include "documents/document_fonts.h"

#include "foundation/pos_exception.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

#include <cmath>

namespace {

struct Asset {
    QString path;
    QFont::Weight weight;
};

// Registers one asset face and finds it again through the font database, so
// that a PDF can embed it. The face found must be the asset itself, not this
// machine's own font of the same name.
QRawFont registeredFace(const Asset& asset) {
    QFile file(asset.path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw PlainException(QStringLiteral("Nao foi possivel carregar a fonte ") + asset.path);
    }
    const QByteArray data = file.readAll();
    const QRawFont own(data, 12);
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty() || !own.isValid()) {
        throw PlainException(QStringLiteral("Fonte invalida: ") + asset.path);
    }
    QFont font(families.first());
    font.setWeight(asset.weight);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    QRawFont found = QRawFont::fromFont(font);
    if (!found.isValid() || found.fontTable("head") != own.fontTable("head")) {
        throw PlainException(QStringLiteral("A fonte ") + asset.path +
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
            QRawFont regular =
                registeredFace({QStringLiteral(":/assets/Roboto-Regular.ttf"), QFont::Normal});
            QRawFont medium =
                registeredFace({QStringLiteral(":/assets/Roboto-Medium.ttf"), QFont::Medium});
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
