#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <array>

class QPainter;
class QRect;

// One font of the report sheet: measures and draws texts wrapped to a width,
// at word boundaries or, for a word longer than the width, anywhere in it.
// What it measures is what it draws: the same breaks, one line height apart.
class ReportSheetFont {
  public:
    explicit ReportSheetFont(QFont font);

    const QFont& font() const { return m_font; }
    int lineHeight() const { return m_lineHeight; }
    // The height of the text wrapped at the width; one line for an empty text.
    int heightAt(const QString& text, int width) const;
    void draw(QPainter& painter, const QRect& rect, const QString& text, Qt::Alignment alignment,
              Qt::LayoutDirection direction) const;

  private:
    // Whether the text surely fits the width on one line: the sum of its
    // characters' advances, with room for what kerning may add, is within it.
    bool surelyFits(const QString& text, int width) const;

    static constexpr char16_t kFirstTabled = 0x20;
    static constexpr char16_t kEndTabled = 0x250;

    QFont m_font;
    QFontMetricsF m_metrics;
    int m_lineHeight;
    // Each Latin character's advance, looked up once: shaping every text of a
    // long report to learn that it fits on one line would cost more than all
    // the rest of reading it.
    mutable std::array<qreal, kEndTabled - kFirstTabled> m_advances;
};
