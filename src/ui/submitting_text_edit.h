#pragma once

#include <QPlainTextEdit>

// A multi-line text field that acts as a one-line field grown to a few lines:
// Enter submits and Shift+Enter breaks the line, and its height follows its
// text between the fewest and the most lines shown, beyond which it scrolls.
class SubmittingTextEdit : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit SubmittingTextEdit(QWidget* parent = nullptr);

    void setLineRange(int fewest, int most);
    // The lines the text takes at the field's width, wrapped lines counted.
    int textLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void submitted();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int fittedHeight() const;
    void fitHeight();

    int m_fewest = 1;
    int m_most = 3;
    int m_height = 0;
};
