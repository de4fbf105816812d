#pragma once

#include "client/pos_invoice.h"
#include "documents/document_form.h"
#include "documents/pos_document_language.h"

#include <QGlyphRun>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

// One positioned piece of a laid-out document. Texts are single lines, already
// shaped with the face that draws them.
struct DocumentBlock {
    enum class Kind { text, rule, qrCode };

    Kind kind = Kind::text;
    // The line's box, the rule itself or the QR square.
    QRectF rect;
    // text: the line as shown, its face, size, slant and alignment in its column.
    QString text;
    DocumentTextStyle style;
    Qt::Alignment alignment = Qt::AlignLeft;
    QPointF baseline;
    QGlyphRun glyphs;
    // qrCode: what it encodes and its dark modules over a unit square.
    QPainterPath qrModules;
};

// A document laid out in one form at one content width: the blocks from the
// company header to the brand line, top to bottom, in content coordinates.
class DocumentLayout {
  public:
    static DocumentLayout build(const PosInvoice& invoice, const DocumentForm& form,
                                PosDocumentLanguage language, qreal width);

    const QList<DocumentBlock>& blocks() const { return m_blocks; }
    qreal width() const { return m_width; }
    qreal height() const { return m_height; }
    // The text lines top to bottom.
    QStringList texts() const;

    // Draws the blocks in black, the content's top left at the painter's
    // origin: those that reach into `visible` (content coordinates), or all.
    void paint(QPainter& painter, const QRectF& visible = QRectF()) const;

  private:
    QList<DocumentBlock> m_blocks;
    qreal m_width = 0;
    qreal m_height = 0;
};
