#include "documents/document_fonts.h"

#include "foundation/pos_exception.h"

#include <QFile>

#include <cmath>
#include <optional>

namespace {

QByteArray loadFace(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw PlainException(QStringLiteral("Nao foi possivel carregar a fonte ") + path);
    }
    const QByteArray data = file.readAll();
    if (!QRawFont(data, 12).isValid()) {
        throw PlainException(QStringLiteral("Fonte invalida: ") + path);
    }
    return data;
}

}  // namespace

DocumentFonts::DocumentFonts(QByteArray regular, QByteArray medium)
    : m_regular(std::move(regular)), m_medium(std::move(medium)) {}

DocumentFonts& DocumentFonts::instance() {
    static std::optional<DocumentFonts> fonts;
    static QString failure;
    if (!fonts && failure.isEmpty()) {
        try {
            fonts.emplace(DocumentFonts(loadFace(QStringLiteral(":/assets/Roboto-Regular.ttf")),
                                        loadFace(QStringLiteral(":/assets/Roboto-Medium.ttf"))));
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
        found = m_sized.insert(key, QRawFont(face == Face::medium ? m_medium : m_regular, size,
                                             QFont::PreferNoHinting));
    }
    return *found;
}
