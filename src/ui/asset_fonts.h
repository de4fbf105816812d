#pragma once

#include <QByteArray>
#include <QString>

// The Roboto faces of the assets, added to the font database once per
// process for every part that draws with them: the screens and the documents.
class AssetFonts {
  public:
    enum class Face { regular, medium };

    struct Registered {
        QString path;
        // The file as read; empty when the asset is missing.
        QByteArray data;
        // The font database's id, -1 when it refused the face.
        int id = -1;
        // The family name the face answers to; empty when refused.
        QString family;
    };

    // Registers both faces on the first call, from any thread.
    static const Registered& face(Face face);
    // Whether both faces are in the font database.
    static bool registered();
};
