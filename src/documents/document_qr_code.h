#pragma once

#include <QPainterPath>
#include <QString>

// The QR code of a document: 8-bit data, the smallest version that holds it,
// error correction L. Its dark modules form one path over a square of side 1,
// without a quiet zone, so that a painter fills it at any size in one go
// (no seams between modules on screen, rectangles in a PDF).
class DocumentQrCode {
  public:
    // An empty code when the text cannot be encoded (too long for any version).
    explicit DocumentQrCode(const QString& text);

    bool isEmpty() const { return m_modules == 0; }
    // Modules along a side.
    int modules() const { return m_modules; }
    const QPainterPath& unitPath() const { return m_path; }

  private:
    int m_modules = 0;
    QPainterPath m_path;
};
