#pragma once

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QString>

// The two faces every drawn document (sheet and PDF) is measured and drawn
// with, read once per process from the assets. They are held as raw faces, not
// looked up by family: this machine's own Roboto, with an italic face that the
// documents must not use, would answer to the same family name.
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
    DocumentFonts(QByteArray regular, QByteArray medium);

    QByteArray m_regular;
    QByteArray m_medium;
    QHash<quint64, QRawFont> m_sized;
};
