#pragma once

#include <QLabel>

// A plain text that wraps at word boundaries and, where a word is longer than
// the line (an address), anywhere inside it: always shown whole, never
// widening its column.
class WrapAnywhereLabel : public QLabel {
    Q_OBJECT

  public:
    explicit WrapAnywhereLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The text broken into lines that each fit width.
    QStringList lines(int width) const;
    void relayout();

    QString m_fullText;
};
