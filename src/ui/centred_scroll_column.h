#pragma once

#include <QScrollArea>

class QVBoxLayout;

// A page body that scrolls one column of content, centred and at most a
// given width, with the page's margins around it.
class CentredScrollColumn : public QScrollArea {
    Q_OBJECT

  public:
    CentredScrollColumn(int maxWidth, int spacing, QWidget* parent = nullptr);

    // The parent of the column's widgets, and the layout that stacks them.
    QWidget* column() const { return m_column; }
    QVBoxLayout* columnLayout() const { return m_layout; }

    // Fits the column to what it now holds, and the page's range to the
    // column, at once: otherwise that takes a few turns of the event loop,
    // and a paint in between shows the column squeezed.
    void fitColumn();

  private:
    QWidget* m_column;
    QVBoxLayout* m_layout;
};
