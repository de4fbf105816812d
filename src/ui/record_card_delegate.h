#pragma once

#include "ui/record_delegate.h"
#include "ui/record_list_model.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPixmap>
#include <QStringList>

#include <array>

// Draws each record as a card as tall as its texts: at its ends the buttons
// of the look, each a part of its own; beside the leading ones a narrow
// column of figures, each line centred; between them the texts, block under
// block, each broken at words into the lines it may take. A card is raised
// (the kit's white card, tinted while pressed, outlined with the keyboard's
// focus) or outlined (orange while chosen). A card that is not enabled, and
// every card while the list is busy, takes no press.
class RecordCardDelegate : public RecordDelegate {
    Q_OBJECT

  public:
    struct TextStyle {
        PosTheme::Font font = PosTheme::Font::body;
        // The role's own size when 0.
        int pixels = 0;
        QFont::Weight weight = QFont::Normal;
        PosTheme::Colour colour = PosTheme::Colour::onSurface;
    };

    // A block of text in the column between the ends.
    struct Block {
        // The model role that holds its text.
        int role = RecordListModel::TitleRole;
        TextStyle style;
        int maxLines = 1;
        // A block without text takes no room (else one empty line).
        bool dropsWhenEmpty = false;
    };

    // A button at one end of the card.
    struct End {
        enum class Side { leading, trailing };
        enum class Face {
            // Its icon, on a rounded tint while pressed.
            icon,
            // Its icon on a round tint of its colour.
            round,
            // A round key with a minus or a plus drawn on it.
            minus,
            plus,
        };
        int part = 1;
        Side side = Side::trailing;
        Face face = Face::icon;
        // The square it takes in the card's layout; a tap takes at least a
        // touch target around its middle.
        int size = PosTheme::minimumTouch;
        // The drawn key of a minus or a plus.
        int faceSize = 38;
        PosIcon::Kind icon = PosIcon::Kind::Add;
        // Shown instead while the list is busy.
        PosIcon::Kind busyIcon = PosIcon::Kind::Hourglass;
        int iconSize = 24;
        PosTheme::Colour colour = PosTheme::Colour::success;
        // Of a card that is not enabled.
        PosTheme::Colour disabledColour = PosTheme::Colour::disabledIcon;
    };

    struct Look {
        enum class Frame { raised, outlined };
        // How the texts stand in the card's height: from its top, as one
        // group in its middle, or each block in an even share of it.
        enum class Arrangement { top, middle, spread };
        // What a line of text takes: its font's height or its line spacing.
        enum class LineHeight { fontHeight, lineSpacing };

        Frame frame = Frame::raised;
        // Under each card.
        int spacing = 8;
        // Left is the leading side, right the trailing one; with
        // mirroredPadding false they stay on the screen's left and right.
        QMargins padding{16, 10, 10, 10};
        bool mirroredPadding = true;
        // Between the ends, the figures and the texts.
        int gap = 10;
        // Between two blocks of text.
        int lineGap = 2;
        // What is drawn inside the padding is never lower than this.
        int minimumContent = PosTheme::minimumTouch;
        Arrangement arrangement = Arrangement::middle;
        LineHeight lineHeight = LineHeight::lineSpacing;
        QList<Block> texts;
        // Each line centred in the column, at its font's height, the lines
        // together in the card's middle; no column without lines.
        QList<Block> figures;
        int figureWidth = 0;
        QList<End> ends;
        // The role that says whether a card takes presses; every card does when < 0.
        int enabledRole = -1;
    };

    // Where each part of a card stands in an item's rect.
    struct Parts {
        QRect card;
        // As the look lists them; a block that takes no room is empty.
        QList<QRect> texts;
        QList<QRect> figures;
        QList<QRect> ends;
    };

    RecordCardDelegate(Look look, RecordListView* view);

    const Look& look() const { return m_look; }
    // Every card shows its ends' busy icons and takes no press while busy.
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    // Whether the card takes presses: enabled and the list not busy.
    bool usable(const QModelIndex& index) const;

    Parts parts(const QRect& itemRect, const QModelIndex& index,
                Qt::LayoutDirection direction) const;
    // The place of the end of a part, or of the block of a role; empty where none is.
    QRect endOf(const Parts& parts, int part) const;
    QRect textOf(const Parts& parts, int role) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
               const QPoint& point) const override;

  protected:
    int spacing() const override { return m_look.spacing; }

  private:
    // A block's lines at a text width; none for a block that takes no room.
    QStringList linesOf(qsizetype block, const QModelIndex& index, int width) const;
    int lineHeight(const QFont& font) const;
    int textsHeight(const QModelIndex& index, int width) const;
    int figuresHeight() const;
    int textWidth(int innerWidth) const;
    int cardHeight(const QModelIndex& index, int columnWidth) const;
    QRect inner(const QRect& card, Qt::LayoutDirection direction) const;
    void paintCard(QPainter& painter, const QRect& card, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const;
    void paintEnd(QPainter& painter, qsizetype which, const QRect& place, bool enabled,
                  bool pressed) const;

    Look m_look;
    QList<QFont> m_textFonts;
    QList<QFont> m_figureFonts;
    // An end's icon, its busy icon, and both in the disabled colour.
    QList<std::array<QPixmap, 4>> m_icons;
    bool m_busy = false;
    // The blocks' lines at one text width: every card's height, every place
    // asked of a card and every paint needs them.
    mutable int m_wrappedWidth = -1;
    mutable QList<QHash<QString, QStringList>> m_wrapped;
};
