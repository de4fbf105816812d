#pragma once

#include "sales/classic_pos_screen_state.h"

#include <QList>
#include <QTimer>
#include <QWidget>

class ClassicArticleGrid;
class ClassicBrandHeader;
class ClassicButton;
class ClassicCanvas;
class ClassicCategoryGrid;
class ClassicLabel;
class ClassicLineList;
class QAbstractButton;
class QLineEdit;
class QProgressBar;

// The sales screen: one fixed 970 x 600 canvas with the brand, the keypad
// fields, the action buttons, the table or command box, the customer row,
// the ticket lines and totals, the keypad and the two grids. New inputs
// update the widgets in place and keep what the user is typing.
class ClassicPosScreen : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kScrollStep = 140;
    static constexpr int kScrollMs = 150;
    static constexpr qreal kLineListHeight = 145;

    explicit ClassicPosScreen(ClassicPosInputs inputs, QWidget* parent = nullptr);
    ~ClassicPosScreen() override;

    ClassicPosScreenState& state() { return m_state; }
    ClassicCanvas* canvas() const { return m_canvas; }
    void setInputs(ClassicPosInputs inputs);

    // The ticket lines' scroll position in design pixels, and its range.
    int lineScroll() const;
    int lineScrollRange() const;
    // Scrolls the line list by a step towards the start (-1) or the end (1).
    void scrollLines(int direction);

  private:
    void build();
    void redraw();
    void showLines(const ClassicPosInputs& in);
    ClassicButton* spriteButton(const QString& label, const QString& sprite, qreal fontSize,
                                const QRectF& place);
    ClassicLabel* text(const QString& text, const QRectF& place, qreal pixels, bool bold,
                       Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

    ClassicPosScreenState m_state;
    ClassicCanvas* m_canvas;
    QTimer m_clock;
    ClassicBrandHeader* m_brand = nullptr;
    ClassicLabel* m_user = nullptr;
    QList<QAbstractButton*> m_fieldBoxes;
    QLineEdit* m_reference = nullptr;
    QWidget* m_hint = nullptr;
    QProgressBar* m_busyBar = nullptr;
    ClassicLabel* m_time = nullptr;
    ClassicLabel* m_date = nullptr;
    QList<ClassicButton*> m_actions;
    QWidget* m_positionLabel = nullptr;
    QAbstractButton* m_choosePosition = nullptr;
    QLineEdit* m_commandInput = nullptr;
    QList<QWidget*> m_customerRow;
    ClassicLabel* m_topTotal = nullptr;
    ClassicLineList* m_lines = nullptr;
    // The lines and the table last shown, to tell a line added to the same table.
    QList<ClassicTicketLine> m_knownLines;
    QString m_knownTable;
    // Sub Total, Imposto and Total: caption and amount, moved with the lines.
    struct TotalRow {
        ClassicLabel* caption;
        ClassicLabel* amount;
        qreal offset;
        qreal height;
    };
    QList<TotalRow> m_totalRows;
    QWidget* m_scrollUp = nullptr;
    QWidget* m_scrollDown = nullptr;
    QWidget* m_error = nullptr;
    QWidget* m_busyVeil = nullptr;
    QWidget* m_serverWait = nullptr;
    QList<ClassicButton*> m_keys;
    ClassicCategoryGrid* m_categories = nullptr;
    ClassicArticleGrid* m_articles = nullptr;
    // What the grids show, so that a redraw refreshes them only on a change.
    std::optional<ClassicPosInputs> m_shownGrids;
    // What the last redraw set that is costly to set again.
    std::optional<bool> m_shownBusy;
    std::optional<qreal> m_shownTotalsTop;
    QString m_shownPainted;
};
