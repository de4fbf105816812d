#pragma once

#include <QList>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// The scrolling ticket lines of the classic sales canvas, drawn in one piece
// in design pixels scaled with the canvas. A row reads, left to right, its
// number, its description with its details below, its quantity and its
// amount, each a run of its own in its own cell (TextRun), so that in either
// direction of the interface a quantity stays under "Qtd." and an amount
// under "Val."; the rows of the selected key are highlighted.
class ClassicLineList : public QWidget {
    Q_OBJECT

  public:
    // The height of a row without details; the wheel steps by rows of it.
    static constexpr qreal kRowHeight = 18;
    // The cells of the quantity and the amount, at the row's right end.
    static constexpr qreal kQuantityWidth = 35;
    static constexpr qreal kAmountWidth = 63;

    struct Row {
        // Rows that share a key are selected together.
        QString key;
        QString description;
        // One detail per line; blank for none.
        QString details;
        QString quantity;
        QString amount;

        friend bool operator==(const Row&, const Row&) = default;
    };

    // Where the cells of a row stand, in the list's own pixels.
    struct Cells {
        QRectF row;
        QRectF number;
        QRectF description;
        QList<QRectF> details;
        QRectF quantity;
        QRectF amount;
    };

    // height: what the canvas shows of the list, in design pixels.
    ClassicLineList(qreal height, int scrollMs, QWidget* parent = nullptr);

    // Shows rows with the selected key's highlighted, and brings the row at
    // reveal into view when it is not wholly shown.
    void setRows(QList<Row> rows, std::optional<QString> selectedKey,
                 std::optional<qsizetype> reveal = std::nullopt);
    const QList<Row>& rows() const { return m_rows; }

    // A tap on a row hands its key.
    void setOnTap(std::function<void(const QString& key)> onTap);
    // Called whenever the position or the extent may have changed.
    void setOnMoved(std::function<void()> onMoved);

    // The scroll position in design pixels, and its range.
    int offset() const;
    int range() const;
    // Scrolls by step design pixels, animated, within the range.
    void scrollBy(int step);

    Cells cells(qsizetype index) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    struct Shown {
        qsizetype first = 0;
        QList<Row> rows;
        std::optional<QString> selection;
        qreal offset = 0;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    static int detailLines(const Row& row);
    static qreal rowHeight(const Row& row);
    static QString numbered(qsizetype index);
    qreal contentHeight() const;
    qreal topOf(qsizetype index) const;
    qreal scale() const;
    Shown shown() const;
    void reveal(qsizetype index);
    void jumpTo(qreal offset);
    void moved() const;
    void refresh();
    void paintRow(QPainter& painter, qsizetype index) const;

    const qreal m_height;
    QList<Row> m_rows;
    std::optional<QString> m_selected;
    QVariantAnimation m_scroll;
    qreal m_offset = 0;
    Shown m_shown;
    std::function<void(const QString&)> m_onTap;
    std::function<void()> m_onMoved;
};
