#pragma once

#include <QComboBox>

// A drop-down whose list rows are tall enough for a finger and whose long
// labels end in an ellipsis instead of widening the form.
class TouchComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit TouchComboBox(QWidget* parent = nullptr);

    // Replaces the entries when they differ from labels and values; the shown
    // entry is the one valued current, none when no entry has it.
    void setEntries(const QList<std::pair<QString, QString>>& entries, const QString& current);

    // Opens box's list, whose rows get a finger's height and labels that end
    // in an ellipsis the first time (rowsReady tells): most boxes are never
    // opened, and their list costs more to build than the box itself. Then
    // keeps the open list within the box's width.
    static void showTouchPopup(QComboBox& box, bool& rowsReady);
    // Draws box's frame and its shown label, cut with an ellipsis to fit,
    // leaving arrowWidth free on the arrow's side.
    static void paintElided(QComboBox& box, int arrowWidth);

    void showPopup() override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool m_touchRows = false;
};
