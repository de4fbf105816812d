#pragma once

#include <QLabel>

// A wrapping text cut with an ellipsis at the end of its last allowed line.
class ClampedLabel : public QLabel {
    Q_OBJECT

  public:
    ClampedLabel(int maxLines, QWidget* parent = nullptr);

    void setFullText(const QString& text);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void relayout();

    int m_maxLines;
    QString m_fullText;
};
