#pragma once

#include <QHash>
#include <QRawFont>
#include <QString>

// The two faces every drawn document (sheet and PDF) is measured and drawn
// with, registered once per process from the assets. Each is checked to be the
// asset itself: this machine's own Roboto answers to the same family name.
// Italic text is the regular face slanted, never the machine's italic face.
class DocumentFonts {
  public:
    enum class Face { regular, medium };

    // Raises PlainException naming the face that could not be loaded, on
    // every call once loading has failed.
    static DocumentFonts& instance();

    // The face at a size in device units (logical pixels on screen, points in
    // the PDF), unhinted, so that both forms measure alike.
    QRawFont font(Face face, qreal size);

  private:
    DocumentFonts(QRawFont regular, QRawFont medium);

    QRawFont m_regular;
    QRawFont m_medium;
    QHash<quint64, QRawFont> m_sized;
};
